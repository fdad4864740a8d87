#pragma once

#include <QWidget>

// One property of a painted control's look, kept by the control: setting it repaints the
// control. Colours are ints, 0x00BBGGRR as the host gives them.
template <typename T> class PaintedProperty {
public:
    PaintedProperty(QWidget *control, T value)
        : m_control(control)
        , m_value(value)
    {}
    Q_DISABLE_COPY_MOVE(PaintedProperty)

    T get() const { return m_value; }
    void set(T value)
    {
        m_value = value;
        m_control->update();
    }

private:
    QWidget *m_control;
    T m_value;
};
