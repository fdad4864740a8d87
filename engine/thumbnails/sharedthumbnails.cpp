#include "engine/thumbnails/sharedthumbnails.h"

#include <QCryptographicHash>
#include <QDir>

#include "engine/files/nativename.h"

QString cacheHome()
{
    const QString xdg = qEnvironmentVariable("XDG_CACHE_HOME");
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        return xdg;
    return QDir::homePath() + QStringLiteral("/.cache");
}

QByteArray sharedThumbnailUri(const QString &absolutePath)
{
    // The characters a URI's path may hold as they are; everything else (blanks, non-ASCII
    // bytes, '%', '#', '?') percent-encoded, byte by byte of the name as the system has it.
    return "file://" + encodeFileName(absolutePath).toPercentEncoding("/!$&'()*+,;=:@");
}

QString sharedThumbnailPath(const QString &home, const QString &absolutePath)
{
    const QByteArray digest =
        QCryptographicHash::hash(sharedThumbnailUri(absolutePath), QCryptographicHash::Md5);
    return home + QStringLiteral("/thumbnails/normal/") + QString::fromLatin1(digest.toHex())
           + QStringLiteral(".png");
}

bool isSharedThumbnailOf(const QString &thumbUri, const QString &thumbMTime, const QString &absolutePath,
                         qint64 modifiedSeconds)
{
    return thumbUri.toUtf8() == sharedThumbnailUri(absolutePath)
           && thumbMTime == QString::number(modifiedSeconds);
}
