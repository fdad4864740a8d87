// Paths handed over to the window (command line, Open with, a drop) against listing their
// folder in the same window: opening 20,000 and 100,000 paths of one folder until every one
// is selected, each against the list reading that folder, with the longest stretch in which
// the window's event loop handled nothing while the paths were opened.
//   bench_openpaths [FILE_COUNT]   (100000 when not given; a fifth of it is measured too)
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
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

constexpr int Rounds = 5;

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
    std::vector<double> times;
    for (int i = 0; i < Rounds; ++i) {
        controls.file1->setPath(QDir::rootPath());
        QElapsedTimer clock;
        clock.start();
        controls.file1->setPath(folder);
        times.push_back(elapsedMs(clock));
    }
    return median(times);
}

struct Opening {
    double ms = 0, longestGap = 0;
};

// openPaths() with a timer ticking every millisecond: the longest time between two ticks
// (or the start or the end) is the longest the window could not have repainted.
Opening opening(Form1 &form, const QStringList &paths)
{
    const Form1Parts controls = ui(form);
    std::vector<double> times, gaps;
    for (int i = 0; i < Rounds; ++i) {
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
        longest = std::max(longest, elapsedMs(sinceTick));
        times.push_back(elapsedMs(clock));
        gaps.push_back(longest);
        if (controls.file1->selectionModel()->selectedRows().size() != paths.size())
            std::printf("  not every path was selected\n");
    }
    return {median(times), median(gaps)};
}

void measure(Form1 &form, int count)
{
    QTemporaryDir dir;
    makeFiles(dir.path(), count);
    // A folder changed a moment ago is read anew every time; one handed over has mostly been
    // left alone for longer.
    QThread::msleep(2500);
    const QStringList paths = pathsIn(dir.path());
    const double listed = listing(form, dir.path());
    const Opening opened = opening(form, paths);
    std::printf("%7d paths: opened and selected %8.1f ms, listing their folder %8.1f ms, ratio %5.2f;"
                " longest gap %6.1f ms\n",
                count, opened.ms, listed, opened.ms / listed, opened.longestGap);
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
    measure(form, count / 5);
    measure(form, count);
    Form1::unload();
    releaseHostApp();
    return 0;
}
