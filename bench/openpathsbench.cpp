// Paths handed over to the window (command line, Open with, a drop) against listing their
// folder in the same window: opening 20,000 and 100,000 paths of one folder until every one
// is selected, each against the list reading that folder, then until every selected file has
// been looked at in the background, with the longest stretch in which the window's event loop
// handled nothing from the start to the end of that look. The bar: a ratio of at most 1.0 until
// selected, a gap of at most 50 ms.
//   bench_openpaths [FILE_COUNT]   (100000 when not given; a fifth of it is measured too)
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QItemSelectionModel>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <vector>

#include "app/startup.h"
#include "bench/benchfolder.h"
#include "benchtiming.h"
#include "host/host.h"
#include "support/formcontrols.h"
#include "support/recordinghost.h"
#include "ui/mainwindow/filelistbox.h"
#include "ui/mainwindow/form1.h"

namespace {

constexpr int Rounds = 9;
// Every path selected within the time the list takes to read their folder.
constexpr double RatioBar = 1.0;
constexpr double GapBarMs = 50;

QStringList pathsIn(const QString &folder)
{
    QStringList paths;
    for (const std::string &name : plainSortedNames(folder))
        paths << folder + u'/' + QString::fromStdString(name);
    return paths;
}

// The list reading the folder anew, as pointing the window at it does.
double listing(Form1 &form, const QString &folder)
{
    const Form1Parts controls = ui(form);
    controls.file1->setPath(QDir::rootPath());
    QElapsedTimer clock;
    clock.start();
    controls.file1->setPath(folder);
    return elapsedMs(clock);
}

struct Opening {
    double ms = 0, checkedMs = 0, longestGap = 0;
};

// Counted by ranges: selectedRows() makes an index of each, which takes longer than the window
// would wait.
qsizetype selectedRows(const FileListBox *list)
{
    qsizetype rows = 0;
    for (const QItemSelectionRange &range : list->selectionModel()->selection())
        rows += range.height();
    return rows;
}

void waitForTheCheck(Form1 &form)
{
    if (!form.checkingHandedOver())
        return;
    QEventLoop loop;
    QObject::connect(&form, &Form1::handedOverChecked, &loop, &QEventLoop::quit);
    loop.exec();
}

// openPaths() with a timer ticking every millisecond: the longest time between two ticks
// (or the start or the end of the check) is the longest the window could not have repainted.
Opening opening(Form1 &form, const QStringList &paths)
{
    const Form1Parts controls = ui(form);
    controls.file1->setPath(QDir::rootPath());
    QElapsedTimer clock, sinceTick;
    double longest = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longest = std::max(longest, elapsedMs(sinceTick));
        sinceTick.restart();
    });
    tick.start(1);
    clock.start();
    sinceTick.start();
    form.openPaths(paths);
    const double selected = elapsedMs(clock);
    if (selectedRows(controls.file1) != paths.size())
        std::printf("  not every path was selected\n");
    waitForTheCheck(form);
    longest = std::max(longest, elapsedMs(sinceTick));
    const Opening opened{selected, elapsedMs(clock), longest};
    if (selectedRows(controls.file1) != paths.size())
        std::printf("  a path was deselected\n");
    return opened;
}

// Rounds of the two in turn, so that a change in the machine's load moves both alike.
void measure(Form1 &form, int count)
{
    QTemporaryDir dir;
    makeFiles(dir.path(), count);
    // A folder changed a moment ago is read anew every time; one handed over has mostly been
    // left alone for longer.
    QThread::msleep(2500);
    const QStringList paths = pathsIn(dir.path());
    std::vector<double> listed, opened, checked, gaps;
    for (int i = 0; i < Rounds; ++i) {
        listed.push_back(listing(form, dir.path()));
        const Opening round = opening(form, paths);
        opened.push_back(round.ms);
        checked.push_back(round.checkedMs);
        gaps.push_back(round.longestGap);
    }
    const double ratio = median(opened) / median(listed);
    const double gap = median(gaps);
    std::printf(
        "%7d paths: opened and selected %7.1f ms, listing their folder %7.1f ms, ratio %4.2f (%s %.2f);"
        " all looked at %7.1f ms (%4.2f); longest gap %5.1f ms (%s %.0f)\n",
        count, median(opened), median(listed), ratio, ratio <= RatioBar ? "within" : "over", RatioBar,
        median(checked), median(checked) / median(listed), gap, gap <= GapBarMs ? "within" : "over",
        GapBarMs);
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    registerHostClass(QStringLiteral("Corvane.Corvane_Class"), [] {
        auto host = std::make_unique<RecordingHost>();
        host->onSendFormObject = [](QWidget *form, qint16 &) { form->show(); };
        return host;
    });
    Main();
    Form1 &form = Form1::instance();
    ui(form).Pattern1->setCurrentText(QStringLiteral("*.*"));
    std::printf("medians of %d rounds, opening and listing in turn; %d cores, load %s\n", Rounds,
                QThread::idealThreadCount(), loadAverage().constData());
    measure(form, count / 5);
    measure(form, count);
    Form1::unload();
    releaseHostApp();
    return 0;
}
