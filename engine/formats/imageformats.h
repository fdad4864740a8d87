#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

// Which files are images: the extensions that files of the image formats carry, as data,
// and what the converter says it reads.

// The extensions (lower case, without the dot) of the common image formats, which every
// ImageMagick of today reads: the answer until the converter has given its own.
QStringList commonImageExtensions();

// The extensions of every image format the table knows, whatever the converter reads.
QStringList knownImageExtensions();

// The formats, by ImageMagick's names ("JPEG", "TIFF"), that the output of "convert -list
// format" marks as readable.
QStringList readableFormats(const QByteArray &listOutput);

// The extensions of the image formats among `formats`, in the order of the table. Formats
// that are no image a user keeps as a file (text, documents, raw samples, video) have none.
QStringList imageExtensions(const QStringList &formats);

// The file list's pattern for these extensions: "*.jpg;*.jpeg;...".
QString extensionsWildcard(const QStringList &extensions);

// Whether the name ends in a dot and one of the extensions, without regard to case.
bool hasExtensionAmong(QStringView fileName, const QStringList &extensions);
