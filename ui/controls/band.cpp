#include "ui/controls/band.h"

#include <QPainter>

#include "host/colorvalue.h"

Band::Band(QWidget *parent)
    : QWidget(parent)
{}

void Band::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), colorFromRgbValue(backColor()));
    painter.setPen(colorFromRgbValue(borderColor()));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
