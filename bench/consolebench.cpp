// The embedded host's Error Console under many lines: 10,000 lines appended one by one (the
// event loop running after each, as in a run), the time per line in each thousand, against a
// bare text box taking the same lines in the same process, and the same with a million lines
// already held; then a run over 10,000 files with a converter that only writes each output,
// through the embedded host against the same run through a host that only records: the wall
// time, and the time the window's thread spent working (which the machine's other load moves
// much less).
//   bench_console [FILE_COUNT]   (10000 when not given)
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <numeric>
#include <vector>

#include <time.h>

#include "bench/benchfolder.h"
#include "benchtiming.h"
#include "engine/run/conversionrun.h"
#include "host/embeddedhost.h"
#include "host/host.h"
#include "host/hostwindow.h"
#include "support/recordinghost.h"
#include "support/runtoend.h"
#include "ui/mainwindow/form1.h"
#include "ui/run/hostrunreporter.h"

namespace {

constexpr int Lines = 10000;
constexpr int Chunk = 1000;
constexpr int HeldLines = 1000000;
// The bare box paints after every line, at a cost per line that stays the same from the first
// thousand on: more would only lengthen the run.
constexpr int BareLines = 1000;
constexpr int RunRounds = 3;

QString lineFor(int i)
{
    return QStringLiteral("convert \"/home/user/in/image%1.tga\" -flip  PNG:\"/home/user/out/image%1.PNG\"")
        .arg(i, 6, 10, QLatin1Char('0'));
}

// Microseconds per line for each thousand lines appended, the event loop run after each line.
std::vector<double> appendLines(const std::function<void(const QString &)> &append, int first,
                                int lines = Lines)
{
    std::vector<double> perLine;
    QElapsedTimer clock;
    for (int chunk = 0; chunk < lines / Chunk; ++chunk) {
        clock.start();
        for (int i = 0; i < Chunk; ++i) {
            append(lineFor(first + chunk * Chunk + i));
            QCoreApplication::processEvents();
        }
        perLine.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e3 / Chunk);
    }
    return perLine;
}

double mean(const std::vector<double> &values)
{
    return std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
}

// The reference: a bare text box of the console's size, set up as the console's (no wrap, no
// undo), taking each line as it comes and painting when the event loop runs.
double bareMicrosecondsPerLine(QSize size)
{
    QPlainTextEdit bare;
    bare.setReadOnly(true);
    bare.setLineWrapMode(QPlainTextEdit::NoWrap);
    bare.setUndoRedoEnabled(false);
    bare.resize(size);
    bare.show();
    return mean(appendLines([&](const QString &line) { bare.appendPlainText(line); }, 0, BareLines));
}

void consoleFigures()
{
    HostWindow window;
    window.show();
    const auto toConsole = [&](const QString &line) { window.appendConsoleLine(line); };
    appendLines(toConsole, -Lines); // the first lines also load fonts and lay out the window: not counted
    window.console()->clear();
    const std::vector<double> perLine = appendLines(toConsole, 0);
    window.console(); // the last batch
    const double bare = bareMicrosecondsPerLine(window.console()->size());
    std::printf("10,000 lines into the Error Console, one by one with the event loop run after each\n");
    for (size_t i = 0; i < perLine.size(); ++i)
        std::printf("  lines %5zu to %5zu: %7.2f us a line\n", i * Chunk + 1, (i + 1) * Chunk, perLine[i]);
    std::printf("  last thousand against the first: %.2f  target about 1 (flat)\n",
                perLine.back() / perLine.front());
    std::printf("  a bare QPlainTextEdit, one appendPlainText a line (the first %d lines): %.2f us a line\n",
                BareLines, bare);
    std::printf("  the console against the bare box: %.4f (%.2f us a line)\n", mean(perLine) / bare,
                mean(perLine));

    // Held lines go in as one batch: what is measured is the cost of the next ones.
    QStringList held;
    for (int i = 0; i < HeldLines; ++i)
        held.append(lineFor(i));
    for (const QString &line : held)
        window.appendConsoleLine(line);
    window.console();
    const std::vector<double> afterMillion = appendLines(toConsole, HeldLines);
    window.console();
    std::printf("  with %d lines already held: %.2f us a line (first thousand: %.2f), ratio %.2f\n",
                window.console()->document()->blockCount(), afterMillion.back(), perLine.front(),
                afterMillion.back() / perLine.front());
}

