#pragma once

#include <QByteArray>
#include <QString>

// The thumbnail cache that file managers share (the freedesktop thumbnail specification): a
// PNG per file in $XDG_CACHE_HOME/thumbnails/normal (at most 128 pixels a side), named after
// the MD5 of the file's URI, carrying that URI and the file's modification time in its text
// chunks "Thumb::URI" and "Thumb::MTime". It is only read: a thumbnail whose URI or time
// differs from the file's is of another file, or of an older state of it.

// The cache's base: $XDG_CACHE_HOME when it is an absolute path, otherwise ~/.cache.
QString cacheHome();

// The file's URI as the specification writes it: "file://" and the path, percent-encoded.
QByteArray sharedThumbnailUri(const QString &absolutePath);

// Where the "normal" size thumbnail of the file lies in the cache under `home`.
QString sharedThumbnailPath(const QString &home, const QString &absolutePath);

// Whether a cached thumbnail's texts say it is of the file as it is now.
bool isSharedThumbnailOf(const QString &thumbUri, const QString &thumbMTime, const QString &absolutePath,
                         qint64 modifiedSeconds);

// The side of the cache's "normal" thumbnails.
inline constexpr int SharedThumbnailEdge = 128;
