#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>

#include <unistd.h>

#include "engine/converterprocess.h"
#include "support/environment.h"
#include "support/processes.h"

class tst_ConverterProcess : public QObject {
    Q_OBJECT

private slots:
    void stoppedConverterNeverTurnsLate();
    void stopEndsWhatTheConverterStarted_data();
    void stopEndsWhatTheConverterStarted();
};

void tst_ConverterProcess::stopEndsWhatTheConverterStarted_data()
{
    QTest::addColumn<bool>("deaf");      // the converter ignores SIGTERM: killed after the grace
    QTest::addColumn<bool>("destroyed"); // its owner goes instead of stopping it
    QTest::newRow("Stop") << false << false;
    QTest::newRow("Stop, SIGTERM ignored") << true << false;
    QTest::newRow("owner goes") << false << true;
}

// The stand-in starts a sleeping child, as ImageMagick starts a delegate, then waits at a
// gate that never opens: however the converter ends, its child ends with it.
void tst_ConverterProcess::stopEndsWhatTheConverterStarted()
{
    QFETCH(bool, deaf);
    QFETCH(bool, destroyed);
    QTemporaryDir dir;
    ScopedEnvironment environment;
    environment.putFirstOnPath(QStringLiteral(FAKECONVERT_DIR));
    const QString children = dir.filePath(QStringLiteral("children"));
    environment.set("FAKECONVERT_CHILD", QFile::encodeName(children));
    environment.set("FAKECONVERT_WAIT_FOR", QFile::encodeName(dir.filePath(QStringLiteral("never"))));
    if (deaf)
        environment.set("FAKECONVERT_IGNORE_TERM", "1");
    auto process = std::make_unique<ConverterProcess>();
    QSignalSpy finished(process.get(), &ConverterProcess::finished);
    process->start({QStringLiteral("convert"), dir.filePath(QStringLiteral("a.tga")),
                    QStringLiteral("PNG:") + dir.filePath(QStringLiteral("a.PNG"))},
                   nullptr, 60000);
    const auto startedChild = [&children] {
        QFile list(children);
        const QByteArray text = list.open(QIODevice::ReadOnly) ? list.readAll() : QByteArray();
        return text.endsWith('\n') ? text.trimmed().split(' ').last().toLongLong() : 0;
    };
    QTRY_VERIFY(startedChild() > 0);
    const qint64 child = startedChild();
    QVERIFY(!processGone(child));
    if (destroyed) {
        process.reset();
    } else {
        process->terminate(200);
        QVERIFY(finished.wait(30000));
    }
    QTRY_VERIFY(processGone(child));
}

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
