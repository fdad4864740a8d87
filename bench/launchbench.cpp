// Launch and end of a converter that does nothing, as the program runs one (a ConverterProcess
// watched from the event loop) and through a plain posix_spawnp + waitpid loop, interleaved in
// rounds so that both see the same machine.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/plainspawn.h"
#include "engine/converter/converterprocess.h"

namespace {

constexpr int Launches = 1000;
constexpr int Rounds = 10;
constexpr int WarmUp = 50;

const QStringList arguments{QStringLiteral("convert"), QStringLiteral("/in/photo.tga"),
                            QStringLiteral("-flip"), QStringLiteral("PNG:/out/photo.PNG")};

void throughConverterProcess()
{
    ConverterProcess process;
    QEventLoop loop;
    QObject::connect(&process, &ConverterProcess::finished, &loop, &QEventLoop::quit);
    if (!process.start(arguments, nullptr, WaitTimeoutMs))
        std::abort();
    loop.exec();
    if (!process.outcome().exitedWithZero())
        std::abort();
}

void plainSpawn()
{
    plainSpawnAndWait(arguments);
}

struct Times {
    std::vector<double> micros;
    double mean() const
    {
        double sum = 0;
        for (double t : micros)
            sum += t;
        return sum / static_cast<double>(micros.size());
    }
    double median() const
    {
        std::vector<double> sorted = micros;
        std::sort(sorted.begin(), sorted.end());
        return sorted[sorted.size() / 2];
    }
};

void measure(void (*launch)(), int count, Times &times)
{
    QElapsedTimer clock;
    for (int i = 0; i < count; ++i) {
        clock.start();
        launch();
        times.micros.push_back(static_cast<double>(clock.nsecsElapsed()) / 1000.0);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QByteArray path = QByteArrayLiteral(NULLCONVERT_DIR) + ':' + qgetenv("PATH");
    qputenv("PATH", path);
    Times warm, converter, plain;
    measure(throughConverterProcess, WarmUp, warm);
    measure(plainSpawn, WarmUp, warm);
    for (int round = 0; round < Rounds; ++round) {
        measure(throughConverterProcess, Launches / Rounds, converter);
        measure(plainSpawn, Launches / Rounds, plain);
    }
    std::printf("launch and end of a converter that does nothing, %d times each\n", Launches);
    std::printf("  ConverterProcess in an event loop: mean %8.1f us, median %8.1f us\n", converter.mean(),
                converter.median());
    std::printf("  plain posix_spawnp + waitpid:      mean %8.1f us, median %8.1f us\n", plain.mean(),
                plain.median());
    std::printf("  ratio ConverterProcess / plain: mean %.3f, median %.3f\n", converter.mean() / plain.mean(),
                converter.median() / plain.median());
    return 0;
}
