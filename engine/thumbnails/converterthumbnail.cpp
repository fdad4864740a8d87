#include "engine/thumbnails/converterthumbnail.h"

#include <QDir>

#include "engine/converter/converterprogram.h"
#include "engine/files/standins.h"
#include "engine/formats/imageformats.h"

namespace {

// TGA files tell the order their rows are stored in, mostly from the bottom up. ImageMagick 6
// reads them upright and still gives that order as the image's orientation, which
// -auto-orient would then apply a second time: upside down.
bool isTarga(const QString &path)
{
    return hasExtensionAmong(
        path, {QStringLiteral("tga"), QStringLiteral("icb"), QStringLiteral("vda"), QStringLiteral("vst")});
}

} // namespace

QStringList converterThumbnailArguments(const QString &path, int edge)
{
    const QString side = QString::number(edge);
    QStringList arguments{converterProgram(),      QStringLiteral("-limit"),    QStringLiteral("width"),
                          QStringLiteral("20000"), QStringLiteral("-limit"),    QStringLiteral("height"),
                          QStringLiteral("20000"), QStringLiteral("-limit"),    QStringLiteral("time"),
                          QStringLiteral("20"),    path + QStringLiteral("[0]")};
    if (!isTarga(path))
        arguments += QStringLiteral("-auto-orient");
    return arguments
           + QStringList{QStringLiteral("-thumbnail"), side + QLatin1Char('x') + side + QLatin1Char('>'),
                         QStringLiteral("png:-")};
}

QString converterThumbnailProblem(const QString &path)
{
    if (!QDir::isAbsolutePath(path) || holdsInterpretedCharacters(path))
        return QStringLiteral("No thumbnail: the converter would read a part of this name as a pattern.");
    return {};
}
