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
