// The check of the save formats with the real ImageMagick: a whole probe over the window's
// rows, from start() to finished(), against one plain convert of the same tiny image and
// against the same trials run one after another by a plain posix_spawnp + waitpid loop.
// The three are interleaved in rounds so that they see the same machine.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QListWidget>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "bench/plainspawn.h"
#include "benchtiming.h"
#include "engine/commands/commandline.h"
#include "engine/formats/formatprobe.h"
#include "support/formcontrols.h"
#include "ui/mainwindow/form1.h"

namespace {

constexpr int Rounds = 10;

// The save-format list's rows, as the program checks them.
QStringList formatRows()
{
    QStringList rows;
    QListWidget *list = ui(Form1::instance()).List2;
    for (int row = 0; row < list->count(); ++row)
        rows << list->item(row)->text();
    Form1::unload();
    return rows;
}

double probeOnce(const QStringList &rows, int *unwritable)
{
    FormatProbe probe;
    QEventLoop loop;
    QObject::connect(&probe, &FormatProbe::finished, &loop, [&](const FormatProbeResult &result) {
        *unwritable = int(result.unwritable.size());
        loop.quit();
    });
    QElapsedTimer clock;
    clock.start();
    probe.start(rows);
    loop.exec();
    return elapsedMs(clock);
}

double plainConvert(const QString &input, const QString &format, const QString &output)
{
    QElapsedTimer clock;
    clock.start();
    plainSpawnAndWait({QStringLiteral("convert"), input, format + u':' + output});
    return elapsedMs(clock);
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const QStringList rows = formatRows();
    QStringList formats;
    for (const QString &row : rows)
        if (!formats.contains(trimmedFormat(row)))
            formats << trimmedFormat(row);

    QTemporaryDir scratch;
    // HTML writes its image map into the current folder; let it land in the scratch one.
    const QString saved = QDir::currentPath();
    QDir::setCurrent(scratch.path());
    const QString input = scratch.filePath(QStringLiteral("tiny.ppm"));
    QFile image(input);
    if (!image.open(QIODevice::WriteOnly) || image.write("P6\n2 2\n255\n" + QByteArray(12, '\x80')) < 0)
        return 1;
    image.close();
    const QString output = scratch.filePath(QStringLiteral("out"));

    // The plain converters' complaints would bury the figures; the probe reads its own.
    const int savedError = dup(2);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 2);
    std::vector<double> probes, singles, loops;
    int unwritable = 0;
    probeOnce(rows, &unwritable); // warm the caches of the converter's libraries
    for (int round = 0; round < Rounds; ++round) {
        probes.push_back(probeOnce(rows, &unwritable));
        singles.push_back(plainConvert(input, QStringLiteral("PNG"), output));
        QElapsedTimer clock;
        clock.start();
        for (const QString &format : formats)
            plainConvert(input, format, output + u'.' + format);
        loops.push_back(elapsedMs(clock));
    }

    dup2(savedError, 2);
    QDir::setCurrent(saved);
    std::printf(
        "check of %lld save-format rows (%lld formats, %d unwritable here), %d threads, median of %d\n",
        qlonglong(rows.size()), qlonglong(formats.size()), unwritable, QThread::idealThreadCount(), Rounds);
    std::printf("  probe, start to finished:                   %8.1f ms\n", median(probes));
    std::printf("  one plain convert of the tiny image to PNG: %8.1f ms\n", median(singles));
    std::printf("  the same trials one after another, plain:   %8.1f ms\n", median(loops));
    std::printf("  ratio probe / one convert: %.2f; probe / plain loop: %.3f\n",
                median(probes) / median(singles), median(probes) / median(loops));
    return 0;
}
