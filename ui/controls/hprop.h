#pragma once

#include <QAbstractSlider>

#include "ui/controls/bevellook.h"

// The horizontal slider of the value prompt dialog. Its look follows five colour properties
// that the theme assigns by name; "minimum", "maximum" and "value" come from QAbstractSlider.
//
// Change is raised after every completed change of the value: a step from the keyboard, the
// mouse wheel or a click beside the thumb, a value set by the program, and the release of
// the dragged thumb. Scroll is raised at every step while the thumb is dragged.
class HProp : public QAbstractSlider, public BevelLook {
    Q_OBJECT
    Q_CLASSINFO("ThemeKind", "Slider")
    Q_PROPERTY(int BackColor READ backColor WRITE setBackColor)
    Q_PROPERTY(int ForeColor READ foreColor WRITE setForeColor)
    Q_PROPERTY(int Highlight READ highlight WRITE setHighlight)
    Q_PROPERTY(int Shadow READ shadow WRITE setShadow)
    Q_PROPERTY(double Gradient READ gradient WRITE setGradient)

public:
    explicit HProp(QWidget *parent = nullptr);

    int foreColor() const { return m_foreColor.get(); } // the thumb's, 0x00BBGGRR
    void setForeColor(int color) { m_foreColor.set(color); }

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

    PaintedProperty<int> m_foreColor{this, 0x00FFFFFF};
    int m_dragOffset = 0;   // where in the thumb the mouse took hold of it
    int m_valueAtPress = 0; // to tell whether a drag changed anything
};
