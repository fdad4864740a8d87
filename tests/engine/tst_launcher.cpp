#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>

#include <fcntl.h>
#include <unistd.h>

#include "engine/commandline.h"
#include "engine/errorcapture.h"
#include "engine/launcher.h"
#include "support/convertergate.h"
#include "support/environment.h"

namespace {

using End = ProcessOutcome::End;

QString fakeFolder()
{
    return QStringLiteral(FAKECONVERT_DIR);
}

QStringList plainArguments()
{
    return {QStringLiteral("convert"), QStringLiteral("in.tga"), QStringLiteral("PNG:")};
}

bool processExists(qint32 pid)
{
    return QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid));
}

char processState(qint32 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    return close > 0 && close + 2 < text.size() ? text.at(close + 2) : 0;
}

} // namespace

class tst_Launcher : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void outcome_data();
    void outcome();
    void messagesAreEachConvertersOwn();
    void floodOfMessagesIsCaughtBounded();
    void endsAfterTwoSeconds();
    void endedBeforeTheWait();
    void leftRunningIsReapedFromTheEventLoop();
    void leftRunningIsReapedAtTheNextLaunch();
    void waitsInSlices();
    void missingConverterThrows();
    void unknownProcessReturnsAtOnce();
    void childStartsClean();
    void argumentsReachTheConverterUnchanged_data();
    void argumentsReachTheConverterUnchanged();
    void shippedTimeOut();

private:
    std::unique_ptr<ScopedEnvironment> m_environment;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_Launcher::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_environment = std::make_unique<ScopedEnvironment>();
    m_environment->putFirstOnPath(fakeFolder());
    m_environment->set("FAKECONVERT_WRITE", "0");
}

void tst_Launcher::cleanup()
{
    m_environment.reset();
    QTRY_COMPARE(convertersLeftRunning(), 0);
}

void tst_Launcher::outcome_data()
{
    QTest::addColumn<QByteArray>("variable");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("end");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("described");

    QTest::newRow("exit 0") << QByteArray("FAKECONVERT_EXIT") << QByteArray("0") << int(End::Exited) << 0
                            << QStringLiteral("exited with status 0");
    QTest::newRow("exit 3") << QByteArray("FAKECONVERT_EXIT") << QByteArray("3") << int(End::Exited) << 3
                            << QStringLiteral("exited with status 3");
    QTest::newRow("killed") << QByteArray("FAKECONVERT_SIGNAL") << QByteArray::number(SIGKILL)
                            << int(End::Signalled) << int(SIGKILL)
                            << QStringLiteral("was killed by signal 9 (Killed)");
    QTest::newRow("segfault") << QByteArray("FAKECONVERT_SIGNAL") << QByteArray::number(SIGSEGV)
                              << int(End::Signalled) << int(SIGSEGV)
                              << QStringLiteral("was killed by signal 11 (Segmentation fault)");
}

void tst_Launcher::outcome()
{
    QFETCH(QByteArray, variable);
    QFETCH(QByteArray, value);
    QFETCH(int, end);
    QFETCH(int, number);
    QFETCH(QString, described);

    m_environment->set(variable.constData(), value);
    m_environment->set("FAKECONVERT_STDERR", "first line\nsecond line\n");
    const ProcessOutcome outcome = WaitForProcess(launchConverter(plainArguments()));
    QCOMPARE(int(outcome.end), end);
    QCOMPARE(outcome.end == End::Exited ? outcome.exitStatus : outcome.signal, number);
    QCOMPARE(outcome.standardError, QByteArray("first line\nsecond line\n"));
    QCOMPARE(outcome.describe(), described);
}

void tst_Launcher::messagesAreEachConvertersOwn()
{
    // One after the other, a long message then a short one: nothing of the first is left.
    m_environment->set("FAKECONVERT_STDERR", "a rather long message from the first converter\n");
    QCOMPARE(WaitForProcess(launchConverter(plainArguments())).standardError,
             QByteArray("a rather long message from the first converter\n"));
    m_environment->set("FAKECONVERT_STDERR", "short");
    QCOMPARE(WaitForProcess(launchConverter(plainArguments())).standardError, QByteArray("short"));
    m_environment->unset("FAKECONVERT_STDERR");
    QCOMPARE(WaitForProcess(launchConverter(plainArguments())).standardError, QByteArray());
}

// 200 MB of warnings: the first KeptBytes are kept, every line is counted as it comes, and
// nothing holds the rest (standard error is a pipe, not a file: see childStartsClean).
void tst_Launcher::floodOfMessagesIsCaughtBounded()
{
    const long bytes = 200L << 20;
    m_environment->set("FAKECONVERT_STDERR_BYTES", QByteArray::number(qint64(bytes)));
    qint64 lines = 0;
    for (long written = 0; written < bytes; ++lines)
        written += QByteArray("convert: warning number ").size() + QByteArray::number(qint64(lines)).size()
                   + QByteArray(" of many\n").size();
    const ProcessOutcome outcome = WaitForProcess(launchConverter(plainArguments()));
    QCOMPARE(int(outcome.end), int(End::Exited));
    QCOMPARE(outcome.standardError.size(), errorcapture::KeptBytes);
    QVERIFY(
        outcome.standardError.startsWith("convert: warning number 0 of many\nconvert: warning number 1 "));
    QCOMPARE(outcome.standardErrorLines, lines);
}

