#include "engine/parallelism.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>

#include "engine/converterprogram.h"

namespace {

qint64 bytesOf(const QString &number, const QString &unit)
{
    bool ok = false;
    const double value = number.toDouble(&ok);
    if (!ok)
        return 0;
    static const QString prefixes = QStringLiteral("KMGTPE");
    const qsizetype power = unit.isEmpty() ? -1 : prefixes.indexOf(unit.at(0).toUpper());
    const bool binary = unit.contains(QLatin1Char('i'));
    double factor = 1;
    for (qsizetype i = 0; i <= power; ++i)
        factor *= binary ? 1024 : 1000;
    return static_cast<qint64>(value * factor);
}

ConverterLimits askConverter()
{
    QProcess list;
    list.start(converterProgram(), {QStringLiteral("-list"), QStringLiteral("resource")});
    if (!list.waitForFinished(5000))
        return {};
    return parseResourceList(list.readAllStandardOutput());
}

} // namespace

ConverterLimits parseResourceList(const QByteArray &text)
{
    static const QRegularExpression row(QStringLiteral(R"(^\s*(Memory|Map):\s*([0-9.]+)\s*([KMGTPE]i?B)?)"),
                                        QRegularExpression::MultilineOption);
    ConverterLimits limits;
    auto it = row.globalMatch(QString::fromLatin1(text));
    while (it.hasNext()) {
        const auto match = it.next();
        const qint64 bytes = bytesOf(match.captured(2), match.captured(3));
        (match.captured(1) == QLatin1String("Memory") ? limits.memory : limits.map) = bytes;
    }
    return limits;
}

qint64 parseMemAvailable(const QByteArray &meminfo)
{
    static const QRegularExpression row(QStringLiteral(R"(^MemAvailable:\s*(\d+)\s*kB)"),
                                        QRegularExpression::MultilineOption);
    const auto match = row.match(QString::fromLatin1(meminfo));
    return match.hasMatch() ? match.captured(1).toLongLong() * 1024 : -1;
}

int convertersThatFit(int cores, qint64 available, const ConverterLimits &limits)
{
    int count = std::max(cores, 1);
    const qint64 each = limits.memory + limits.map;
    if (available >= 0 && each > 0)
        count = static_cast<int>(std::min<qint64>(count, available / each));
    return std::max(count, 1);
}

int machineConvertersAtOnce()
{
    static const ConverterLimits limits = askConverter();
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    const qint64 available = meminfo.open(QIODevice::ReadOnly) ? parseMemAvailable(meminfo.readAll()) : -1;
    return convertersThatFit(QThread::idealThreadCount(), available, limits);
}
