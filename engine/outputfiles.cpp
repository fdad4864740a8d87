#include "engine/outputfiles.h"

#include <QFileInfo>

QString numberedOutputPath(const QString &destinationPath, const QString &format, int frame)
{
    const QString suffix = QLatin1Char('.') + format;
    QString stem = destinationPath;
    if (stem.endsWith(suffix))
        stem.chop(suffix.size());
    return stem + QLatin1Char('-') + QString::number(frame) + suffix;
}

namespace {

bool holdsData(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() && info.size() > 0;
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
    const QFileInfo info(path);
    return {path, info.isFile(), info.size(), info.lastModified()};
}

bool OutputSnapshot::changed(const FileState &before)
{
    if (before.path.isEmpty())
        return false;
    const FileState now = stateOf(before.path);
    if (!now.exists || now.size == 0)
        return false;
    return !before.exists || now.size != before.size || now.modified != before.modified;
}
