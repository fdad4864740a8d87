#pragma once

#include <QAbstractSlider>

// The horizontal slider of the value prompt dialog. Its look follows five colour properties
// that the theme assigns by name; "minimum", "maximum" and "value" come from QAbstractSlider.
//
// Change is raised after every completed change of the value: a step from the keyboard, the
// mouse wheel or a click beside the thumb, a value set by the program, and the release of
// the dragged thumb. Scroll is raised at every step while the thumb is dragged.
class HProp : public QAbstractSlider {
    Q_OBJECT
    Q_CLASSINFO("ThemeKind", "Slider")
    Q_PROPERTY(int BackColor READ backColor WRITE setBackColor)
    Q_PROPERTY(int ForeColor READ foreColor WRITE setForeColor)
    Q_PROPERTY(int Highlight READ highlight WRITE setHighlight)
    Q_PROPERTY(int Shadow READ shadow WRITE setShadow)
    Q_PROPERTY(double Gradient READ gradient WRITE setGradient)

public:
    explicit HProp(QWidget *parent = nullptr);

    // Colours are 0x00BBGGRR values.
    int backColor() const { return m_backColor; }
    void setBackColor(int color);
    int foreColor() const { return m_foreColor; }
    void setForeColor(int color);
    int highlight() const { return m_highlight; }
    void setHighlight(int color);
    int shadow() const { return m_shadow; }
    void setShadow(int color);
    double gradient() const { return m_gradient; }
    void setGradient(double gradient);

    Q_INVOKABLE void Refresh();

    QSize sizeHint() const override;

signals:
    void Change();
    void Scroll();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QRect trackRect() const;
    QRect thumbRect() const;
    int valueAt(int thumbLeft) const;
    void onValueChanged();
    void onSliderReleased();

    int m_backColor = 0x00E0E0E0;
    int m_foreColor = 0x00FFFFFF;
    int m_highlight = 0x00FFFFFF;
    int m_shadow = 0x00808080;
    double m_gradient = 1.0;
    int m_dragOffset = 0;   // where in the thumb the mouse took hold of it
    int m_valueAtPress = 0; // to tell whether a drag changed anything
};
