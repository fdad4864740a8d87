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
