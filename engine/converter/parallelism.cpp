#include "engine/converter/parallelism.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QLocale>
#include <QPointer>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>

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

// Why the converter's answer gave no limits, or nothing when it did.
LimitsAnswer limitsFrom(const ConverterProcess &list)
{
    const QString asked = converterProgram() + QStringLiteral(" -list resource");
    if (list.wasTerminated())
        return {std::nullopt,
                asked + QStringLiteral(" did not answer within %1 s").arg(ListTimeoutMs / 1000)};
    const ConverterLimits limits = parseResourceList(list.outcome().standardOutput);
    if (limits.memory + limits.map <= 0)
        return {std::nullopt, asked + QStringLiteral(" gave no Memory or Map limit")};
    return {limits, {}};
}

// The program's one question to the converter, asked on the thread that asks it (the window's),
// where its answer comes to a slot: the converter is watched like any other, never waited for.
// A child of the application object, so that a converter still answering when the program
// ends is ended with its process group, like every converter.
class LimitsQuery : public QObject {
    Q_OBJECT

public:
    explicit LimitsQuery(QObject *parent)
        : QObject(parent)
        , m_list(new ConverterProcess(this))
    {
        m_list->setKeptOutputBytes(KeptListBytes);
        connect(m_list, &ConverterProcess::timedOut, this, [this] { m_list->terminate(0); });
        connect(m_list, &ConverterProcess::finished, this, &LimitsQuery::answered);
        if (!m_list->start({converterProgram(), QStringLiteral("-list"), QStringLiteral("resource")}, nullptr,
                           ListTimeoutMs))
            m_answer = LimitsAnswer{
                std::nullopt, converterProgram() + QStringLiteral(" -list resource could not be started")};
    }

    const std::optional<LimitsAnswer> &answer() const { return m_answer; }

signals:
    void answerIn();

private:
    void answered()
    {
        m_answer = limitsFrom(*m_list);
        emit answerIn();
    }

    ConverterProcess *m_list;
    std::optional<LimitsAnswer> m_answer;
};

QPointer<LimitsQuery> &limitsQuery()
{
    static QPointer<LimitsQuery> query;
    return query;
}

bool limitsAsked = false; // once per program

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
    if (limitsAsked || !QCoreApplication::instance())
        return;
    limitsAsked = true;
    limitsQuery() = new LimitsQuery(QCoreApplication::instance());
}

ConvertersAtOnce machineConvertersAtOnce()
{
    askConverterLimitsInBackground();
    const std::optional<LimitsAnswer> answer = limitsQuery() ? limitsQuery()->answer() : std::nullopt;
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
    const auto answered = [] { return !limitsQuery() || limitsQuery()->answer(); };
    if (answered())
        return bool(limitsQuery());
    // The answer comes to the query's slot in this thread's event loop, which runs until it is
    // in or the time is up.
    QEventLoop loop;
    QObject::connect(limitsQuery(), &LimitsQuery::answerIn, &loop, &QEventLoop::quit);
    QObject::connect(limitsQuery(), &QObject::destroyed, &loop, &QEventLoop::quit);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return limitsQuery() && limitsQuery()->answer();
}

bool converterLimitsPending()
{
    return limitsQuery() && !limitsQuery()->answer();
}

#include "parallelism.moc"
