#pragma once

#include <QColor>

// The program's colours are 0x00BBGGRR values (red in the low byte); only the low 24 bits
// are a colour, the rest is carried along unchanged wherever a value is stored.
inline QColor colorFromRgbValue(qint32 value)
{
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

inline qint32 rgbValueFromColor(const QColor &color)
{
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}
