#include <QDeadlineTimer>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include <unistd.h>

#include "engine/converterprocess.h"
#include "support/environment.h"

class tst_ConverterProcess : public QObject {
    Q_OBJECT

private slots:
    void stoppedConverterNeverTurnsLate();
};

// A converter deaf to SIGTERM outlives the wait while it is being stopped: it ends as
// stopped (killed after the grace), never as left running after the wait.
void tst_ConverterProcess::stoppedConverterNeverTurnsLate()
{
    QTemporaryDir dir;
    ScopedEnvironment environment;
    environment.putFirstOnPath(QStringLiteral(FAKECONVERT_DIR));
    environment.set("FAKECONVERT_HANG", "slow");
    environment.set("FAKECONVERT_IGNORE_TERM", "1");
    const QString output = dir.filePath(QStringLiteral("slow.PNG"));
    ConverterProcess process;
    QSignalSpy timedOut(&process, &ConverterProcess::timedOut);
    QSignalSpy finished(&process, &ConverterProcess::finished);
    process.start({QStringLiteral("convert"), dir.filePath(QStringLiteral("slow.tga")),
                   QStringLiteral("PNG:") + output},
                  nullptr, 50);
    // The output is written once SIGTERM is ignored. No event is handled until terminate(),
    // so the wait cannot run out before it, however long the converter takes to get there.
    const QDeadlineTimer deadline(60000);
    while (!QFileInfo::exists(output) && !deadline.hasExpired())
        ::usleep(1000);
    QVERIFY(QFileInfo::exists(output));
    process.terminate(500);
    QVERIFY(finished.wait(30000));
    QCOMPARE(timedOut.size(), 0);
    const auto outcome = finished.first().first().value<ProcessOutcome>();
    QCOMPARE(outcome.signal, SIGKILL);
}

QTEST_GUILESS_MAIN(tst_ConverterProcess)
#include "tst_converterprocess.moc"
