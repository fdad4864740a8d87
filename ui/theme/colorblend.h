#pragma once

#include <QtGlobal>

// Colours are 0x00BBGGRR: red in bits 0-7, green in 8-15, blue in 16-23. Bits 24-31 are
// ignored by everything here.

void SplitRgb(qint32 colour, qint32 &red, qint32 &green, qint32 &blue);

// (1 - T)·A + T·B in single precision.
float Lerp(float A, float B, float T);

// Channel-wise mix of C1 and C2, each channel rounded to the nearest integer with halves
// going to the even one (126.5 gives 126, 127.5 gives 128).
qint32 BlendColors(qint32 C1, qint32 C2, float T);
