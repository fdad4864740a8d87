// The preview's whole path, through its own window: from a change (a step to another 12-megapixel
// JPEG, -resize 50% to JPEG) to both sides painted, against one plain convert of the same
// command plus reading both images for display at the size shown, in this process. Then the
// window's longest event-loop gap while it shows a 100-megapixel TIFF (through the converter's
// copies: Qt refuses an image that large), turns to "Actual size" on a 100-megapixel JPEG, and
// is resized. Starts on the offscreen platform unless another is set.
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "bench/plainspawn.h"
#include "benchtiming.h"
#include "engine/preview/previewrenderer.h"
#include "ui/preview/previewpane.h"
#include "ui/preview/previewwindow.h"
#include "ui/run/runcontroller.h"
#include "ui/run/runwindow.h"

namespace {

constexpr int Rounds = 7;

// No run is ever started from here: the preview only asks whether one lasts.
class NoRunWindow : public RunWindow {
public:
    QString sourceFolder() const override { return {}; }
    bool usesDestinationFolder() const override { return false; }
    QString destinationFolder() const override { return {}; }
    QString saveFormat() const override { return {}; }
    QList<OperationArgument> checkedOperations() const override { return {}; }
    QList<FileRow> fileRows() const override { return {}; }
    bool usesAllCores() const override { return false; }
    QWidget *dialogParent() override { return nullptr; }
    QWidget *stopButton() override { return nullptr; }
    void rereadFileList() override {}
    void closeWindow() override {}
};

void make(const QStringList &arguments)
{
    if (plainSpawnAndWait(QStringList{QStringLiteral("convert")} + arguments) != 0)
        std::abort();
}

// Runs the event loop until done() holds, after each paint of either side.
void waitUntil(PreviewWindow &window, const std::function<bool()> &done)
{
    QEventLoop loop;
    struct Painted : QObject {
        std::function<void()> seen;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint)
                QTimer::singleShot(0, this, seen);
            return false;
        }
    } painted;
    painted.seen = [&] {
        if (done())
            loop.quit();
    };
    window.original->installEventFilter(&painted);
    window.result->installEventFilter(&painted);
    QTimer poll; // a state reached without a paint of its own
    QObject::connect(&poll, &QTimer::timeout, &loop, painted.seen);
    poll.start(20);
    if (!done())
        loop.exec();
}

bool bothShown(PreviewWindow &window, const QString &source)
{
    const PreviewResult *shown = window.renderer().shown();
    return shown && !window.renderer().isRendering() && window.original->path() == source
           && !window.original->shownImage().isNull() && window.result->path() == shown->displayPath
           && window.result->isLoaded() && !window.result->shownImage().isNull();
}

RunSettings settingsFor(const QString &folder, const QString &file, const QString &format,
                        const QList<OperationArgument> &operations)
{
    RunSettings settings;
    settings.folder = folder;
    settings.selectedFiles = {file};
    settings.currentFile = file;
    settings.operations = operations;
    settings.saveFormat = format;
    settings.useDestinationFolder = true;
    settings.destinationFolder = folder + QStringLiteral("/out");
    return settings;
}

double previewRound(PreviewWindow &window, const RunSettings &settings)
{
    const QString source = settings.folder + QLatin1Char('/') + settings.selectedFiles.first();
    QElapsedTimer clock;
    clock.start();
    window.follow(settings);
    waitUntil(window, [&] { return bothShown(window, source); });
    return elapsedMs(clock);
}

QImage readForDisplay(const QString &path, QSize pane)
{
    QImageReader reader(path);
    reader.setScaledSize(reader.size().scaled(pane, Qt::KeepAspectRatio));
    return reader.read();
}

double plainRound(const QString &source, const QString &output, QSize pane)
{
    QElapsedTimer clock;
    clock.start();
    make({source, QStringLiteral("-resize"), QStringLiteral("50%"), QStringLiteral("JPEG:") + output});
    if (readForDisplay(source, pane).isNull() || readForDisplay(output, pane).isNull())
        std::abort();
    return elapsedMs(clock);
}

