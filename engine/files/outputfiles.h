#pragma once

#include <QString>
#include <QStringList>

// The path without the format's suffix: "base.PNG" gives "base"; a path without it stays.
QString outputStem(const QString &path, const QString &format);

// The name the converter gives one frame of an input with several frames written to a
// single-image format: "base.PNG" becomes "base-0.PNG", "base-1.PNG"...
QString numberedOutputPath(const QString &destinationPath, const QString &format, int frame);

// The files a conversion left for destinationPath, each existing and not empty: the file
// itself, or else its numbered frames from 0 on.
QStringList outputFiles(const QString &destinationPath, const QString &format);
