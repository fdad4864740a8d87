#pragma once

#include <QImage>
#include <QImageIOHandler>
#include <QRect>
#include <QSize>
#include <QString>

// One read of an image file for the preview, made off the window thread: a file that is not
// regular (a FIFO, a device) is refused before it is opened, in the run's words.
struct ImageReadRequest {
    QString path;
    QSize fitTo; // the whole image, fitted into this size, never beyond 100%
    QRect clip;  // or, when valid, this part of the upright image at 100%
};

struct ImageRead {
    QImage image; // upright, as a viewer shows it
    QRect clip;   // the part of the upright image it holds, for a clip
    QSize stored; // as the file holds it
    QSize upright;
    int frames = 0;       // 0: unknown
    qint64 bytes = -1;    // the file's size; -1: unknown
    QString problem;      // why nothing is shown
    bool refused = false; // Qt cannot read it (its format, or its size): the converter's copy can
};

ImageRead readImage(const ImageReadRequest &request);

// The part of the stored image that becomes upright once turned as transformation says
// (mirror or flip, then a quarter turn clockwise, as Qt turns it).
QRect storedRect(const QRect &upright, QSize stored, QImageIOHandler::Transformations transformation);
