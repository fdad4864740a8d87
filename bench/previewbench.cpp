// The preview of a 12-megapixel JPEG scaled to half its size, written as JPEG: from a change to
// both sides shown, through the preview's renderer and panes, against one plain convert of the
// same command plus reading both images for display at the same size, in this process.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImageReader>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <sys/resource.h>

#include "bench/plainspawn.h"
#include "benchtiming.h"
#include "engine/preview/previewrenderer.h"
#include "ui/preview/previewpane.h"
#include "ui/preview/previewwindow.h"

namespace {

constexpr int Rounds = 7;
const QSize Pane(460, 400);

QImage readForDisplay(const QString &path)
{
    QImageReader reader(path);
    reader.setScaledSize(reader.size().scaled(Pane, Qt::KeepAspectRatio));
    return reader.read();
}

double plainRound(const QString &source, const QString &output)
{
    QElapsedTimer clock;
    clock.start();
    if (plainSpawnAndWait({QStringLiteral("convert"), source, QStringLiteral("-scale"),
                           QStringLiteral("50%x50%"), QStringLiteral("JPEG:") + output})
        != 0)
        std::abort();
    if (readForDisplay(source).isNull() || readForDisplay(output).isNull())
        std::abort();
    return elapsedMs(clock);
}

double previewRound(PreviewRenderer &renderer, PreviewPane &original, PreviewPane &result,
                    const ConversionSettings &settings, const QString &name)
{
    QEventLoop loop;
    const auto shown =
        QObject::connect(&renderer, &PreviewRenderer::rendered, &loop, [&](const PreviewResult &r) {
            original.setImage(r.originalDisplayPath);
            result.setImage(r.displayPath);
            if (r.failed || original.shownImage().isNull() || result.shownImage().isNull())
                std::abort();
            loop.quit();
        });
    QElapsedTimer clock;
    clock.start();
    renderer.render(settings, name, true);
    loop.exec();
    QObject::disconnect(shown);
    return elapsedMs(clock);
}

long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A 100-megapixel JPEG to JPEG: what this process holds to show both sides, against the 400 MB
// that the image takes unpacked.
void hundredMegapixels(PreviewRenderer &renderer, PreviewPane &original, PreviewPane &result,
                       const QString &folder)
{
    const QString source = folder + QStringLiteral("/large.jpg");
    if (plainSpawnAndWait({QStringLiteral("convert"), QStringLiteral("-size"), QStringLiteral("10000x10000"),
                           QStringLiteral("gradient:red-blue"), source})
        != 0)
        std::abort();
    const long before = peakKilobytes();
    const ConversionSettings settings{folder, folder, QStringLiteral("JPEG"), {}};
    const double ms = previewRound(renderer, original, result, settings, QStringLiteral("large.jpg"));
    std::printf("100-megapixel JPEG to JPEG: shown after %.0f ms; peak memory of this process %ld MB before, "
                "%ld MB after (the image unpacked: 400 MB)\n",
                ms, before / 1024, peakKilobytes() / 1024);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir folder;
    const QString source = folder.filePath(QStringLiteral("photo.jpg"));
    std::printf("making a 4000 x 3000 JPEG...\n");
    if (plainSpawnAndWait({QStringLiteral("convert"), QStringLiteral("-size"), QStringLiteral("4000x3000"),
                           QStringLiteral("plasma:"), source})
        != 0)
        return 1;

    PreviewRenderer renderer(QImageReader::supportedImageFormats());
    PreviewPane original, result;
    original.resize(Pane);
    result.resize(Pane);
    const ConversionSettings settings{
        folder.path(),
        folder.path(),
        QStringLiteral("JPEG"),
        {{QStringLiteral("-scale 50%x50%"), {QStringLiteral("-scale"), QStringLiteral("50%x50%")}}}};
    hundredMegapixels(renderer, original, result, folder.path());
    std::vector<double> plain, preview;
    plainRound(source, folder.filePath(QStringLiteral("plain.jpg"))); // warm the caches
    for (int round = 0; round < Rounds; ++round) {
        plain.push_back(plainRound(source, folder.filePath(QStringLiteral("plain.jpg"))));
        preview.push_back(previewRound(renderer, original, result, settings, QStringLiteral("photo.jpg")));
    }
    std::printf("12-megapixel JPEG, -scale 50%%x50%% to JPEG, both sides shown at %d x %d, median of %d\n",
                Pane.width(), Pane.height(), Rounds);
    std::printf("  plain convert + reading both for display: %8.1f ms\n", median(plain));
    std::printf("  preview, from the change to both shown:   %8.1f ms (%.2f x the plain one)\n",
                median(preview), median(preview) / median(plain));
    std::printf("  the window waits %d ms after the last change before it renders\n", PreviewWindow::PauseMs);
    return 0;
}
