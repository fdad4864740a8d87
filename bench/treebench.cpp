// Measures the file list with "Include subfolders" on a tree of many empty files: the time to
// the first rows shown, and the time one key of the wildcard box takes once the tree is read,
// each against a plain `find` of the same tree with the same pattern, run in the same process.
//   bench_tree [FOLDERS [FILES_PER_FOLDER]]   (1000 and 100 when not given)

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <vector>

#include "bench/benchfolder.h"
#include "bench/benchtiming.h"
#include "ui/mainwindow/filelistbox.h"

namespace {

constexpr int Rounds = 7;

void makeTree(const QString &top, int folders, int files)
{
    for (int f = 0; f < folders; ++f) {
        const QString folder = top + QStringLiteral("/%1/%2").arg(f / 100).arg(f, 4, 10, QLatin1Char('0'));
        QDir().mkpath(folder);
        for (int i = 0; i < files; ++i)
            touchFile(folder + QStringLiteral("/IMG_%1.jpg").arg(i, 4, 10, QLatin1Char('0')));
    }
}

// The plain reference: find lists the tree and matches the names, with nothing shown.
double findMs(const QString &top, const QString &pattern)
{
    QElapsedTimer clock;
    clock.start();
    QProcess find;
    find.setStandardOutputFile(QProcess::nullDevice());
    find.start(QStringLiteral("find"), {top, QStringLiteral("-name"), pattern});
    find.waitForFinished(-1);
    return elapsedMs(clock);
}

// From ticking the box until the first rows are in the list.
double firstRowsMs(FileListBox &list)
{
    list.setIncludesSubfolders(false);
    QEventLoop loop;
    double ms = -1;
    QElapsedTimer clock;
    const auto shown = [&] {
        if (ms < 0 && list.count() > 0 && !list.name(0).isEmpty())
            ms = elapsedMs(clock);
    };
    const QMetaObject::Connection rows =
        QObject::connect(list.model(), &QAbstractItemModel::rowsInserted, shown);
    const QMetaObject::Connection reset =
        QObject::connect(list.model(), &QAbstractItemModel::modelReset, shown);
    const QMetaObject::Connection done =
        QObject::connect(&list, &FileListBox::listingDone, &loop, &QEventLoop::quit);
    clock.start();
    list.setIncludesSubfolders(true);
    if (list.isListing())
        loop.exec();
    QObject::disconnect(rows);
    QObject::disconnect(reset);
    QObject::disconnect(done);
    return ms;
}

// One key once the tree is read: the pattern applied to every file found, the rows replaced
// (and, were the tree read again, until that read has ended).
double keyMs(FileListBox &list, int round)
{
    const QString pattern = round % 2 ? QStringLiteral("*.jpg") : QStringLiteral("*.jp*");
    QEventLoop loop;
    QObject::connect(&list, &FileListBox::listingDone, &loop, &QEventLoop::quit);
    QElapsedTimer clock;
    clock.start();
    list.setPattern(pattern);
    if (list.isListing())
        loop.exec();
    return elapsedMs(clock);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const int folders = argc > 1 ? atoi(argv[1]) : 1000;
    const int files = argc > 2 ? atoi(argv[2]) : 100;
    QTemporaryDir dir;
    const QString top = dir.filePath(QStringLiteral("tree"));
    makeTree(top, folders, files);
    // A folder changed within the file system's clock tick is read again on every key: the
    // tree is let settle first, as any tree a user opens has.
    QThread::sleep(3);

    FileListBox list;
    list.setPath(top);
    list.setPattern(QStringLiteral("*.jpg"));
    std::vector<double> find, first, key;
    for (int round = 0; round < Rounds; ++round) {
        find.push_back(findMs(top, QStringLiteral("*.jpg")));
        first.push_back(firstRowsMs(list));
        key.push_back(keyMs(list, round));
    }
    std::printf("tree of %d files in %d folders, %d rows listed; medians of %d rounds\n", folders * files,
                folders, list.count(), Rounds);
    std::printf("find -name '*.jpg'       %8.1f ms\n", median(find));
    std::printf("first rows shown         %8.1f ms  (%.3f of find)\n", median(first),
                median(first) / median(find));
    std::printf("one wildcard key, read   %8.1f ms  (%.3f of find)\n", median(key),
                median(key) / median(find));
    return 0;
}
