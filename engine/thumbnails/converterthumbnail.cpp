#include "engine/thumbnails/converterthumbnail.h"

#include <QDir>

#include "engine/converter/converterprogram.h"
#include "engine/files/standins.h"

QStringList converterThumbnailArguments(const QString &path, int edge)
{
    const QString side = QString::number(edge);
    return {converterProgram(),           QStringLiteral("-limit"),
            QStringLiteral("width"),      QStringLiteral("20000"),
            QStringLiteral("-limit"),     QStringLiteral("height"),
            QStringLiteral("20000"),      QStringLiteral("-limit"),
            QStringLiteral("time"),       QStringLiteral("20"),
            path + QStringLiteral("[0]"), QStringLiteral("-auto-orient"),
            QStringLiteral("-thumbnail"), side + QLatin1Char('x') + side + QLatin1Char('>'),
            QStringLiteral("png:-")};
}

QString converterThumbnailProblem(const QString &path)
{
    if (!QDir::isAbsolutePath(path) || holdsInterpretedCharacters(path))
        return QStringLiteral("No thumbnail: the converter would read a part of this name as a pattern.");
    return {};
}
