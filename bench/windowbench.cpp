// The real window in a big folder against the same window in a folder of ten files, all in
// one process: start-up to the first paint of the file list, one key typed into the wildcard
// box until the list has repainted, the click on "Process" to the first launch with every
// file selected, and the memory of the process with the folder listed. The window is loaded
// offscreen by a recording host; a converter that does nothing is first on PATH, and each
// round of "Process" stops after the first file (the host fails its first progress call).
//   bench_window [FILE_COUNT]   (100000 when not given)
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "app/startup.h"
#include "bench/benchfolder.h"
#include "benchtiming.h"
#include "host/host.h"
#include "support/formcontrols.h"
#include "support/paintcounter.h"
#include "support/recordinghost.h"
#include "ui/controls/zqbutton3.h"
#include "ui/mainwindow/filelistbox.h"
#include "ui/mainwindow/form1.h"
#include "ui/run/runcontroller.h"

namespace {

constexpr int SmallFolderFiles = 10;
constexpr int Rounds = 7;

RecordingHost *theHost = nullptr;

// Presses OK in every message box that opens: the run's error path ends each round.
void answerMessages()
{
    auto *poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, [] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            box->button(QMessageBox::Ok)->click();
    });
    poll->start(1);
}

double msSince(const QElapsedTimer &clock)
{
    return elapsedMs(clock);
}

// Counts the paints of one widget.
// Handles events until the widget has painted once more than it had.
void waitForPaint(const PaintCounter &counter, int before)
{
    while (counter.paints == before)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// From Main() to the first paint of the file list, started in the folder (median of a few).
double startUp(const QString &folder)
{
    QDir::setCurrent(folder);
    QElapsedTimer clock;
    clock.start();
    Main();
    PaintCounter painted(ui(Form1::instance()).file1->viewport());
    waitForPaint(painted, 0);
    return msSince(clock);
}

void shutDown()
{
    Form1::unload();
    releaseHostApp();
}

// Two keys that keep most of the rows: "*" after "*.*" and Backspace after it; each is
// handled (key press and edit handlers) and then painted.
double oneKey(Form1 &form, bool add)
{
    const Form1Parts controls = ui(form);
    PaintCounter painted(controls.file1->viewport());
    QElapsedTimer clock;
    clock.start();
    if (add)
        QTest::keyClick(controls.Pattern1, Qt::Key_Asterisk, Qt::NoModifier);
    else
        QTest::keyClick(controls.Pattern1, Qt::Key_Backspace);
    waitForPaint(painted, 0);
    return msSince(clock);
}

double keyTyped(Form1 &form)
{
    const Form1Parts controls = ui(form);
    controls.Pattern1->setFocus();
    controls.Pattern1->lineEdit()->end(false);
    std::vector<double> times;
    for (int i = 0; i < Rounds * 2; ++i)
        times.push_back(oneKey(form, i % 2 == 0));
    return median(times);
}

// From the click on "Process" to the first command line, logged right before the launch.
double processToFirstLaunch(Form1 &form, const QString &out)
{
    const Form1Parts controls = ui(form);
    controls.file1->selectAll();
    controls.Check1->setChecked(true);
    controls.Text2->setText(out);
    controls.List1->item(14)->setCheckState(Qt::Checked); // "-flip", no prompt
    controls.List2->setCurrentRow(43);                    // "PNG"
    std::vector<double> times;
    for (int i = 0; i < Rounds; ++i) {
        QElapsedTimer clock;
        double toFirstLine = 0;
        theHost->clear();
        theHost->throwOn(QStringLiteral("Crv_status"), 1);
        theHost->onCall = [&](const HostCall &call) {
            if (call.name == QStringLiteral("crv_printerror") && toFirstLine == 0)
                toFirstLine = msSince(clock);
        };
        clock.start();
        QTest::mouseClick(controls.zq_button1, Qt::LeftButton);
        while (controls.runController->isRunning()) // the run goes on in the event loop
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        theHost->onCall = nullptr;
        times.push_back(toFirstLine);
        controls.file1->selectAll(); // the run's end reads the folder again, which clears the selection
    }
    return median(times);
}

// What the run reads from the window before it starts: the file list's names and selection.
double readingInputs(const Form1 &form)
{
    std::vector<double> times;
    for (int i = 0; i < Rounds; ++i) {
        QElapsedTimer clock;
        clock.start();
        const RunInputs inputs = readRunInputs(form);
        times.push_back(msSince(clock));
    }
    return median(times);
}

struct Figures {
    double startUp = 0, key = 0, process = 0, inputs = 0, memory = 0;
};

constexpr int StartUps = 3;

// The memory is read after the first start in the folder: each later start leaves the heap
// a little more scattered, which a real process never sees.
Figures measure(const QString &folder, const QString &out)
{
    Figures figures;
    std::vector<double> starts{startUp(folder)};
    figures.key = keyTyped(Form1::instance());
    figures.memory = residentMegabytes();
    for (int i = 1; i < StartUps; ++i) {
        shutDown();
        starts.push_back(startUp(folder));
    }
    figures.startUp = median(starts);
    Form1 &form = Form1::instance();
    figures.process = processToFirstLaunch(form, out);
    figures.inputs = readingInputs(form);
    shutDown();
    return figures;
}

void print(const char *what, double big, double small, const char *unit, const char *target)
{
    std::printf("  %-38s %8.1f %s  (ten files: %6.1f, ratio %5.1f)  target %s\n", what, big, unit, small,
                small > 0 ? big / small : 0.0, target);
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("PATH", QByteArrayLiteral(NULLCONVERT_DIR) + ':' + qgetenv("PATH"));
    QApplication app(argc, argv);
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;

    QTemporaryDir root;
    const QString big = root.filePath(QStringLiteral("big"));
    const QString small = root.filePath(QStringLiteral("small"));
    const QString out = root.filePath(QStringLiteral("out"));
    makeFiles(big, count);
    makeFiles(small, SmallFolderFiles);
    QDir().mkpath(out);
    // A folder that the user opens was not written to a moment ago; one that was is read
    // afresh every time, since a change in the same tick of its clock would not show.
    QThread::msleep(2500);

    registerHostClass(QStringLiteral("Corvane.Corvane_Class"), [] {
        auto host = std::make_unique<RecordingHost>();
        host->onSendFormObject = [](QWidget *form, qint16 &) { form->show(); };
        theHost = host.get();
        return host;
    });
    answerMessages();

    measure(small, out); // the first start loads fonts and styles: not counted
    const Figures reference = measure(small, out);
    const Figures figures = measure(big, out);

    std::printf("the window in a folder of %d files, against a folder of %d (start-up: median of %d starts; "
                "the rest: median of %d rounds)\n",
                count, SmallFolderFiles, StartUps, Rounds);
    print("start-up to the first paint:", figures.startUp, reference.startUp, "ms", "< 250 ms");
    print("one key typed, handled and repainted:", figures.key, reference.key, "ms", "< 30 ms");
    print("Process to the first launch, all sel.:", figures.process, reference.process, "ms", "< 30 ms");
    print("  of which reading the window's inputs:", figures.inputs, reference.inputs, "ms",
          "(part of the above)");
    print("memory with the folder listed:", figures.memory, reference.memory, "MB", "<= 48 MB");
    return 0;
}
