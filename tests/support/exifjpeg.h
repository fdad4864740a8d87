#pragma once

#include <QByteArray>

// A JPEG as a camera writes it: an EXIF block (APP1) right after the start of the image, with
// the orientation in its first directory and a small JPEG thumbnail in its second, then the
// image's own segments. `jpeg` is any JPEG file's bytes; its own start marker is kept once.
QByteArray withExifThumbnail(const QByteArray &jpeg, const QByteArray &thumbnailJpeg, int orientation,
                             bool bigEndian = false);
