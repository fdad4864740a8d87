#pragma once

#include "ui/controls/paintedproperty.h"

// The shaded look that the value prompt's slider and buttons share: a fill in BackColor
// shaded by Gradient, edges in Highlight and Shadow. A control takes it as a second base after
// its Qt class, and its Q_PROPERTY lines name these accessors: moc makes no property of a base
// that is not a QObject, so each control still declares the properties it shows the theme.
class BevelLook {
public:
    // Colours are 0x00BBGGRR values.
    int backColor() const { return m_backColor.get(); }
    void setBackColor(int color) { m_backColor.set(color); }
    int highlight() const { return m_highlight.get(); }
    void setHighlight(int color) { m_highlight.set(color); }
    int shadow() const { return m_shadow.get(); }
    void setShadow(int color) { m_shadow.set(color); }
    double gradient() const { return m_gradient.get(); }
    void setGradient(double gradient) { m_gradient.set(gradient); }

protected:
    BevelLook(QWidget *control, int backColor)
        : m_backColor(control, backColor)
        , m_highlight(control, 0x00FFFFFF)
        , m_shadow(control, 0x00808080)
        , m_gradient(control, 1.0)
    {}
    ~BevelLook() = default;

private:
    PaintedProperty<int> m_backColor;
    PaintedProperty<int> m_highlight;
    PaintedProperty<int> m_shadow;
    PaintedProperty<double> m_gradient;
};
