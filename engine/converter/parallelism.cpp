#include "engine/converter/parallelism.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QLocale>
#include <QMutex>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>

#include "engine/converter/converterprocess.h"
#include "engine/converter/converterprogram.h"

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

constexpr int ListTimeoutMs = 5000;
constexpr qsizetype KeptListBytes = 64 * 1024; // a dozen rows

// On a thread that lives until the converter has ended: its parent-death signal is tied to
// it. The thread's own event loop watches the converter.
LimitsAnswer askConverter()
{
    const QString asked = converterProgram() + QStringLiteral(" -list resource");
    ConverterProcess list;
    list.setKeptOutputBytes(KeptListBytes);
    QEventLoop loop;
    QObject::connect(&list, &ConverterProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&list, &ConverterProcess::timedOut, &list, [&list] { list.terminate(0); });
    if (!list.start({converterProgram(), QStringLiteral("-list"), QStringLiteral("resource")}, nullptr,
                    ListTimeoutMs))
        return {std::nullopt, asked + QStringLiteral(" could not be started")};
    loop.exec();
    if (list.wasTerminated())
        return {std::nullopt,
                asked + QStringLiteral(" did not answer within %1 s").arg(ListTimeoutMs / 1000)};
    const ConverterLimits limits = parseResourceList(list.outcome().standardOutput);
    if (limits.memory + limits.map <= 0)
        return {std::nullopt, asked + QStringLiteral(" gave no Memory or Map limit")};
    return {limits, {}};
}

// The answer, once the thread that asks has it. Never destroyed: the program's end must not
// wait for a slow answer.
struct LimitsQuery {
    QMutex mutex;
    QThread *thread = nullptr;
    std::optional<LimitsAnswer> answer;
};

LimitsQuery &limitsQuery()
{
    static auto *query = new LimitsQuery;
    return *query;
}

// A thread of its own rather than QThread::create, whose std::async would tie the program to
// the dynamic loader's thread-local storage.
class LimitsThread : public QThread {
protected:
    void run() override
    {
        LimitsAnswer answer = askConverter();
        const QMutexLocker lock(&limitsQuery().mutex);
        limitsQuery().answer = std::move(answer);
    }
};

QString size(qint64 bytes)
{
    return QLocale::c().formattedDataSize(bytes, 1);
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

ConvertersAtOnce plannedConverters(int cores, qint64 available, const LimitsAnswer &answer)
{
    cores = std::max(cores, 1);
    if (!answer.limits)
        return {cores,
                QStringLiteral("The converters' memory limits are not known (%1): %2 converters run at "
                               "once, with no cap for memory")
                    .arg(answer.why)
                    .arg(cores)};
    const int count = convertersThatFit(cores, available, *answer.limits);
    if (count >= cores)
        return {count, {}};
    return {count, QStringLiteral("%1 of the %2 cores run a converter: each may take %3 of memory "
                                  "(convert -list resource), and %4 are available")
                       .arg(count)
                       .arg(cores)
                       .arg(size(answer.limits->memory + answer.limits->map), size(available))};
}

void askConverterLimitsInBackground()
{
    LimitsQuery &query = limitsQuery();
    const QMutexLocker lock(&query.mutex);
    if (query.thread)
        return;
    query.thread = new LimitsThread;
    query.thread->start();
}

ConvertersAtOnce machineConvertersAtOnce()
{
    askConverterLimitsInBackground();
    std::optional<LimitsAnswer> answer;
    {
        const QMutexLocker lock(&limitsQuery().mutex);
        answer = limitsQuery().answer;
    }
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    const qint64 available = meminfo.open(QIODevice::ReadOnly) ? parseMemAvailable(meminfo.readAll()) : -1;
    return plannedConverters(
        QThread::idealThreadCount(), available,
        answer ? *answer
               : LimitsAnswer{std::nullopt, QStringLiteral("convert -list resource is still answering")});
}

bool waitForConverterLimits(int timeoutMs)
{
    askConverterLimitsInBackground();
    QThread *thread = nullptr;
    {
        const QMutexLocker lock(&limitsQuery().mutex);
        thread = limitsQuery().thread;
    }
    return thread->wait(QDeadlineTimer(timeoutMs));
}
