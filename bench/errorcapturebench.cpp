// The event loop's longest gap while a converter writes 200 MB of warnings to its standard
// error, against the same loop while a converter sleeps as long and writes nothing: what the
// capture of standard error costs the window's thread.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "engine/converter/converterprocess.h"

namespace {

struct Figures {
    qint64 elapsedMs = 0;
    qint64 longestGapMs = 0;
    qint64 keptBytes = 0;
    qint64 lines = 0;
};

Figures runOne()
{
    ConverterProcess process;
    QEventLoop loop;
    Figures figures;
    QElapsedTimer clock, sinceTick;
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout,
                     [&] { figures.longestGapMs = std::max(figures.longestGapMs, sinceTick.restart()); });
    QObject::connect(&process, &ConverterProcess::finished, &loop, [&](const ProcessOutcome &outcome) {
        figures.keptBytes = outcome.standardError.size();
        figures.lines = outcome.standardErrorLines;
        loop.quit();
    });
    clock.start();
    sinceTick.start();
    ticks.start(1);
    process.start(
        {QStringLiteral("convert"), QStringLiteral("/in/a.tga"), QStringLiteral("PNG:/nowhere/a.PNG")},
        nullptr, 600000);
    loop.exec();
    figures.elapsedMs = clock.elapsed();
    return figures;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    qputenv("PATH", QByteArray(FAKECONVERT_DIR) + ':' + qgetenv("PATH"));
    qputenv("FAKECONVERT_WRITE", "0");
    qputenv("FAKECONVERT_STDERR_BYTES", QByteArray::number(200 << 20));
    const Figures noisy = runOne();
    qunsetenv("FAKECONVERT_STDERR_BYTES");
    qputenv("FAKECONVERT_SLEEP_MS", QByteArray::number(noisy.elapsedMs));
    const Figures quiet = runOne();
    std::printf("200 MB of warnings: %lld ms, longest gap %lld ms, %lld bytes kept, %lld lines counted\n",
                static_cast<long long>(noisy.elapsedMs), static_cast<long long>(noisy.longestGapMs),
                static_cast<long long>(noisy.keptBytes), static_cast<long long>(noisy.lines));
    std::printf("a quiet converter as long: %lld ms, longest gap %lld ms\n",
                static_cast<long long>(quiet.elapsedMs), static_cast<long long>(quiet.longestGapMs));
    std::printf("longest gap, noisy against quiet: %.2f\n",
                static_cast<double>(noisy.longestGapMs)
                    / static_cast<double>(std::max<qint64>(quiet.longestGapMs, 1)));
    return EXIT_SUCCESS;
}
