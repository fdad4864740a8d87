#pragma once

#include <QStringView>

// Whether `answer` is a size ImageMagick reads the way the user means it: a whole number of
// pixels or a whole percentage ("640", "50%"), at least 1 either way. Nothing else: an empty
// answer would make "-scale x" (a 1x1 image), and blanks or signs are no size.
bool isSizeAnswer(QStringView answer);

// Whether `geometry` is two such sizes joined by one "x" ("640x480", "50%x50%"), as the size
// rows compose them from their two answers.
bool isSizeGeometry(QStringView geometry);
