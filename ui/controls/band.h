#pragma once

#include <QWidget>

#include "ui/controls/paintedproperty.h"

// A filled rectangle with a one-pixel border; colours with red in the low byte.
class Band : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int BackColor READ backColor WRITE setBackColor)
    Q_PROPERTY(int BorderColor READ borderColor WRITE setBorderColor)

public:
    explicit Band(QWidget *parent = nullptr);

    int backColor() const { return m_backColor.get(); }
    void setBackColor(int color) { m_backColor.set(color); }
    int borderColor() const { return m_borderColor.get(); }
    void setBorderColor(int color) { m_borderColor.set(color); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    PaintedProperty<int> m_backColor{this, 0xD1CCC2};
    PaintedProperty<int> m_borderColor{this, 0xFF8080};
};