void tst_Launcher::endsAfterTwoSeconds()
{
    m_environment->set("FAKECONVERT_SLEEP_MS", "2000");
    QElapsedTimer clock;
    clock.start();
    const ProcessOutcome outcome = WaitForProcess(launchConverter(plainArguments()));
    const qint64 elapsed = clock.elapsed();
    QCOMPARE(int(outcome.end), int(End::Exited));
    // Ends with the child, long before the wait's time limit, however busy the machine.
    QVERIFY2(elapsed >= 1990 && elapsed < 30000, qPrintable(QString::number(elapsed)));
}

void tst_Launcher::endedBeforeTheWait()
{
    m_environment->set("FAKECONVERT_EXIT", "4");
    const qint32 pid = launchConverter(plainArguments());
    QTRY_COMPARE(processState(pid), 'Z');
    QElapsedTimer clock;
    clock.start();
    const ProcessOutcome outcome = WaitForProcess(pid);
    QVERIFY(clock.elapsed() < 10000); // at once, not after the wait's time limit
    QCOMPARE(int(outcome.end), int(End::Exited));
    QCOMPARE(outcome.exitStatus, 4);
    QVERIFY(!processExists(pid));
}

void tst_Launcher::leftRunningIsReapedFromTheEventLoop()
{
    // The child ends only once the gate is made, after the wait has run out.
    ConverterGate gate(*m_environment, m_dir->filePath(QStringLiteral("gate")));
    m_environment->set("FAKECONVERT_STDERR", "late words");
    m_environment->set("FAKECONVERT_EXIT", "2");
    const qint32 pid = launchConverter(plainArguments());
    std::optional<ProcessOutcome> late;
    WaitOptions options;
    options.timeoutMs = 200;
    options.whenEndedLater = [&late](const ProcessOutcome &outcome) { late = outcome; };
    QElapsedTimer clock;
    clock.start();
    const ProcessOutcome outcome = WaitForProcess(pid, options);
    QVERIFY(clock.elapsed() >= 199);
    QCOMPARE(int(outcome.end), int(End::StillRunning)); // did not wait for the child
    QVERIFY(processExists(pid));                        // not killed
    QCOMPARE(convertersLeftRunning(), 1);

    QVERIFY(gate.open());
    QTRY_VERIFY(late.has_value());
    QCOMPARE(int(late->end), int(End::Exited));
    QCOMPARE(late->exitStatus, 2);
    QCOMPARE(late->standardError, QByteArray("late words"));
    QVERIFY(!processExists(pid)); // reaped: no zombie left
    QCOMPARE(convertersLeftRunning(), 0);
}

void tst_Launcher::leftRunningIsReapedAtTheNextLaunch()
{
    ConverterGate gate(*m_environment, m_dir->filePath(QStringLiteral("gate")));
    const qint32 pid = launchConverter(plainArguments());
    bool ended = false;
    WaitOptions options;
    options.timeoutMs = 50;
    options.whenEndedLater = [&ended](const ProcessOutcome &) { ended = true; };
    QCOMPARE(int(WaitForProcess(pid, options).end), int(End::StillRunning));
    QVERIFY(gate.open()); // the next launch goes through it too

    // No event processing: the child is a zombie until someone reaps it. A busy machine may
    // take a while to get it there.
    QDeadlineTimer patience(30000);
    while (processState(pid) != 'Z' && !patience.hasExpired())
        QThread::msleep(10);
    QCOMPARE(processState(pid), 'Z');
    const qint32 next = launchConverter(plainArguments());
    QVERIFY(ended);
    QVERIFY(!processExists(pid));
    QCOMPARE(int(WaitForProcess(next).end), int(End::Exited));
}

void tst_Launcher::waitsInSlices()
{
    m_environment->set("FAKECONVERT_SLEEP_MS", "400");
    int slices = 0;
    WaitOptions options;
    options.sliceMs = 20;
    options.betweenSlices = [&slices] { ++slices; };
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(int(WaitForProcess(launchConverter(plainArguments()), options).end), int(End::Exited));
    // No slice is longer than asked, and none returns early while the child runs; how many
    // there are follows from how long the (possibly busy) machine took.
    const qint64 mostSlices = clock.elapsed() / options.sliceMs + 2;
    QVERIFY2(slices >= 2 && slices <= mostSlices,
             qPrintable(QStringLiteral("%1 slices in %2 ms").arg(slices).arg(clock.elapsed())));
}

void tst_Launcher::missingConverterThrows()
{
    QTemporaryDir empty;
    m_environment->putFirstOnPath(empty.path(), false);
    QVERIFY_THROWS_EXCEPTION(LaunchError, launchConverter(plainArguments()));
}

