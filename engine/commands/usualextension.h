#pragma once

#include <QString>

// The extension files of a save format usually carry, in lower case and without the dot:
// "jpg" for JPEG, "tif" for TIFF, "eps" for EPS2; the format itself in lower case for every
// format that has no usual extension of its own ("png", "webp").
QString usualExtension(const QString &format);
