// Measures how long the file list takes to list, and to list again, a folder of many files,
// one key typed into the wildcard box against a plain read of the folder, and the memory
// the listed folder takes.
//   bench_filelist [FILE_COUNT]   (100000 when not given)

#include <chrono>
#include <cstdio>
#include <functional>

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include "bench/benchfolder.h"
#include "engine/filelisting.h"
#include "engine/wildcard.h"
#include "ui/filelistbox.h"

namespace {

// Best of several runs, in milliseconds: the least disturbed by the rest of the machine.
double bestOf(int runs, const std::function<void()> &work)
{
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;

    QTemporaryDir dir;
    makeFiles(dir.path(), count);
    // A folder changed a moment ago is read anew every time (a change in the same tick of
    // its clock would not show); one the user opens has mostly been left alone for longer.
    QThread::msleep(2500);
    std::printf("folder of %d files\n", count);

    const double before = residentMegabytes();
    FileListBox list;
    list.resize(229, 317);
    list.setPattern(QStringLiteral("*.*"));
    list.show();
    const double first = bestOf(1, [&] {
        list.setPath(dir.path());
        list.grab(); // lay out and draw the rows that show
    });
    const double listed = residentMegabytes();
    std::printf("file list, first listing:        %8.1f ms (%d rows)\n", first, list.count());
    std::printf("memory of the listed folder:     %8.1f MB (process %.1f MB)\n", listed - before, listed);
    const double again = bestOf(5, [&] {
        list.refresh();
        list.grab();
    });
    std::printf("file list, reading again:        %8.1f ms\n", again);
    const double pattern = bestOf(5, [&] {
        list.setPattern(QStringLiteral("*.tga"));
        list.grab();
        list.setPattern(QStringLiteral("*.*"));
        list.grab();
    });
    std::printf("file list, two pattern changes:  %8.1f ms\n", pattern);

    const WildcardPattern all(QStringLiteral("*.*"));
    const double read = bestOf(5, [&] { listFolderFiles(dir.path(), all); });
    std::printf("read and sort, every file:       %8.1f ms\n", read);

    const WildcardPattern some(QStringLiteral("*.png"));
    const double readSome = bestOf(5, [&] { listFolderFiles(dir.path(), some); });
    std::printf("read and sort, \"*.png\":          %8.1f ms\n", readSome);

    // A key in the wildcard box applies the text before the key, then the text after it.
    list.setPattern(QStringLiteral("*.tg"));
    const double key = bestOf(5,
                              [&] {
                                  list.setPattern(QStringLiteral("*.tg"));
                                  list.setPattern(QStringLiteral("*.tga"));
                                  list.grab();
                                  list.setPattern(QStringLiteral("*.tga"));
                                  list.setPattern(QStringLiteral("*.tg"));
                                  list.grab();
                              })
                       / 2;
    std::printf("one key typed, handled and drawn: %7.1f ms (%.2f of one plain read)  target < 30 ms\n", key,
                key / read);
    return 0;
}
