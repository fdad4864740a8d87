#pragma once

#include <QString>
#include <QStringList>

// The path without its file name's extension, where the converter puts a frame's number: the
// format's suffix ("base.PNG" gives "base"), or else the last extension of the file name
// ("base.jpg" gives "base"); a file name without a dot stays whole.
QString outputStem(const QString &path, const QString &format);

// The name the converter gives one frame of an input with several frames written to a
// single-image format: "base.PNG" becomes "base-0.PNG", "base-1.PNG"..., "base.gif"
// "base-0.gif".
QString numberedOutputPath(const QString &destinationPath, const QString &format, int frame);

// The files a conversion left for destinationPath, each existing and not empty: the file
// itself, or else its numbered frames from 0 on.
QStringList outputFiles(const QString &destinationPath, const QString &format);
