#include "engine/outputfiles.h"

#include <sys/stat.h>

#include "engine/nativename.h"

QString numberedOutputPath(const QString &destinationPath, const QString &format, int frame)
{
    const QString suffix = QLatin1Char('.') + format;
    QString stem = destinationPath;
    if (stem.endsWith(suffix))
        stem.chop(suffix.size());
    return stem + QLatin1Char('-') + QString::number(frame) + suffix;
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

OutputSnapshot::OutputSnapshot(const QString &destinationPath, const QString &format)
    : m_single(stateOf(destinationPath))
    , m_firstFrame(stateOf(numberedOutputPath(destinationPath, format, 0)))
{}

bool OutputSnapshot::written() const
{
    return changed(m_single) || changed(m_firstFrame);
}

OutputSnapshot::FileState OutputSnapshot::stateOf(const QString &path)
{
    struct stat info;
    if (!isRegularFile(path, &info))
        return {path, false, 0, 0};
    return {path, true, qint64(info.st_size),
            qint64(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
}

bool OutputSnapshot::changed(const FileState &before)
{
    if (before.path.isEmpty())
        return false;
    const FileState now = stateOf(before.path);
    if (!now.exists || now.size == 0)
        return false;
    return !before.exists || now.size != before.size || now.modifiedNs != before.modifiedNs;
}
