// A real run against a plain loop: 200 64x64 TGA files to PNG with -flip, through runToEnd
// through posix_spawnp + waitpid of the same "convert" with the same arguments, and through a
// plain shell loop running the same commands. Then runs of several converters at once against
// xargs -P running the same argument vectors with the same convert (found on PATH by both), on
// 200 images of 64x64 and 50 of 1024x768. Then grouped work: runs on every core with small
// files several to a converter, against xargs -P running one convert per file with the same
// vectors (medians of several rounds, the two ways taking turns). Then the time from the start
// of a run over 10,000 files, 1,000 of them selected, to its first launch.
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

#include "bench/plainspawn.h"
#include "benchtiming.h"
#include "engine/commands/catalogue.h"
#include "engine/run/conversionrun.h"
#include "support/runtoend.h"

namespace {

constexpr int Files = 200;
constexpr int Rounds = 2;
constexpr int GroupedRounds = 9; // a multiple of 3: each of the three ways goes first as often

class QuietHost : public RunReporter {
public:
    qint64 firstLine = -1; // ns after the run began, when the first command line was logged
    QElapsedTimer *clock = nullptr;

    void openStatus(const QString &) override {}
    void logLine(const QString &line) override
    {
        if (firstLine < 0 && clock)
            firstLine = clock->nsecsElapsed();
        // The first few failures say why a run that should convert everything did not.
        if (echoFailures > 0 && line.contains(QStringLiteral(" was not converted: "))) {
            --echoFailures;
            std::fprintf(stderr, "%s\n", qPrintable(line));
        }
    }
    int echoFailures = 3;
    void reportProgress(double) override {}
    void closeStatus() override {}
};

class QuietWindow : public RunView {
public:
    bool echo = true;
    void showMessage(const QString &text) override
    {
        if (echo)
            std::fprintf(stderr, "message: %s\n", qPrintable(text));
    }
    ExistingFiles askAboutExistingFiles(const ExistingOutputFiles &) override
    {
        return ExistingFiles::Replace;
    }
    void rereadFileList() override {}
};

RunInputs inputsFor(const QString &in, const QString &out, int files, int everyNth)
{
    RunInputs inputs{{in, out, QStringLiteral("PNG"), {{QStringLiteral("-flip"), {QStringLiteral("-flip")}}}},
                     {}};
    for (int row = 0; row < files; ++row)
        inputs.files += FileRow{row, QStringLiteral("image%1.tga").arg(row, 5, 10, QLatin1Char('0')),
                                row % everyNth == 0};
    return inputs;
}

void makeInputs(const QString &in, int files = Files, const QString &size = QStringLiteral("64x64"))
{
    QDir().mkpath(in);
    const QString first = in + QStringLiteral("/image00000.tga");
    if (QProcess::execute(QStringLiteral("convert"),
                          {QStringLiteral("-size"), size, QStringLiteral("gradient:red-blue"), first})
        != 0)
        std::abort();
    for (int i = 1; i < files; ++i)
        QFile::copy(first, in + QStringLiteral("/image%1.tga").arg(i, 5, 10, QLatin1Char('0')));
}

double throughRun(RunInputs inputs, int atOnce = 1, bool grouping = false)
{
    QuietHost host;
    QuietWindow window;
    inputs.convertersAtOnce = atOnce;
    inputs.groupSmallFiles = grouping;
    QElapsedTimer clock;
    clock.start();
    if (runToEnd(inputs, host, window) != RunOutcome::Finished)
        std::abort();
    return elapsedMs(clock);
}

double plainLoop(const RunInputs &inputs)
{
    const CommandComposer composer(inputs.settings);
    QElapsedTimer clock;
    clock.start();
    for (const FileRow &file : inputs.files) {
        const int status = plainSpawnAndWait(composer.compose(file.name).arguments);
        if (status != 0)
            std::abort();
    }
    return elapsedMs(clock);
}

QString shellQuoted(const QString &argument)
{
    QString quoted = argument;
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// The same conversions as a shell script of one convert command a line, run by bash.
double shellLoop(const RunInputs &inputs, const QString &script)
{
    const CommandComposer composer(inputs.settings);
    QFile file(script);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    for (const FileRow &row : inputs.files) {
        QStringList words;
        for (const QString &argument : composer.compose(row.name).arguments)
            words << shellQuoted(argument);
        file.write(words.join(QLatin1Char(' ')).toUtf8() + '\n');
    }
    file.close();
    QElapsedTimer clock;
    clock.start();
    if (QProcess::execute(QStringLiteral("bash"), {script}) != 0)
        std::abort();
    return elapsedMs(clock);
}

void conversions(const QString &root)
{
    const QString in = root + QStringLiteral("/in");
    makeInputs(in);
    double run = 0, plain = 0, shell = 0;
    for (int round = 0; round < Rounds; ++round) {
        const QString out = root + QStringLiteral("/out%1").arg(round);
        QDir().mkpath(out + QStringLiteral("-run"));
        QDir().mkpath(out + QStringLiteral("-plain"));
        QDir().mkpath(out + QStringLiteral("-shell"));
        run += throughRun(inputsFor(in, out + QStringLiteral("-run"), Files, 1));
        plain += plainLoop(inputsFor(in, out + QStringLiteral("-plain"), Files, 1));
        shell +=
            shellLoop(inputsFor(in, out + QStringLiteral("-shell"), Files, 1), out + QStringLiteral(".sh"));
    }
    const double n = Files * Rounds;
    std::printf("%d 64x64 TGA -> PNG with -flip, %d rounds, the real convert found on PATH\n", Files, Rounds);
    std::printf("  runToEnd:                      %8.1f ms for %d files, %6.2f ms per file\n", run / Rounds,
                Files, run / n);
    std::printf("  plain posix_spawnp + waitpid:  %8.1f ms for %d files, %6.2f ms per file\n", plain / Rounds,
                Files, plain / n);
    std::printf("  plain shell loop:              %8.1f ms for %d files, %6.2f ms per file\n", shell / Rounds,
                Files, shell / n);
    std::printf("  ratio run / plain spawn: %.3f, run / shell loop: %.3f\n", run / plain, run / shell);
}

// The same argument vectors through xargs -P, which finds "convert" on PATH as the run does,
// with the thread limit the run gives each converter when several run at once.
double throughXargs(const RunInputs &inputs, int atOnce, const QString &list)
{
    const CommandComposer composer(inputs.settings);
    QFile file(list);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    qsizetype perCommand = 0;
    for (const FileRow &row : inputs.files) {
        const QStringList arguments = composer.compose(row.name).arguments.mid(1);
        perCommand = arguments.size();
        for (const QString &argument : arguments)
            file.write(QFile::encodeName(argument) + '\0');
    }
    file.close();
    QProcess xargs;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (atOnce > 1 && !environment.contains(QStringLiteral("MAGICK_THREAD_LIMIT")))
        environment.insert(QStringLiteral("MAGICK_THREAD_LIMIT"), QStringLiteral("1"));
    xargs.setProcessEnvironment(environment);
    xargs.setStandardInputFile(list);
    QElapsedTimer clock;
    clock.start();
    xargs.start(QStringLiteral("xargs"),
                {QStringLiteral("-0"), QStringLiteral("-n"), QString::number(perCommand),
                 QStringLiteral("-P"), QString::number(atOnce), QStringLiteral("convert")});
    if (!xargs.waitForFinished(-1) || xargs.exitCode() != 0)
        std::abort();
    return elapsedMs(clock);
}

void severalAtOnce(const QString &root, const QString &size, int files)
{
    const QString in = root + QStringLiteral("/in-") + size;
    makeInputs(in, files, size);
    const int cores = QThread::idealThreadCount();
    QList<int> counts{1, 2, 4, 8};
    if (!counts.contains(cores))
        counts += cores;
    std::printf("%d %s TGA -> PNG with -flip: a run with N converters at once against xargs -P N\n", files,
                qPrintable(size));
    double one = 0;
    for (int atOnce : counts) {
        const QString out = root + QStringLiteral("/out-%1-%2").arg(size).arg(atOnce);
        QDir().mkpath(out + QStringLiteral("-run"));
        QDir().mkpath(out + QStringLiteral("-xargs"));
        const double run = throughRun(inputsFor(in, out + QStringLiteral("-run"), files, 1), atOnce);
        const double xargs = throughXargs(inputsFor(in, out + QStringLiteral("-xargs"), files, 1), atOnce,
                                          out + QStringLiteral(".args"));
        if (atOnce == 1)
            one = run;
        std::printf(
            "  N = %2d: run %8.1f ms, xargs -P %2d %8.1f ms, run / xargs %.3f, run / one at a time %.3f\n",
            atOnce, run, atOnce, xargs, run / xargs, run / one);
    }
}

struct GroupedWork {
    int files;
    QString extension; // of the inputs, which says their format
    QString size;
    QString format;
    QList<OperationArgument> operations;
    const char *target; // against the split mogrify, or against xargs where that is given
    bool againstXargs = false;
};

// The limit for any program that converts with ImageMagick: mogrify split over as many
// processes as there are converters, each converting its share of the files in one loop, with
// the same operations and format and one ImageMagick thread each.
double throughMogrify(const RunInputs &inputs, int processes)
{
    QStringList operations;
    for (const OperationArgument &operation : inputs.settings.operations)
        operations += operation.arguments;
    const qsizetype files = inputs.files.size();
    QElapsedTimer clock;
    clock.start();
    std::vector<pid_t> started;
    for (int share = 0; share < processes; ++share) {
        const qsizetype first = files * share / processes, last = files * (share + 1) / processes;
        if (first == last)
            continue;
        QStringList arguments{QStringLiteral("mogrify")};
        arguments << operations << QStringLiteral("-format") << inputs.settings.format
                  << QStringLiteral("-path") << inputs.settings.destinationFolder;
        for (qsizetype file = first; file < last; ++file)
            arguments += inputs.settings.sourceFolder + QLatin1Char('/') + inputs.files[file].name;
        started.push_back(plainSpawn(arguments));
    }
    for (const pid_t pid : started) {
        int status = 0;
        if (::waitpid(pid, &status, 0) != pid || status != 0)
            std::abort();
    }
    return elapsedMs(clock);
}

// Copies of one picture: each conversion costs the same, so the two ways compare alone.
RunInputs groupedInputs(const QString &root, const GroupedWork &work, const QString &out)
{
    const QString in =
        root + QStringLiteral("/grouped-%1-%2-%3").arg(work.size, work.extension).arg(work.files);
    const auto name = [&work](int file) {
        return QStringLiteral("image%1.%2").arg(file, 5, 10, QLatin1Char('0')).arg(work.extension);
    };
    if (!QFileInfo::exists(in)) {
        QDir().mkpath(in);
        const QString picture = work.extension == QStringLiteral("tga") ? QStringLiteral("gradient:red-blue")
                                                                        : QStringLiteral("plasma:fractal");
        if (QProcess::execute(QStringLiteral("convert"),
                              {QStringLiteral("-seed"), QStringLiteral("1"), QStringLiteral("-size"),
                               work.size, picture, in + QLatin1Char('/') + name(0)})
            != 0)
            std::abort();
        for (int file = 1; file < work.files; ++file)
            QFile::copy(in + QLatin1Char('/') + name(0), in + QLatin1Char('/') + name(file));
    }
    QDir().mkpath(out);
    RunInputs inputs{{in, out, work.format, work.operations}, {}};
    for (int file = 0; file < work.files; ++file)
        inputs.files += FileRow{file, name(file), true};
    return inputs;
}

OperationArgument operation(const char *row, int value = 0)
{
    const CatalogueRow &found = *findCatalogueRow(QString::fromLatin1(row));
    return found.rule == OperationRule::Value ? buildOperationArgument(found, value)
                                              : buildOperationArgument(found, QStringList{});
}

// Three ways over the same files, each round in another order: the run, xargs -P and the
// split mogrify (xargs left out when not wanted: its one process a file takes most of the
// time). Returns their medians, in that order; 0 for a way left out.
std::vector<double> threeWays(const QString &root, const GroupedWork &work, int rounds, int cores,
                              bool withXargs)
{
    std::vector<std::vector<double>> times(3);
    for (int round = 0; round < rounds; ++round) {
        const QString out = root + QStringLiteral("/grouped-out%1").arg(round);
        const QString folders[] = {out + QStringLiteral("-run"), out + QStringLiteral("-xargs"),
                                   out + QStringLiteral("-mogrify")};
        const auto byWay = [&](int way) {
            if (way == 1 && !withXargs)
                return;
            const RunInputs inputs = groupedInputs(root, work, folders[way]);
            times[way].push_back(way == 0   ? throughRun(inputs, cores, true)
                                 : way == 1 ? throughXargs(inputs, cores, out + QStringLiteral(".args"))
                                            : throughMogrify(inputs, cores));
        };
        for (int turn = 0; turn < 3; ++turn)
            byWay((round + turn) % 3);
        for (const QString &folder : folders)
            QDir(folder).removeRecursively();
    }
    return {median(times[0]), withXargs ? median(times[1]) : 0.0, median(times[2])};
}

void groupedWork(const QString &root, int rounds, int only = 0, bool withXargs = true)
{
    const int cores = QThread::idealThreadCount();
    // Every parallel tool gets one ImageMagick thread a converter, as the run gives its own.
    if (qEnvironmentVariableIsEmpty("MAGICK_THREAD_LIMIT"))
        qputenv("MAGICK_THREAD_LIMIT", "1");
    QFile load(QStringLiteral("/proc/loadavg"));
    const QByteArray loadAverage =
        load.open(QIODevice::ReadOnly) ? load.readAll().trimmed() : QByteArray("?");
    std::printf(
        "grouped work: a run on %d cores with small files grouped (up to %lld KiB a file, %d files and "
        "%lld KiB a group) against xargs -P %d and mogrify split %d ways, medians of %d interleaved "
        "rounds; load %s\n",
        cores, static_cast<long long>(DefaultGroupingLimits.smallFileBytes / 1024),
        DefaultGroupingLimits.maxFiles, static_cast<long long>(DefaultGroupingLimits.maxGroupBytes / 1024),
        cores, cores, rounds, loadAverage.constData());
    const GroupedWork rows[] = {
        {200,
         QStringLiteral("tga"),
         QStringLiteral("64x64"),
         QStringLiteral("PNG"),
         {operation("-flip")},
         "<= 1.0"},
        {600,
         QStringLiteral("jpg"),
         QStringLiteral("256x256"),
         QStringLiteral("WEBP"),
         {operation("-quality", 80)},
         "<= 1.0"},
        {2000, QStringLiteral("png"), QStringLiteral("32x32"), QStringLiteral("JPEG"), {}, "<= 1.05"},
        {10000, QStringLiteral("png"), QStringLiteral("32x32"), QStringLiteral("JPEG"), {}, "<= 1.05"},
        {50, QStringLiteral("jpg"), QStringLiteral("1024x768"), QStringLiteral("PNG"), {}, "<= 1.00", true},
    };
    for (const GroupedWork &work : rows) {
        if (only > 0 && work.files != only)
            continue;
        if (!withXargs && work.againstXargs)
            continue;
        const std::vector<double> ms = threeWays(root, work, rounds, cores, withXargs);
        const QFileInfo first(
            groupedInputs(root, work, root + QStringLiteral("/grouped-none")).settings.sourceFolder
            + QStringLiteral("/image00000.") + work.extension);
        std::printf("  %5d %s %-9s (%6lld bytes) -> %-4s: run %8.1f ms, xargs %8.1f ms, mogrify %8.1f ms; "
                    "run / xargs %.3f, run / mogrify %.3f (target %s against %s)\n",
                    work.files, qPrintable(work.extension.toUpper()), qPrintable(work.size),
                    static_cast<long long>(first.size()), qPrintable(work.format), ms[0], ms[1], ms[2],
                    ms[0] / ms[1], ms[0] / ms[2], work.target, work.againstXargs ? "xargs" : "mogrify");
        std::fflush(stdout);
    }
}

void firstLaunch(const QString &root)
{
    // The converter here does nothing: only the run's own work before its first launch counts.
    qputenv("PATH", QByteArrayLiteral(NULLCONVERT_DIR) + ':' + qgetenv("PATH"));
    const RunInputs inputs =
        inputsFor(root + QStringLiteral("/many"), root + QStringLiteral("/many-out"), 10000, 10);
    QuietHost host;
    QuietWindow window;
    window.echo = false; // the converter here writes nothing, so every file "fails"
    host.echoFailures = 0;
    QElapsedTimer clock;
    host.clock = &clock;
    clock.start();
    runToEnd(inputs, host, window);
    std::printf("10,000 files, 1,000 selected: %.2f ms from the start of the run to its first command line "
                "(logged right before the launch)\n",
                static_cast<double>(host.firstLine) / 1e6);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir root;
    // "--grouped [FILES] [--rounds N] [--without-xargs]": the grouped work alone; only its row
    // of that many files when given; N rounds rather than GroupedRounds; only the run and the
    // split mogrify.
    const QStringList arguments = app.arguments();
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--grouped")); at >= 0) {
        const qsizetype rounds = arguments.indexOf(QStringLiteral("--rounds"));
        groupedWork(root.path(),
                    rounds > 0 ? std::max(arguments.value(rounds + 1).toInt(), 1) : GroupedRounds,
                    arguments.value(at + 1).toInt(), !arguments.contains(QStringLiteral("--without-xargs")));
        return 0;
    }
    conversions(root.path());
    severalAtOnce(root.path(), QStringLiteral("64x64"), Files);
    severalAtOnce(root.path(), QStringLiteral("1024x768"), 50);
    groupedWork(root.path(), GroupedRounds);
    firstLaunch(root.path());
    return 0;
}