// The longest time between two turns of the event loop while work() and what it sets going last.
class GapMeter {
public:
    GapMeter()
    {
        QObject::connect(&m_tick, &QTimer::timeout, [this] { tick(); });
        m_tick.start(1);
        m_clock.start();
    }
    double longestMs() const { return m_longest; }

private:
    void tick()
    {
        m_longest = std::max(m_longest, elapsedMs(m_clock));
        m_clock.start();
    }
    QTimer m_tick;
    QElapsedTimer m_clock;
    double m_longest = 0;
};

void windowGaps(PreviewWindow &window, const QString &folder)
{
    std::printf("making a 10000 x 10000 TIFF and JPEG...\n");
    make({QStringLiteral("-size"), QStringLiteral("10000x10000"), QStringLiteral("gradient:red-blue"),
          folder + QStringLiteral("/large.tif")});
    make({folder + QStringLiteral("/large.tif"), folder + QStringLiteral("/large.jpg")});
    {
        GapMeter gaps;
        const double ms = previewRound(
            window, settingsFor(folder, QStringLiteral("large.tif"), QStringLiteral("TIFF"), {}));
        std::printf("100-megapixel TIFF to TIFF, both sides through copies: shown after %.0f ms, "
                    "longest gap %.1f ms\n",
                    ms, gaps.longestMs());
    }
    previewRound(window, settingsFor(folder, QStringLiteral("large.jpg"), QStringLiteral("JPEG"), {}));
    {
        GapMeter gaps;
        QElapsedTimer clock;
        clock.start();
        window.actualSize->setChecked(true);
        waitUntil(window, [&] {
            return window.original->shownImage().width() > window.original->fittedSize().width()
                   && window.result->shownImage().width() > window.result->fittedSize().width();
        });
        std::printf(
            "\"Actual size\" on a 100-megapixel JPEG: both sides after %.0f ms, longest gap %.1f ms\n",
            elapsedMs(clock), gaps.longestMs());
    }
    window.actualSize->setChecked(false);
    {
        GapMeter gaps;
        QElapsedTimer clock;
        clock.start();
        for (int step = 0; step < 10; ++step) {
            window.resize(window.size() + QSize(step % 2 ? -40 : 40, step % 2 ? -30 : 30));
            const QSize fitted = window.result->fittedSize();
            waitUntil(window, [&] {
                return window.original->shownImage().size() == window.original->fittedSize()
                       && window.result->shownImage().size() == fitted;
            });
        }
        std::printf("10 resizes with a 100-megapixel JPEG shown: %.0f ms, longest gap %.1f ms\n",
                    elapsedMs(clock), gaps.longestMs());
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir folder;
    std::printf("making two 4000 x 3000 JPEGs...\n");
    for (const char *name : {"/a.jpg", "/b.jpg"})
        make({QStringLiteral("-size"), QStringLiteral("4000x3000"), QStringLiteral("plasma:"),
              folder.path() + QLatin1String(name)});

    NoRunWindow noRun;
    RunController runs(noRun);
    PreviewWindow window(nullptr, runs);
    window.show();
    const QList<OperationArgument> resize{
        {QStringLiteral("-resize 50%"), {QStringLiteral("-resize"), QStringLiteral("50%")}}};
    previewRound(window, settingsFor(folder.path(), QStringLiteral("b.jpg"), QStringLiteral("JPEG"), resize));
    const QSize pane = window.result->size();
    plainRound(folder.filePath(QStringLiteral("a.jpg")), folder.filePath(QStringLiteral("plain.jpg")), pane);
    std::vector<double> plain, preview;
    for (int round = 0; round < Rounds; ++round) {
        const QString name = round % 2 ? QStringLiteral("b.jpg") : QStringLiteral("a.jpg");
        plain.push_back(
            plainRound(folder.filePath(name), folder.filePath(QStringLiteral("plain.jpg")), pane));
        preview.push_back(
            previewRound(window, settingsFor(folder.path(), name, QStringLiteral("JPEG"), resize)));
    }
    std::printf("a step to another 12-megapixel JPEG, -resize 50%% to JPEG, both sides at %d x %d, "
                "median of %d\n",
                pane.width(), pane.height(), Rounds);
    std::printf("  plain convert + reading both for display: %8.1f ms\n", median(plain));
    std::printf("  preview, from the change to both painted: %8.1f ms (%.2f x the plain one)\n",
                median(preview), median(preview) / median(plain));
    if (argc < 2 || QByteArray(argv[1]) != "--quick")
        windowGaps(window, folder.path());
    return 0;
}
