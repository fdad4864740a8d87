// The figures the grouping limits were chosen from (the run's own grouped work against xargs is
// in bench_run): the run's tasks (planFileTasks) as grouped commands (groupArguments), N at
// once, against xargs -P N running one convert per file with the same per-file argument
// vectors, N the cores, each converter with one ImageMagick thread, with files of every size
// grouped, over sizes of JPEG; and the slowest operations' times on one file near the size
// limit. Every figure is the median of several rounds, the two ways taking turns.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>

#include "bench/plainspawn.h"
#include "benchtiming.h"
#include "engine/commands/catalogue.h"
#include "engine/commands/commandline.h"
#include "engine/commands/groupcommand.h"
#include "engine/run/filegroups.h"

namespace {

constexpr int Rounds = 8; // even: each way goes first as often as the other

struct Work {
    int files;
    QString inputFormat; // also the inputs' extension
    QString size;
    QString outputFormat;
    QList<OperationArgument> operations;
};

QString inputName(const Work &work, int file)
{
    return QStringLiteral("image%1.%2").arg(file, 5, 10, QLatin1Char('0')).arg(work.inputFormat.toLower());
}

// Copies of one image: what each conversion costs is the same, so the two ways compare alone.
void makeInputs(const QString &in, const Work &work)
{
    QDir().mkpath(in);
    const QString first = in + QLatin1Char('/') + inputName(work, 0);
    if (QProcess::execute(QStringLiteral("convert"),
                          {QStringLiteral("-size"), work.size, QStringLiteral("plasma:fractal"), first})
        != 0)
        std::abort();
    for (int i = 1; i < work.files; ++i)
        QFile::copy(first, in + QLatin1Char('/') + inputName(work, i));
}

QString inputFolder(const QString &root, const Work &work)
{
    return root + QStringLiteral("/in-%1-%2-%3").arg(work.inputFormat, work.size).arg(work.files);
}

QList<QStringList> fileVectors(const Work &work, const QString &in, const QString &out)
{
    QDir().mkpath(out);
    const CommandComposer composer({in, out, work.outputFormat, work.operations});
    QList<QStringList> vectors;
    for (int i = 0; i < work.files; ++i)
        vectors += composer.compose(inputName(work, i)).arguments;
    return vectors;
}

void limitThreads()
{
    if (qEnvironmentVariableIsEmpty("MAGICK_THREAD_LIMIT"))
        qputenv("MAGICK_THREAD_LIMIT", "1");
}

// One convert per file through xargs -P, which finds "convert" on PATH as the run does.
double throughXargs(const QList<QStringList> &vectors, int atOnce, const QString &list)
{
    QFile file(list);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    for (const QStringList &vector : vectors)
        for (const QString &argument : vector.mid(1))
            file.write(QFile::encodeName(argument) + '\0');
    file.close();
    QProcess xargs;
    xargs.setStandardInputFile(list);
    QElapsedTimer clock;
    clock.start();
    xargs.start(QStringLiteral("xargs"),
                {QStringLiteral("-0"), QStringLiteral("-n"), QString::number(vectors.first().size() - 1),
                 QStringLiteral("-P"), QString::number(atOnce), QStringLiteral("convert")});
    if (!xargs.waitForFinished(-1) || xargs.exitCode() != 0)
        std::abort();
    return elapsedMs(clock);
}

// The commands, at most atOnce running, each started as soon as another has ended.
void runAtOnce(const QList<QStringList> &commands, int atOnce)
{
    int running = 0;
    for (const QStringList &command : commands) {
        if (running == atOnce) {
            int status = 0;
            if (::wait(&status) < 0 || status != 0)
                std::abort();
            --running;
        }
        plainSpawn(command);
        ++running;
    }
    for (int status = 0; running > 0; --running)
        if (::wait(&status) < 0 || status != 0)
            std::abort();
}

QList<QStringList> groupedCommands(const QList<QStringList> &vectors, const QList<FileTask> &tasks)
{
    QList<QStringList> commands;
    for (const FileTask &task : tasks)
        commands +=
            task.count == 1 ? vectors[task.first] : groupArguments(vectors.mid(task.first, task.count));
    return commands;
}

QList<qint64> sourceSizes(const QList<QStringList> &vectors)
{
    QList<qint64> sizes;
    for (const QStringList &vector : vectors)
        sizes += QFileInfo(vector[1]).size();
    return sizes;
}

// The converters' processor time (user and system, of every process waited for) tells the
// work apart from the wait for a processor on a busy machine.
double childProcessorMs()
{
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    const auto ms = [](const timeval &t) { return static_cast<double>(t.tv_sec) * 1e3 + t.tv_usec / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

struct Timing {
    std::vector<double> wall, processor;

    template <typename Work> void measure(Work &&work)
    {
        const double before = childProcessorMs();
        QElapsedTimer clock;
        clock.start();
        work();
        wall.push_back(elapsedMs(clock));
        processor.push_back(childProcessorMs() - before);
    }
};

struct Figures {
    double grouped, xargs;                   // wall time, ms
    double groupedProcessor, xargsProcessor; // ms
    qsizetype tasks;
};

Figures compare(const QString &root, const Work &work, const GroupingLimits &limits, int rounds = Rounds)
{
    const QString in = inputFolder(root, work);
    if (!QFileInfo::exists(in))
        makeInputs(in, work);
    const int cores = QThread::idealThreadCount();
    Timing grouped, xargs;
    qsizetype tasks = 0;
    for (int round = 0; round < rounds; ++round) {
        const QString out = root + QStringLiteral("/out%1").arg(round);
        const QList<QStringList> plain = fileVectors(work, in, out + QStringLiteral("-xargs"));
        const QList<QStringList> vectors = fileVectors(work, in, out + QStringLiteral("-grouped"));
        const QList<FileTask> plan = planFileTasks(sourceSizes(vectors), true, cores, limits);
        tasks = plan.size();
        const QList<QStringList> commands = groupedCommands(vectors, plan);
        const auto runGrouped = [&] { grouped.measure([&] { runAtOnce(commands, cores); }); };
        const auto runXargs = [&] {
            xargs.measure([&] { throughXargs(plain, cores, out + QStringLiteral(".args")); });
        };
        // Each way first in turn, so that neither always meets the machine as the other left it.
        if (round % 2 == 0) {
            runGrouped();
            runXargs();
        } else {
            runXargs();
            runGrouped();
        }
        QDir(out + QStringLiteral("-xargs")).removeRecursively();
        QDir(out + QStringLiteral("-grouped")).removeRecursively();
    }
    return {median(grouped.wall), median(xargs.wall), median(grouped.processor), median(xargs.processor),
            tasks};
}

// Files of every size grouped within the other limits, to see up to which size grouping pays.
void sizeSweep(const QString &root)
{
    GroupingLimits noSizeLimit = DefaultGroupingLimits;
    noSizeLimit.smallFileBytes = qint64(1) << 40;
    std::printf(
        "120 JPEG -> PNG grouped whatever their size (%d files, %lld KiB a group at most), by size:\n",
        noSizeLimit.maxFiles, static_cast<long long>(noSizeLimit.maxGroupBytes / 1024));
    for (const char *size : {"256x256", "512x384", "640x480", "768x576", "1024x768"}) {
        const Work work{120, QStringLiteral("JPG"), QString::fromLatin1(size), QStringLiteral("PNG"), {}};
        const Figures figures = compare(root, work, noSizeLimit, 3);
        const qint64 bytes =
            QFileInfo(inputFolder(root, work) + QLatin1Char('/') + inputName(work, 0)).size();
        std::printf("  %-10s %7lld bytes a file, %3lld tasks: ratio %.3f, processor time ratio %.3f\n", size,
                    static_cast<long long>(bytes), static_cast<long long>(figures.tasks),
                    figures.grouped / figures.xargs, figures.groupedProcessor / figures.xargsProcessor);
        std::fflush(stdout);
    }
}

// The slowest grouped operations at their start values on one file: what bounds a group's time.
void slowestOperations(const QString &root, const QString &size)
{
    const Work work{1, QStringLiteral("JPG"), size, QStringLiteral("PNG"), {}};
    const QString in = inputFolder(root, work);
    if (!QFileInfo::exists(in))
        makeInputs(in, work);
    std::vector<std::pair<double, QString>> times;
    for (const CatalogueRow &row : operationCatalogue()) {
        Work one = work;
        // Text rows answered "50%" each, a size row with its one geometry.
        one.operations = {row.rule == OperationRule::Value
                              ? buildOperationArgument(row, qint32(row.start))
                              : buildOperationArgument(
                                  row, QStringList(std::max(row.promptCount, 1), QStringLiteral("50%")))};
        if (!operationsGroup(one.operations.first().arguments))
            continue;
        const QList<QStringList> vectors = fileVectors(one, in, root + QStringLiteral("/slow"));
        std::vector<double> rounds;
        for (int round = 0; round < 3; ++round) {
            QElapsedTimer clock;
            clock.start();
            runAtOnce(vectors, 1);
            rounds.push_back(elapsedMs(clock));
        }
        times.emplace_back(median(rounds), row.text.toString());
    }
    std::sort(times.rbegin(), times.rend());
    const qint64 bytes = QFileInfo(in + QLatin1Char('/') + inputName(work, 0)).size();
    std::printf("slowest grouped rows at their start values on one %s JPEG (%lld bytes):", qPrintable(size),
                static_cast<long long>(bytes));
    for (size_t i = 0; i < 3 && i < times.size(); ++i)
        std::printf(" %s %.0f ms,", qPrintable(times[i].second), times[i].first);
    std::printf(" so %.1f s for a group of %lld KiB\n",
                times.front().first * static_cast<double>(DefaultGroupingLimits.maxGroupBytes) / bytes / 1000,
                static_cast<long long>(DefaultGroupingLimits.maxGroupBytes / 1024));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    limitThreads();
    QTemporaryDir root;
    sizeSweep(root.path());
    slowestOperations(root.path(), QStringLiteral("768x576"));
    return 0;
}
