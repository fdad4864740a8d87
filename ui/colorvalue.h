#pragma once

#include <QColor>

// A colour value as the host and the controls' colour properties give it: red in bits 0 to 7,
// green in bits 8 to 15, blue in bits 16 to 23; the high byte is not a colour and is ignored
// here (wherever a value is stored, it is stored whole).
inline QColor colorFromRgbValue(qint32 value)
{
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

inline qint32 rgbValueFromColor(const QColor &color)
{
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}
