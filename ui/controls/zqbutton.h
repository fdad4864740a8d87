#pragma once

#include <QAbstractButton>

#include "ui/controls/bevellook.h"

// The push-button of the value prompt dialog. Its look follows four properties that the
// theme assigns by name; Click is raised when it is pressed with the mouse, the space bar or
// Enter.
class ZqButton : public QAbstractButton, public BevelLook {
    Q_OBJECT
    Q_CLASSINFO("ThemeKind", "DialogButton")
    Q_PROPERTY(QString Caption READ text WRITE setText)
    Q_PROPERTY(int BackColor READ backColor WRITE setBackColor)
    Q_PROPERTY(int Highlight READ highlight WRITE setHighlight)
    Q_PROPERTY(int Shadow READ shadow WRITE setShadow)
    Q_PROPERTY(double Gradient READ gradient WRITE setGradient)

public:
    explicit ZqButton(QWidget *parent = nullptr);

    QSize sizeHint() const override;

signals:
    void Click();

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};
