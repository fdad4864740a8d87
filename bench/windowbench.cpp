// The time from a click on "Process" to the run's first launch, through the real window: a
// folder of 10,000 files with 1,000 of them selected, the main window loaded offscreen by a
// recording host, and a converter that does nothing first on PATH. Each round stops after the
// first file (the host fails its first progress call), so only the start of the run counts.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "app/startup.h"
#include "host/host.h"
#include "support/recordinghost.h"
#include "ui/filelistbox.h"
#include "ui/form1.h"
#include "ui/zqbutton3.h"

namespace {

constexpr int Files = 10000;
constexpr int EveryNth = 10;
constexpr int Rounds = 7;

RecordingHost *theHost = nullptr;

void makeFiles(const QString &folder)
{
    for (int i = 0; i < Files; ++i) {
        const QByteArray name =
            QFile::encodeName(QStringLiteral("%1/image%2.tga").arg(folder).arg(i, 5, 10, QLatin1Char('0')));
        const int fd = ::open(name.constData(), O_CREAT | O_WRONLY, 0644);
        if (fd >= 0)
            ::close(fd);
    }
}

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

void prepareWindow(Form1 &form, const QString &in, const QString &out)
{
    form.Text1->setText(in);
    for (int row = 0; row < form.file1->count(); row += EveryNth)
        form.file1->setSelected(row, true);
    form.Check1->setChecked(true);
    form.Text2->setText(out);
    form.List1->item(14)->setCheckState(Qt::Checked); // "-flip", no prompt
    form.List2->setCurrentRow(41);                    // "PNG"
}

struct Round {
    double toFirstLine = 0;   // ms from the click to the first command line, logged right before the launch
    double toFirstStatus = 0; // ms from the click to the first progress figure, after launch and wait
};

Round oneRound(Form1 &form)
{
    QElapsedTimer clock;
    Round round;
    theHost->clear();
    theHost->throwOn(QStringLiteral("Crv_status"), 1);
    theHost->onCall = [&](const HostCall &call) {
        if (call.name == QStringLiteral("crv_printerror") && round.toFirstLine == 0)
            round.toFirstLine = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        if (call.name == QStringLiteral("Crv_status") && round.toFirstStatus == 0)
            round.toFirstStatus = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    };
    clock.start();
    QTest::mouseClick(form.zq_button1, Qt::LeftButton);
    while (form.isRunning()) // the run goes on in the event loop
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    theHost->onCall = nullptr;
    return round;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("PATH", QByteArrayLiteral(NULLCONVERT_DIR) + ':' + qgetenv("PATH"));
    QApplication app(argc, argv);

    QTemporaryDir root;
    const QString in = root.filePath(QStringLiteral("in"));
    const QString out = root.filePath(QStringLiteral("out"));
    QDir().mkpath(in);
    QDir().mkpath(out);
    makeFiles(in);

    registerHostClass(QStringLiteral("Corvane.Corvane_Class"), [] {
        auto host = std::make_unique<RecordingHost>();
        host->onSendFormObject = [](QWidget *form, qint16 &) { form->show(); };
        theHost = host.get();
        return host;
    });
    Main();
    Form1 &form = Form1::instance();
    prepareWindow(form, in, out);
    answerMessages();

    std::vector<double> lines, statuses;
    for (int i = 0; i < Rounds; ++i) {
        const Round round = oneRound(form);
        lines.push_back(round.toFirstLine);
        statuses.push_back(round.toFirstStatus);
    }
    std::printf("%d files, %d selected, through the window (median of %d rounds)\n", form.file1->count(),
                form.file1->count() / EveryNth, Rounds);
    std::printf("  click to the first command line (right before the launch): %7.2f ms (best %.2f)\n",
                median(lines), *std::min_element(lines.begin(), lines.end()));
    std::printf("  click to the first progress figure (after a no-op convert): %7.2f ms (best %.2f)\n",
                median(statuses), *std::min_element(statuses.begin(), statuses.end()));
    Form1::unload();
    releaseHostApp();
    return 0;
}
