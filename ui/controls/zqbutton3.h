#pragma once

#include <QAbstractButton>

#include "ui/controls/paintedproperty.h"

// The flat push button of the main window: a face with its caption, drawn on a backdrop.
// Both colours are integers with red in the low byte, as the host gives them. A button
// whose backdrop is ambient shows its parent's background instead of BackdropColor.
class ZQButton3 : public QAbstractButton {
    Q_OBJECT
    Q_PROPERTY(int BackdropColor READ backdropColor WRITE setBackdropColor)
    Q_PROPERTY(int FaceColor READ faceColor WRITE setFaceColor)
    Q_PROPERTY(bool BackdropColorIsAmbient READ backdropColorIsAmbient WRITE setBackdropColorIsAmbient)

public:
    explicit ZQButton3(QWidget *parent = nullptr);

    int backdropColor() const { return m_backdropColor.get(); }
    void setBackdropColor(int color) { m_backdropColor.set(color); }
    int faceColor() const { return m_faceColor.get(); }
    void setFaceColor(int color) { m_faceColor.set(color); }
    bool backdropColorIsAmbient() const { return m_backdropIsAmbient.get(); }
    void setBackdropColorIsAmbient(bool ambient) { m_backdropIsAmbient.set(ambient); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    // Enter clicks the focused button, as Space does.
    void keyPressEvent(QKeyEvent *event) override;

private:
    QColor currentFace() const;

    PaintedProperty<int> m_backdropColor;
    PaintedProperty<int> m_faceColor{this, 0xE0E0E0};
    PaintedProperty<bool> m_backdropIsAmbient{this, true};
};
