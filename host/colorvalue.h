#pragma once

#include <QColor>
#include <QtGlobal>

// Colours travel between the program and its host as 32-bit integers with red in bits 0-7,
// green in bits 8-15 and blue in bits 16-23; bits 24-31 carry nothing for painting.
inline QColor colorFromRgbValue(qint32 value)
{
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

inline qint32 rgbValueFromColor(const QColor &color)
{
    const QColor rgb = color.toRgb();
    return qint32(rgb.red() | (rgb.green() << 8) | (rgb.blue() << 16));
}
