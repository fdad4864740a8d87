#pragma once

#include <QAbstractButton>

// The push-button of the value prompt dialog. Its look follows four properties that the
// theme assigns by name; Click is raised when it is pressed with the mouse, the space bar or
// Enter.
class ZqButton : public QAbstractButton {
    Q_OBJECT
    Q_CLASSINFO("ThemeKind", "DialogButton")
    Q_PROPERTY(QString Caption READ text WRITE setText)
    Q_PROPERTY(int BackColor READ backColor WRITE setBackColor)
    Q_PROPERTY(int Highlight READ highlight WRITE setHighlight)
    Q_PROPERTY(int Shadow READ shadow WRITE setShadow)
    Q_PROPERTY(double Gradient READ gradient WRITE setGradient)

public:
    explicit ZqButton(QWidget *parent = nullptr);

    // Colours are 0x00BBGGRR values.
    int backColor() const { return m_backColor; }
    void setBackColor(int color);
    int highlight() const { return m_highlight; }
    void setHighlight(int color);
    int shadow() const { return m_shadow; }
    void setShadow(int color);
    double gradient() const { return m_gradient; }
    void setGradient(double gradient);

    QSize sizeHint() const override;

signals:
    void Click();

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    int m_backColor = 0x00D8D8D8;
    int m_highlight = 0x00FFFFFF;
    int m_shadow = 0x00808080;
    double m_gradient = 1.0;
};
