#include "engine/converter/processoutcome.h"

#include <QRegularExpression>

#include <algorithm>
#include <cstring>

QString ProcessOutcome::describe() const
{
    switch (end) {
    case End::Exited:
        return QStringLiteral("exited with status %1").arg(exitStatus);
    case End::Signalled:
        return QStringLiteral("was killed by signal %1 (%2)")
            .arg(signal)
            .arg(QString::fromLocal8Bit(::strsignal(signal)));
    case End::NotStarted:
        return startFailure;
    case End::Lost:
        break;
    }
    return QStringLiteral("could not be watched");
}

qint64 ProcessOutcome::unkeptErrorLines() const
{
    return std::max<qint64>(0, standardErrorLines - standardError.count('\n'));
}

QStringList errorLines(const QByteArray &standardError)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r?\n"));
    return QString::fromLocal8Bit(standardError).split(lineBreak);
}

bool isDeprecationNotice(const QString &line)
{
    return line.startsWith(QLatin1String("WARNING: The convert command is deprecated"));
}

bool saysNotAnImage(const QString &line)
{
    static const QLatin1String markers[] = {QLatin1String("improper image header"),
                                            QLatin1String("no decode delegate"),
                                            QLatin1String("insufficient image data")};
    for (const QLatin1String &marker : markers)
        if (line.contains(marker, Qt::CaseInsensitive))
            return true;
    return false;
}
