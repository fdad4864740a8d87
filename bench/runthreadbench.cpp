// The run's own work on the window's thread, where the converters cost next to nothing: runs
// over 10,000 and 50,000 one-byte files on every core, small files grouped, with the tests'
// stand-in converter (which only writes each output). For each: the window thread's processor
// time per file, the event loop's longest gap (a 1 ms timer's longest wait), and the memory
// the run keeps: the run and its record once it has ended (the window keeps both until the
// next run: the record for Last run and the script), and the record alone. Medians of the
// rounds.
//   bench_runthread [FILE_COUNT...]   (10000 50000 when not given)
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <malloc.h>
#include <time.h>
#include <unistd.h>

#include "bench/benchfolder.h"
#include "benchtiming.h"
#include "engine/run/conversionrun.h"

namespace {

constexpr int Rounds = 3;

class QuietHost : public RunReporter {
public:
    void openStatus(const QString &) override {}
    void logLine(const QString &) override {}
    void reportProgress(double) override {}
    void closeStatus() override {}
};

class QuietWindow : public RunView {
public:
    void showMessage(const QString &text) override
    {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
    }
    ExistingFiles askAboutExistingFiles(const ExistingOutputFiles &) override
    {
        return ExistingFiles::Replace;
    }
    void rereadFileList() override {}
};

// A 1x1 TGA each: only a source whose header gives its pixels is grouped.
RunInputs inputsFor(const QString &in, int files)
{
    RunInputs inputs{{in, {}, QStringLiteral("PNG"), {{QStringLiteral("-flip"), {QStringLiteral("-flip")}}}},
                     {}};
    QDir().mkpath(in);
    for (int row = 0; row < files; ++row) {
        const QString name = QStringLiteral("image%1.tga").arg(row, 6, 10, QLatin1Char('0'));
        const int fd = ::open(QFile::encodeName(in + QLatin1Char('/') + name).constData(),
                              O_CREAT | O_WRONLY | O_TRUNC, 0644);
        if (fd >= 0) {
            static constexpr char Tga[] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 24, 0, 0, 0, 0};
            (void)!::write(fd, Tga, sizeof Tga);
            ::close(fd);
        }
        inputs.files += FileRow{row, name, true};
    }
    inputs.convertersAtOnce = QThread::idealThreadCount();
    inputs.groupSmallFiles = true;
    return inputs;
}

double threadMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// What the program holds in malloc's heap and in its mapped chunks (a large array, such as the
// record's, goes either way), after handing back what it can.
double heapMegabytes()
{
    malloc_trim(0);
    const struct mallinfo2 heap = mallinfo2();
    return static_cast<double>(heap.uordblks + heap.hblkhd) / (1024.0 * 1024.0);
}

struct Figures {
    double wallMs, threadUsPerFile, longestGapMs, keptBytesPerFile, recordBytesPerFile;
};

Figures oneRun(const RunInputs &base, const QString &out)
{
    RunInputs inputs = base;
    inputs.settings.destinationFolder = out;
    QDir().mkpath(out);
    QuietHost host;
    QuietWindow window;
    const double heapBefore = heapMegabytes();
    QElapsedTimer clock, sinceTick;
    qint64 longestGapNs = 0;
    QTimer ticks;
    ticks.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        longestGapNs = std::max(longestGapNs, sinceTick.nsecsElapsed()), sinceTick.start();
    });
    const double threadBefore = threadMilliseconds();
    clock.start();
    std::optional<RunRecord> kept;
    double ending = 0;
    // The window keeps the run and its record until the next run.
    {
        std::optional<RunPlan> plan = planRun(inputs, window);
        if (!plan)
            std::abort();
        ConversionRun run(std::move(*plan), host, window);
        QEventLoop loop;
        QObject::connect(&run, &ConversionRun::finished, &loop, [&](const RunRecord &record) {
            kept = record;
            loop.quit();
        });
        sinceTick.start();
        ticks.start(1);
        run.start();
        if (run.isRunning())
            loop.exec();
        ticks.stop();
        if (run.outcome() != RunOutcome::Finished)
            std::abort();
        ending = heapMegabytes();
    }
    const double wall = elapsedMs(clock);
    const double thread = threadMilliseconds() - threadBefore;
    const double files = static_cast<double>(inputs.files.size());
    const double keptMb = heapMegabytes() - heapBefore;
    QDir(out).removeRecursively();
    return {wall, thread * 1e3 / files, static_cast<double>(longestGapNs) / 1e6,
            (ending - heapBefore) * 1024 * 1024 / files, keptMb * 1024 * 1024 / files};
}

// The reference for the gap: the same timer in an idle event loop for as long, which shows
// what the machine's own load makes of it (a busy machine lets a woken thread wait).
double idleGapMs(qint64 forMs)
{
    QEventLoop loop;
    QElapsedTimer sinceTick;
    qint64 longestGapNs = 0;
    QTimer ticks;
    ticks.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        longestGapNs = std::max(longestGapNs, sinceTick.nsecsElapsed()), sinceTick.start();
    });
    QTimer::singleShot(forMs, &loop, &QEventLoop::quit);
    sinceTick.start();
    ticks.start(1);
    loop.exec();
    return static_cast<double>(longestGapNs) / 1e6;
}

void figuresFor(const QString &root, int files)
{
    const RunInputs inputs = inputsFor(root + QStringLiteral("/in%1").arg(files), files);
    std::vector<double> wall, thread, gap, idle, kept, record;
    for (int round = 0; round < Rounds; ++round) {
        const Figures f = oneRun(inputs, root + QStringLiteral("/out%1-%2").arg(files).arg(round));
        wall.push_back(f.wallMs);
        thread.push_back(f.threadUsPerFile);
        gap.push_back(f.longestGapMs);
        idle.push_back(idleGapMs(static_cast<qint64>(f.wallMs)));
        kept.push_back(f.keptBytesPerFile);
        record.push_back(f.recordBytesPerFile);
    }
    std::printf("%6d files: %8.1f ms, window thread %6.2f us a file (target <= 20), longest gap %6.1f ms "
                "(target <= 50; an idle loop as long: %.1f ms), kept %5.0f bytes a file (target <= 1024), "
                "the record alone %5.0f\n",
                files, median(wall), median(thread), median(gap), median(idle), median(kept), median(record));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    qputenv("PATH", QByteArrayLiteral(FAKECONVERT_DIR) + ':' + qgetenv("PATH"));
    QList<int> counts;
    for (const QString &argument : app.arguments().mid(1))
        counts += argument.toInt();
    if (counts.isEmpty())
        counts = {10000, 50000};
    QFile load(QStringLiteral("/proc/loadavg"));
    std::printf("the run's own work, %d converters at once, the stand-in converter, medians of %d rounds; "
                "load %s\n",
                QThread::idealThreadCount(), Rounds,
                load.open(QIODevice::ReadOnly) ? load.readAll().trimmed().constData() : "?");
    QTemporaryDir root;
    for (int files : counts)
        figuresFor(root.path(), files);
    return 0;
}
