// The file list's thumbnails on a folder of 2,000 camera JPEGs (4000x3000 pixels, each with
// an EXIF block and thumbnail as cameras write them): the first screen of thumbnails against
// exiftool reading as many embedded thumbnails in one process; the longest gap of the
// window's event loop while the list scrolls from top to bottom a page at a time; and the
// memory the thumbnails hold, on that folder and on one of five times as many names.
//   bench_thumbnails [FOLDER]   (/tmp/pictomill-bench-photos when not given)
// The photos are made once and kept: one 12-megapixel JPEG (a smooth gradient, 118 KB) and its
// 160x120 thumbnail from ImageMagick, then 2,000 copies, each with its own EXIF block (the
// orientation varies) written in front; the big folder is hard links to them.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <vector>

#include <unistd.h>

#include "bench/benchfolder.h"
#include "benchtiming.h"
#include "support/exifjpeg.h"
#include "ui/mainwindow/filelistbox.h"
#include "ui/thumbnails/thumbnailloader.h"
#include "ui/thumbnails/thumbnailmaker.h"

namespace {

constexpr int Photos = 2000;
constexpr int Rounds = 5;
constexpr int OrientationCycle[] = {1, 1, 1, 6, 1, 8, 1, 3};

QString photoName(const QString &folder, int i)
{
    return QStringLiteral("%1/IMG_%2.JPG").arg(folder).arg(i, 5, 10, QLatin1Char('0'));
}

QByteArray convertOutput(const QStringList &arguments)
{
    QProcess convert;
    convert.start(QStringLiteral("convert"), arguments);
    convert.waitForFinished(-1);
    return convert.readAllStandardOutput();
}

// The photos, made unless an earlier run left them; then as many names again four times over.
bool makePhotos(const QString &folder, const QString &bigFolder)
{
    if (QFile::exists(folder + QStringLiteral("/.made"))
        && QFile::exists(bigFolder + QStringLiteral("/.made")))
        return true;
    QDir().mkpath(folder);
    QDir().mkpath(bigFolder);
    const QByteArray photo =
        convertOutput(QStringLiteral("-size 4000x3000 gradient:navy-orange -quality 85 jpg:-").split(u' '));
    QFile base(folder + QStringLiteral("/.base.jpg"));
    if (photo.isEmpty() || !base.open(QIODevice::WriteOnly) || base.write(photo) != photo.size())
        return false;
    base.close();
    const QByteArray thumbnail = convertOutput(
        QStringList{base.fileName()} + QStringLiteral("-thumbnail 160x120 -strip jpg:-").split(u' '));
    for (int i = 0; i < Photos; ++i) {
        QFile file(photoName(folder, i));
        const int orientation = OrientationCycle[i % std::size(OrientationCycle)];
        if (!file.open(QIODevice::WriteOnly)
            || file.write(withExifThumbnail(photo, thumbnail, orientation)) < 0)
            return false;
    }
    for (int i = 0; i < 5 * Photos; ++i)
        if (::link(QFile::encodeName(photoName(folder, i % Photos)).constData(),
                   QFile::encodeName(photoName(bigFolder, i)).constData())
            != 0)
            return false;
    touchFile(folder + QStringLiteral("/.made"));
    touchFile(bigFolder + QStringLiteral("/.made"));
    return true;
}

// A list the size of the window's, thumbnails on, shown.
std::unique_ptr<FileListBox> shownList()
{
    auto list = std::make_unique<FileListBox>();
    list->setPattern(QStringLiteral("*.*"));
    list->resize(229, 317);
    list->setShowsThumbnails(true);
    list->show();
    QApplication::processEvents();
    return list;
}

void waitUntilIdle(const FileListBox &list)
{
    const ThumbnailLoader *loader = list.thumbnails();
    while (loader->requestCount() > 0 || loader->busyCount() > 0)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

int rowsInView(const FileListBox &list)
{
    return list.indexAt(QPoint(0, list.viewport()->height() - 1)).row() + 1;
}

// From pointing the list at the folder to every row in view showing its thumbnail.
double firstScreen(const QString &folder, const QString &empty, int rows)
{
    auto list = shownList();
    int made = 0;
    QObject::connect(list->thumbnails(), &ThumbnailLoader::made, [&made] { ++made; });
    std::vector<double> times;
    for (int round = 0; round < Rounds; ++round) {
        list->setPath(empty); // a new folder forgets every thumbnail
        QApplication::processEvents();
        made = 0;
        QElapsedTimer clock;
        clock.start();
        list->setPath(folder);
        while (made < rows)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        times.push_back(elapsedMs(clock));
    }
    return median(times);
}

double exiftoolReading(const QString &folder, int files)
{
    QStringList arguments{QStringLiteral("-b"), QStringLiteral("-ThumbnailImage")};
    for (int i = 0; i < files; ++i)
        arguments << photoName(folder, i);
    std::vector<double> times;
    for (int round = 0; round < Rounds; ++round) {
        QProcess exiftool;
        exiftool.setStandardOutputFile(QProcess::nullDevice());
        QElapsedTimer clock;
        clock.start();
        exiftool.start(QStringLiteral("exiftool"), arguments);
        exiftool.waitForFinished(-1);
        times.push_back(elapsedMs(clock));
    }
    return median(times);
}

// Every photo's thumbnail made one after the other on this thread, as one worker makes them.
double makingAll(const QString &folder)
{
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < Photos; ++i)
        if (makeThumbnail(photoName(folder, i), FileListBox::ThumbnailEdge).image.isNull())
            std::fprintf(stderr, "no thumbnail of %s\n", qPrintable(photoName(folder, i)));
    return elapsedMs(clock);
}

struct BigFolder {
    double listing = 0, keys = 0;
};

// Pointing the list at a folder of many files, then End and Home, each until painted.
BigFolder bigFolderWith(bool thumbnails, const QString &folder, const QString &empty)
{
    auto list = shownList();
    list->setShowsThumbnails(thumbnails);
    std::vector<double> listings, keys;
    for (int round = 0; round < Rounds; ++round) {
        list->setPath(empty);
        QApplication::processEvents();
        QElapsedTimer clock;
        clock.start();
        list->setPath(folder);
        list->repaint();
        listings.push_back(elapsedMs(clock));
        clock.restart();
        for (const Qt::Key key : {Qt::Key_End, Qt::Key_Home}) {
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            QApplication::sendEvent(list.get(), &press);
            list->repaint();
        }
        keys.push_back(elapsedMs(clock));
    }
    return {median(listings), median(keys)};
}

struct Scroll {
    double ms = 0, longestGap = 0, megabytes = 0;
    int made = 0;
};

// A page down every 16 ms from the top to the bottom, then until the last thumbnails are in;
// a timer ticking every millisecond measures the longest the window could not have repainted.
Scroll scrollThrough(const QString &folder)
{
    auto list = shownList();
    list->setPath(folder);
    Scroll scroll;
    QObject::connect(list->thumbnails(), &ThumbnailLoader::made, [&scroll] { ++scroll.made; });
    QElapsedTimer clock, sinceTick;
    clock.start();
    sinceTick.start();
    QTimer ticker, pager;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        scroll.longestGap = std::max(scroll.longestGap, elapsedMs(sinceTick));
        sinceTick.restart();
    });
    QScrollBar *bar = list->verticalScrollBar();
    QObject::connect(&pager, &QTimer::timeout, [&] { bar->setValue(bar->value() + bar->pageStep()); });
    ticker.start(1);
    pager.start(16);
    while (bar->value() < bar->maximum())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    pager.stop();
    waitUntilIdle(*list);
    scroll.ms = elapsedMs(clock);
    scroll.megabytes = residentMegabytes();
    return scroll;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir cache, empty;
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path())); // no file manager's thumbnails
    QApplication app(argc, argv);
    const QString folder =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/pictomill-bench-photos");
    const QString bigFolder = folder + QStringLiteral("-x5");
    if (!makePhotos(folder, bigFolder)) {
        std::fprintf(stderr, "cannot make the photos in %s\n", qPrintable(folder));
        return 1;
    }
    const double before = residentMegabytes();
    int rows = 0;
    {
        auto list = shownList();
        list->setPath(folder);
        waitUntilIdle(*list);
        rows = rowsInView(*list);
    }
    const double ours = firstScreen(folder, empty.path(), rows);
    const double exiftool = exiftoolReading(folder, rows);
    std::printf(
        "first screen, %d thumbnails:        %7.1f ms  exiftool -b -ThumbnailImage on as many: %7.1f ms"
        "  ratio %.2f (at most 1.50)\n",
        rows, ours, exiftool, ours / exiftool);

    const double allOurs = makingAll(folder);
    QProcess exiftoolAll;
    exiftoolAll.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    exiftoolAll.start(QStringLiteral("exiftool"),
                      {QStringLiteral("-b"), QStringLiteral("-ThumbnailImage"), folder});
    exiftoolAll.waitForFinished(-1);
    const double allExiftool = elapsedMs(clock);
    std::printf("all %d, one thread:              %7.0f ms  exiftool on the folder: %7.0f ms  ratio %.2f\n",
                Photos, allOurs, allExiftool, allOurs / allExiftool);

    {
        QTemporaryDir many;
        makeFiles(many.path(), 100000);
        const BigFolder off = bigFolderWith(false, many.path(), empty.path());
        const BigFolder on = bigFolderWith(true, many.path(), empty.path());
        std::printf(
            "100,000 files, thumbnails off / on: list %.1f / %.1f ms (%.2f), End and Home %.1f / %.1f ms "
            "(%.2f)\n",
            off.listing, on.listing, on.listing / off.listing, off.keys, on.keys, on.keys / off.keys);
    }

    const Scroll photos = scrollThrough(folder);
    std::printf(
        "scroll through %5d photos:        %7.0f ms  %d thumbnails made, longest event-loop gap %.1f ms "
        "(at most 50)\n",
        Photos, photos.ms, photos.made, photos.longestGap);
    const Scroll names = scrollThrough(bigFolder);
    std::printf(
        "scroll through %5d names:         %7.0f ms  %d thumbnails made, longest event-loop gap %.1f ms\n",
        5 * Photos, names.ms, names.made, names.longestGap);
    std::printf("memory: %.0f MB before, %.0f MB after %d photos, %.0f MB after %d names; the cache holds at "
                "most %lld MB\n",
                before, photos.megabytes, Photos, names.megabytes, 5 * Photos,
                static_cast<long long>(ThumbnailLoader::CacheBytes >> 20));
    return 0;
}
