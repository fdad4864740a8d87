#pragma once

#include <QString>
#include <QStringList>

// The converter's thumbnail of a file that Qt cannot read (HEIC, AVIF, PSD, TGA where Qt has
// no plug-in for it): its first frame, turned upright, at most `edge` pixels a side, as PNG on
// standard output. Limits make the converter refuse a huge image instead of filling the memory
// and the disk with it.
QStringList converterThumbnailArguments(const QString &path, int edge);

// Why the converter is not given the file, or an empty text: it would read parts of the name
// as patterns ("%d", "[1]"), or as an option.
QString converterThumbnailProblem(const QString &path);

// How long one may take before it is stopped, and how much PNG it may write.
inline constexpr int ConverterThumbnailTimeoutMs = 20000;
inline constexpr qsizetype ConverterThumbnailBytes = 4 * 1024 * 1024;
