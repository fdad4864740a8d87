#include "engine/files/outputfiles.h"

#include <sys/stat.h>

#include "engine/files/nativename.h"

QString outputStem(const QString &path, const QString &format)
{
    const QString suffix = QLatin1Char('.') + format;
    if (path.endsWith(suffix))
        return path.chopped(suffix.size());
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    const qsizetype nameStart = path.lastIndexOf(QLatin1Char('/')) + 1;
    return dot > nameStart ? path.first(dot) : path;
}

QString numberedOutputPath(const QString &destinationPath, const QString &format, int frame)
{
    const QString stem = outputStem(destinationPath, format);
    return stem + QLatin1Char('-') + QString::number(frame) + destinationPath.mid(stem.size());
}

namespace {

// Follows links, as the converter does when it writes.
bool isRegularFile(const QString &path, struct stat *info)
{
    return ::stat(encodeFileName(path).constData(), info) == 0 && S_ISREG(info->st_mode);
}

bool holdsData(const QString &path)
{
    struct stat info;
    return isRegularFile(path, &info) && info.st_size > 0;
}

} // namespace

QStringList outputFiles(const QString &destinationPath, const QString &format)
{
    if (holdsData(destinationPath))
        return {destinationPath};
    QStringList frames;
    for (int frame = 0;; ++frame) {
        const QString path = numberedOutputPath(destinationPath, format, frame);
        if (!holdsData(path))
            break;
        frames += path;
    }
    return frames;
}
