#pragma once

#include <QImage>
#include <QString>

// What making one file's thumbnail gave: the picture, or why there is none, or that Qt cannot
// read the file and the converter is to be asked.
struct ThumbnailResult {
    QImage image;
    QString problem;             // the tooltip of a file without a thumbnail
    bool wantsConverter = false; // an image of a format Qt has no reader for
};

// Images that declare more pixels than this are not decoded for a thumbnail: a small file
// may declare 60000x60000 pixels (a decompression bomb), which would take gigabytes.
inline constexpr qint64 MaxThumbnailPixels = 100'000'000;

// Makes the thumbnail of the file at `path`, at most `edge` pixels a side, upright. Safe to
// run on any thread, and it never blocks on the file (a FIFO is refused). In order: the
// shared thumbnail cache, a JPEG's EXIF thumbnail, Qt's reader at a reduced size.
ThumbnailResult makeThumbnail(const QString &path, int edge);

// Turns an image as the EXIF orientation (1 to 8) says, to stand upright.
QImage turnedUpright(const QImage &image, int orientation);

// The problem of a file whose header declares this size, or an empty text.
QString declaredSizeProblem(QSize declared);
