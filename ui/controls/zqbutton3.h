#pragma once

#include <QAbstractButton>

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

    int backdropColor() const { return m_backdropColor; }
    void setBackdropColor(int color);
    int faceColor() const { return m_faceColor; }
    void setFaceColor(int color);
    bool backdropColorIsAmbient() const { return m_backdropIsAmbient; }
    void setBackdropColorIsAmbient(bool ambient);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    // Enter clicks the focused button, as Space does.
    void keyPressEvent(QKeyEvent *event) override;

private:
    QColor currentFace() const;

    int m_backdropColor;
    int m_faceColor = 0xE0E0E0;
    bool m_backdropIsAmbient = true;
};
