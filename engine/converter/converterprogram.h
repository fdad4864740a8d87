#pragma once

#include <QString>

// The converter the program runs, by the bare name that PATH resolves: ImageMagick's
// "convert" wherever it is installed, otherwise ImageMagick 7's "magick", which takes the
// same arguments (some builds of ImageMagick 7 come without the "convert" link). With
// neither installed it is "convert", so that the missing converter is reported by the name
// users know. The name is also what the console shows in front of each command line.
QString converterProgram();