class BenchWindow : public RunView {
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

RunInputs inputsFor(const QString &in, const QString &out, int files)
{
    RunInputs inputs{{in, out, QStringLiteral("PNG"), {{QStringLiteral("-flip"), {QStringLiteral("-flip")}}}},
                     {}};
    QDir().mkpath(in);
    QDir().mkpath(out);
    for (int row = 0; row < files; ++row) {
        const QString name = QStringLiteral("image%1.tga").arg(row, 6, 10, QLatin1Char('0'));
        touchFile(in + QLatin1Char('/') + name);
        inputs.files += FileRow{row, name, true};
    }
    return inputs;
}

double threadMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

struct RunTimes {
    double wall = 1e18;
    double thread = 1e18;
};

RunTimes timedRun(const RunInputs &inputs, Host &host)
{
    BenchWindow window;
    HostRunReporter reporter(host);
    QElapsedTimer clock;
    const double threadBefore = threadMilliseconds();
    clock.start();
    runToEnd(inputs, reporter, window);
    return {elapsedMs(clock), threadMilliseconds() - threadBefore};
}

void runFigures(const QString &root, int files)
{
    const RunInputs inputs = inputsFor(root + QStringLiteral("/in"), root + QStringLiteral("/out"), files);
    // The embedded host as the program shows it: the main window inside, status and console below.
    QDir::setCurrent(root + QStringLiteral("/out"));
    auto embedded = std::make_unique<EmbeddedHost>();
    EmbeddedHost *host = embedded.get();
    setHostApp(std::move(embedded));
    qint16 flag = 0;
    host->Crv_SendFormObject(&Form1::instance(), flag);

    // A first run writes every output, so that the counted runs all replace outputs; the
    // order alternates so that neither host always runs on a machine warmed by the other.
    {
        RecordingHost warmUp;
        timedRun(inputs, warmUp);
    }
    RunTimes best[2];
    for (int round = 0; round < RunRounds; ++round) {
        for (int turn = 0; turn < 2; ++turn) {
            const bool embeddedTurn = (round + turn) % 2 == 0;
            RecordingHost recording;
            const RunTimes took = timedRun(inputs, embeddedTurn ? static_cast<Host &>(*host) : recording);
            RunTimes &slot = best[embeddedTurn ? 0 : 1];
            slot = {std::min(slot.wall, took.wall), std::min(slot.thread, took.thread)};
        }
    }
    std::printf("a run over %d files with the stand-in converter (best of %d; wall time, and in brackets "
                "the window's thread at work)\n",
                files, RunRounds);
    std::printf("  through a host that only records: %9.1f ms  (%8.1f ms)\n", best[1].wall, best[1].thread);
    std::printf("  through the embedded host:        %9.1f ms  (%8.1f ms)\n", best[0].wall, best[0].thread);
    std::printf("  embedded against recording:       %9.3f     (%8.3f)     target within 10%%\n",
                best[0].wall / best[1].wall, best[0].thread / best[1].thread);
    std::printf("  Error Console lines held: %d\n", host->window().console()->document()->blockCount());
    Form1::unload();
    releaseHostApp();
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("PATH", QByteArrayLiteral(FAKECONVERT_DIR) + ':' + qgetenv("PATH"));
    QApplication app(argc, argv);
    const int files = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10000;
    QTemporaryDir root;
    consoleFigures();
    runFigures(root.path(), files);
    return 0;
}
