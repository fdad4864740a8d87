#include "ui/theme/colorblend.h"

#include <cmath>

void SplitRgb(qint32 colour, qint32 &red, qint32 &green, qint32 &blue)
{
    red = colour & 255;
    green = (colour >> 8) & 255;
    blue = (colour >> 16) & 255;
}

float Lerp(float A, float B, float T)
{
    return (1.0f - T) * A + T * B;
}

qint32 BlendColors(qint32 C1, qint32 C2, float T)
{
    qint32 r1, g1, b1, r2, g2, b2;
    SplitRgb(C1, r1, g1, b1);
    SplitRgb(C2, r2, g2, b2);
    // nearbyint rounds in the default mode, to nearest with ties to even.
    const auto mix = [T](qint32 a, qint32 b) {
        return static_cast<qint32>(std::nearbyint(Lerp(float(a), float(b), T)));
    };
    return mix(r1, r2) + 256 * mix(g1, g2) + 65536 * mix(b1, b2);
}
