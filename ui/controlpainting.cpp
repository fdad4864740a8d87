#include "ui/controlpainting.h"

#include <QColor>
#include <QLinearGradient>
#include <QPainter>
#include <QRect>

#include <algorithm>

namespace {

QColor scaled(const QColor &color, double factor)
{
    const auto channel = [factor](int value) { return std::clamp(int(value * factor + 0.5), 0, 255); };
    return QColor(channel(color.red()), channel(color.green()), channel(color.blue()));
}

} // namespace

void fillShaded(QPainter &painter, const QRect &rect, const QColor &base, double gradient, bool sunken)
{
    // Factors outside a sensible range would blacken or whiten one end; they mean "no shading".
    const double factor = gradient > 0.1 && gradient < 10 ? gradient : 1.0;
    const double top = sunken ? 1 / factor : factor;
    QLinearGradient shade(rect.topLeft(), rect.bottomLeft());
    shade.setColorAt(0, scaled(base, top));
    shade.setColorAt(1, scaled(base, 1 / top));
    painter.fillRect(rect, shade);
}

void drawBevel(QPainter &painter, const QRect &rect, const QColor &topLeft, const QColor &bottomRight)
{
    painter.save();
    painter.setPen(topLeft);
    painter.drawLine(rect.topLeft(), rect.topRight());
    painter.drawLine(rect.topLeft(), rect.bottomLeft());
    painter.setPen(bottomRight);
    painter.drawLine(rect.bottomLeft(), rect.bottomRight());
    painter.drawLine(rect.topRight(), rect.bottomRight());
    painter.restore();
}
