#pragma once

#include <QStringView>

#include <array>

// The nine places of an image that crop to fill can keep, row by row from the top left, as
// ImageMagick names them for -gravity.
inline constexpr std::array<QStringView, 9> FillPlaces = {
    u"NorthWest", u"North", u"NorthEast", u"West", u"Center", u"East", u"SouthWest", u"South", u"SouthEast",
};
inline constexpr int FillCentre = 4;

inline bool isFillPlace(QStringView place)
{
    for (QStringView known : FillPlaces)
        if (known == place)
            return true;
    return false;
}
