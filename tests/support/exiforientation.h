#pragma once

#include <QByteArray>

// The same JPEG with an EXIF orientation tag (1 to 8), as a camera writes it.
inline QByteArray withExifOrientation(const QByteArray &jpeg, int orientation)
{
    const char tiff[] = {'M',  'M',  0, 42, 0, 0, 0, 8, 0, 1,
                         0x01, 0x12, 0, 3,  0, 0, 0, 1, 0, char(orientation),
                         0,    0,    0, 0,  0, 0};
    const QByteArray payload = QByteArray("Exif\0\0", 6) + QByteArray(tiff, sizeof tiff);
    QByteArray segment("\xff\xe1", 2);
    segment.append(char((payload.size() + 2) >> 8)).append(char((payload.size() + 2) & 0xff)).append(payload);
    return jpeg.left(2) + segment + jpeg.mid(2);
}
