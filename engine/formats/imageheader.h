#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// The pixels an image holds as its header says: width x height x frames, from the beginning of
// its file (or all of it: a GIF's frames are counted through the whole file). 0 when the
// header is not one of PNG, JPEG, GIF, BMP, TGA, the PNM family, TIFF or WebP, or does not
// add up. Nothing is decoded.
qint64 headerPixels(const QByteArray &head);

// headerPixels of the first maxBytes of a regular file; 0 when it cannot be read or is no
// regular file (a FIFO or a device is not opened for reading: nothing here waits for a writer).
qint64 readHeaderPixels(const QString &path, qint64 maxBytes);

// How many frames the converter reads from an image, as its header says: 1 for a JPEG, a BMP,
// a TGA, a still PNG or WebP; a GIF's image descriptors and a TIFF's directories counted through the
// whole file. 0 when it is not known (an animated PNG, a cut short or unknown header).
int headerFrames(const QByteArray &head);

// headerFrames of the first maxBytes of a regular file, as readHeaderPixels reads it.
int readHeaderFrames(const QString &path, qint64 maxBytes);
