#include "ui/controls/controlpainting.h"

#include <QColor>
#include <QLinearGradient>
#include <QPainter>
#include <QRect>

#include <algorithm>
#include <cmath>

namespace {

QColor scaled(const QColor &color, double factor)
{
    const auto channel = [factor](int value) { return std::clamp(int(value * factor + 0.5), 0, 255); };
    return QColor(channel(color.red()), channel(color.green()), channel(color.blue()));
}

// Relative luminance as the web's contrast rules define it: channels linearised from sRGB.
double luminance(const QColor &color)
{
    const auto linear = [](int channel) {
        const double c = channel / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(color.red()) + 0.7152 * linear(color.green()) + 0.0722 * linear(color.blue());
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

QColor captionColorOn(const QColor &face, bool enabled)
{
    const double l = luminance(face);
    const bool black = (l + 0.05) / 0.05 >= 1.05 / (l + 0.05);
    const QColor caption = black ? QColor(Qt::black) : QColor(Qt::white);
    return enabled ? caption : mixColors(caption, face, 0.5);
}

QColor mixColors(const QColor &from, const QColor &to, double amount)
{
    const auto channel = [amount](int a, int b) { return int(std::lround(a + (b - a) * amount)); };
    return QColor(channel(from.red(), to.red()), channel(from.green(), to.green()),
                  channel(from.blue(), to.blue()));
}

double contrastRatio(const QColor &a, const QColor &b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
