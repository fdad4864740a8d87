// Measures how long the file list takes to list, and to list again, a folder of many files,
// pattern changes and one key typed into the wildcard box, each against a plain read and sort
// of the folder in the same process, and the memory the listed folder takes.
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
#include "engine/listing/filelisting.h"
#include "engine/listing/wildcard.h"
#include "ui/mainwindow/filelistbox.h"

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

// One timed figure and its ratio to the plain read, with what else there is to say.
void printFigure(const char *what, double ms, double plain, const char *note = "")
{
    std::printf("%-34s %8.1f ms  %6.2f of the plain read%s\n", what, ms, ms / plain, note);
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

    // Measured after the memory, so that what it frees is not counted as the list's.
    const double plain = bestOf(5, [&] { plainSortedNames(dir.path()); });
    std::printf("%-34s %8.1f ms  (the reference)\n", "plain readdir and std::sort:", plain);

    printFigure("file list, first listing:", first, plain);
    std::printf("  %d rows; memory of the listed folder %.1f MB, process %.1f MB before and %.1f MB "
                "after (%.2f of before)\n",
                list.count(), listed - before, before, listed, listed / before);
    const double again = bestOf(5, [&] {
        list.refresh();
        list.grab();
    });
    printFigure("file list, reading again:", again, plain);
    const double pattern = bestOf(5, [&] {
        list.setPattern(QStringLiteral("*.tga"));
        list.grab();
        list.setPattern(QStringLiteral("*.*"));
        list.grab();
    });
    printFigure("file list, two pattern changes:", pattern, plain);

    const WildcardPattern all(QStringLiteral("*.*"));
    printFigure("read and sort, every file:", bestOf(5, [&] { listFolderFiles(dir.path(), all); }), plain);
    const WildcardPattern some(QStringLiteral("*.png"));
    printFigure("read and sort, \"*.png\":", bestOf(5, [&] { listFolderFiles(dir.path(), some); }), plain);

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
    printFigure("one key typed, handled and drawn:", key, plain, "  target < 30 ms");
    return 0;
}