void tst_Launcher::unknownProcessReturnsAtOnce()
{
    const qint32 pid = launchConverter(plainArguments());
    QCOMPARE(int(WaitForProcess(pid).end), int(End::Exited));
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(int(WaitForProcess(pid).end), int(End::NotFound)); // reaped and gone
    QVERIFY(clock.elapsed() < 10000);                           // at once, not after the wait's time limit
}

void tst_Launcher::childStartsClean()
{
    const QString reportPath = m_dir->filePath(QStringLiteral("report"));
    m_environment->set("FAKECONVERT_REPORT", QFile::encodeName(reportPath));
    // Things of this program that must not reach the converter.
    const int leaked = ::open("/dev/zero", O_RDONLY); // no close-on-exec
    QVERIFY(leaked >= 0);
    const auto previousDisposition = std::signal(SIGUSR2, SIG_IGN);
    sigset_t blocked, previousMask;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &blocked, &previousMask);

    const ProcessOutcome outcome = WaitForProcess(launchConverter(plainArguments()));

    pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
    std::signal(SIGUSR2, previousDisposition);
    ::close(leaked);
    QCOMPARE(int(outcome.end), int(End::Exited));

    QFile report(reportPath);
    QVERIFY(report.open(QIODevice::ReadOnly));
    QStringList descriptors;
    QString mask, ignored;
    const QByteArray text = report.readAll();
    // Its own group, so that Stop reaches what it starts; and it dies with this program.
    QVERIFY2(text.contains("leads its group: yes\n"), text.constData());
    QVERIFY2(text.contains("death signal: 9\n"), text.constData());
    for (const QByteArray &line : text.split('\n')) {
        const QString text = QString::fromLocal8Bit(line);
        if (text.startsWith(QStringLiteral("fd ")) && !text.contains(QStringLiteral(" /proc/")))
            descriptors += text;
        else if (text.startsWith(QStringLiteral("SigBlk:")))
            mask = text.section(u'\t', 1);
        else if (text.startsWith(QStringLiteral("SigIgn:")))
            ignored = text.section(u'\t', 1);
    }
    QCOMPARE(descriptors.size(), 3);
    QCOMPARE(descriptors.at(0), QStringLiteral("fd 0 /dev/null"));
    QCOMPARE(descriptors.at(1), QStringLiteral("fd 1 /dev/null"));
    QVERIFY2(descriptors.at(2).startsWith(QStringLiteral("fd 2 pipe:")), qPrintable(descriptors.at(2)));
    QCOMPARE(mask, QStringLiteral("0000000000000000"));
    // glibc sets its own two internal signals (32 and 33) to ignored in every spawned child
    // and installs their handlers when it needs them; no other signal may stay ignored.
    const quint64 internal = (quint64(1) << 31) | (quint64(1) << 32);
    bool parsed = false;
    QCOMPARE(ignored.toULongLong(&parsed, 16) & ~internal, quint64(0));
    QVERIFY(parsed);
}

void tst_Launcher::argumentsReachTheConverterUnchanged_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("answer");
    QTest::newRow("blanks and quotes") << QStringLiteral("my \"best\" 'shot'.tga") << QStringLiteral("a b");
    QTest::newRow("shell characters")
        << QStringLiteral("$HOME `id` ; | & > <.tga") << QStringLiteral("$(id)");
    QTest::newRow("newline") << QStringLiteral("two\nlines.tga") << QStringLiteral("x\ny");
    QTest::newRow("non-ASCII") << QStringLiteral("Grüße Ωmega 写真.tga") << QStringLiteral("é");
    QTest::newRow("leading dash") << QStringLiteral("-write x.tga") << QStringLiteral("10 -write x");
    QTest::newRow("backslashes") << QStringLiteral("a\\b\\\\c.tga") << QStringLiteral("\\");
}

void tst_Launcher::argumentsReachTheConverterUnchanged()
{
    QFETCH(QString, fileName);
    QFETCH(QString, answer);
    const QString log = m_dir->filePath(QStringLiteral("log"));
    m_environment->set("FAKECONVERT_LOG", QFile::encodeName(log));
    const QString folder = m_dir->filePath(QStringLiteral("in -x $y"));
    const CommandComposer composer(
        {folder,
         folder,
         QStringLiteral("PNG"),
         {{QStringLiteral("-comment ") + answer, {QStringLiteral("-comment"), answer}}}});
    const FileCommand command = composer.compose(fileName);
    QCOMPARE(int(WaitForProcess(launchConverter(command.arguments)).end), int(End::Exited));
    QCOMPARE(readArgumentLog(log), QList<QStringList>{command.arguments});
}

void tst_Launcher::shippedTimeOut()
{
    QCOMPARE(WaitTimeoutMs, 65535);
    QCOMPARE(WaitOptions().timeoutMs, 65535);
}

QTEST_GUILESS_MAIN(tst_Launcher)
#include "tst_launcher.moc"
