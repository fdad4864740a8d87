#include "ui/controls/band.h"

#include <QPainter>

#include "host/colorvalue.h"

Band::Band(QWidget *parent)
    : QWidget(parent)
{}

void Band::setBackColor(int color)
{
    m_backColor = color;
    update();
}

void Band::setBorderColor(int color)
{
    m_borderColor = color;
    update();
}

void Band::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), colorFromRgbValue(m_backColor));
    painter.setPen(colorFromRgbValue(m_borderColor));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
