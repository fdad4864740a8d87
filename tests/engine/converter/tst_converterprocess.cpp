#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

#include "engine/commands/commandline.h"
#include "engine/converter/childoutput.h"
#include "engine/converter/converterprocess.h"
#include "support/convertergate.h"
#include "support/environment.h"
#include "support/processes.h"

namespace {

using End = ProcessOutcome::End;

QStringList plainArguments()
{
    return {QStringLiteral("convert"), QStringLiteral("in.tga"), QStringLiteral("PNG:")};
}

// Starts the converter and returns how it ended; why it did not start, when it did not.
ProcessOutcome runToEnd(ConverterProcess &process, const QStringList &arguments,
                        const ChildEnvironment *environment = nullptr)
{
    QSignalSpy finished(&process, &ConverterProcess::finished);
    if (!process.start(arguments, environment, WaitTimeoutMs))
        return process.outcome();
    if (!finished.wait(120000) || finished.size() != 1)
        qFatal("the converter did not end, or ended twice");
    return process.outcome();
}

ProcessOutcome runToEnd(const QStringList &arguments, const ChildEnvironment *environment = nullptr)
{
    ConverterProcess process;
    return runToEnd(process, arguments, environment);
}

} // namespace

class tst_ConverterProcess : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void outcome_data();
    void outcome();
    void messagesAreEachConvertersOwn();
    void floodOfMessagesIsCaughtBounded();
    void failureToStartIsAnOutcome_data();
    void failureToStartIsAnOutcome();
    void lateConverterIsWatchedToItsEnd();
    void childStartsClean();
    void standardOutputAndFolderWhenAsked();
    void environmentReachesTheConverter();
    void argumentsReachTheConverterUnchanged_data();
    void argumentsReachTheConverterUnchanged();
    void stoppedConverterNeverTurnsLate();
    void stopEndsWhatTheConverterStarted_data();
    void stopEndsWhatTheConverterStarted();
    void shippedTimeOut();

private:
    std::unique_ptr<ScopedEnvironment> m_environment;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_ConverterProcess::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_environment = std::make_unique<ScopedEnvironment>();
    m_environment->putFirstOnPath(QStringLiteral(FAKECONVERT_DIR));
    m_environment->set("FAKECONVERT_WRITE", "0");
}

void tst_ConverterProcess::cleanup()
{
    m_environment.reset();
    // Every converter was reaped: none is left a zombie.
    QTRY_COMPARE(childrenOfThisProcess(), QList<qint64>());
}

void tst_ConverterProcess::outcome_data()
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

void tst_ConverterProcess::outcome()
{
    QFETCH(QByteArray, variable);
    QFETCH(QByteArray, value);
    QFETCH(int, end);
    QFETCH(int, number);
    QFETCH(QString, described);

    m_environment->set(variable.constData(), value);
    m_environment->set("FAKECONVERT_STDERR", "first line\nsecond line\n");
    const ProcessOutcome outcome = runToEnd(plainArguments());
    QCOMPARE(int(outcome.end), end);
    QCOMPARE(outcome.end == End::Exited ? outcome.exitStatus : outcome.signal, number);
    QCOMPARE(outcome.standardError, QByteArray("first line\nsecond line\n"));
    QCOMPARE(outcome.standardErrorLines, 2);
    QCOMPARE(outcome.standardOutput, QByteArray()); // not asked for
    QCOMPARE(outcome.describe(), described);
}

void tst_ConverterProcess::messagesAreEachConvertersOwn()
{
    // One after the other, a long message then a short one: nothing of the first is left,
    // also when the same object starts the next.
    ConverterProcess process;
    m_environment->set("FAKECONVERT_STDERR", "a rather long message from the first converter\n");
    QCOMPARE(runToEnd(process, plainArguments()).standardError,
             QByteArray("a rather long message from the first converter\n"));
    m_environment->set("FAKECONVERT_STDERR", "short");
    QCOMPARE(runToEnd(process, plainArguments()).standardError, QByteArray("short"));
    m_environment->unset("FAKECONVERT_STDERR");
    QCOMPARE(runToEnd(plainArguments()).standardError, QByteArray());
}

// 200 MB of warnings: the first bytes are kept, every line is counted as it comes, and
// nothing holds the rest (standard error is a pipe, not a file: see childStartsClean).
void tst_ConverterProcess::floodOfMessagesIsCaughtBounded()
{
    const long bytes = 200L << 20;
    m_environment->set("FAKECONVERT_STDERR_BYTES", QByteArray::number(qint64(bytes)));
    qint64 lines = 0;
    for (long written = 0; written < bytes; ++lines)
        written += QByteArray("convert: warning number ").size() + QByteArray::number(qint64(lines)).size()
                   + QByteArray(" of many\n").size();
    const ProcessOutcome outcome = runToEnd(plainArguments());
    QCOMPARE(int(outcome.end), int(End::Exited));
    QCOMPARE(outcome.standardError.size(), childoutput::KeptErrorBytes);
    QVERIFY(
        outcome.standardError.startsWith("convert: warning number 0 of many\nconvert: warning number 1 "));
    QCOMPARE(outcome.standardErrorLines, lines);
}

void tst_ConverterProcess::failureToStartIsAnOutcome_data()
{
    QTest::addColumn<QString>("program"); // put on an empty PATH, unless it is empty
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("why");
    QTest::newRow("not on PATH") << QString() << QByteArray() << plainArguments()
                                 << QStringLiteral("Cannot start convert: No such file or directory");
    QTest::newRow("not a program") << QStringLiteral("convert")
                                   << QByteArray("\x7f"
                                                 "ELF garbage")
                                   << plainArguments()
                                   << QStringLiteral("Cannot start convert: Exec format error");
    QTest::newRow("no arguments") << QString() << QByteArray() << QStringList()
                                  << QStringLiteral("No program to start");
}

// No exception and no signal: start() says false, and the outcome says why in words.
void tst_ConverterProcess::failureToStartIsAnOutcome()
{
    QFETCH(QString, program);
    QFETCH(QByteArray, content);
    QFETCH(QStringList, arguments);
    QFETCH(QString, why);
    QTemporaryDir bin;
    if (!program.isEmpty()) {
        QFile file(bin.filePath(program));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
        QVERIFY(file.setPermissions(file.permissions() | QFileDevice::ExeOwner));
    }
    m_environment->putFirstOnPath(bin.path(), false);
    ConverterProcess process;
    QSignalSpy finished(&process, &ConverterProcess::finished);
    QVERIFY(!process.start(arguments, nullptr, WaitTimeoutMs));
    QVERIFY(!process.isRunning());
    QCOMPARE(int(process.outcome().end), int(End::NotStarted));
    QCOMPARE(process.outcome().describe(), why);
    QTest::qWait(0);
    QCOMPARE(finished.size(), 0);
}

// Past its wait a converter is reported once and never killed; its end comes later, whole.
void tst_ConverterProcess::lateConverterIsWatchedToItsEnd()
{
    ConverterGate gate(*m_environment, m_dir->filePath(QStringLiteral("gate")));
    m_environment->set("FAKECONVERT_STDERR", "late words");
    m_environment->set("FAKECONVERT_EXIT", "2");
    ConverterProcess process;
    QSignalSpy timedOut(&process, &ConverterProcess::timedOut);
    QSignalSpy finished(&process, &ConverterProcess::finished);
    QVERIFY(process.start(plainArguments(), nullptr, 50));
    QVERIFY(timedOut.wait(30000));
    QVERIFY(process.isRunning());
    QVERIFY(finished.isEmpty());

    QVERIFY(gate.open());
    QVERIFY(finished.wait(30000));
    QCOMPARE(timedOut.size(), 1);
    QCOMPARE(int(process.outcome().end), int(End::Exited));
    QCOMPARE(process.outcome().exitStatus, 2);
    QCOMPARE(process.outcome().standardError, QByteArray("late words"));
    QVERIFY(!process.wasTerminated());
}

void tst_ConverterProcess::childStartsClean()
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

    ConverterProcess process;
    const bool started = process.start(plainArguments(), nullptr, WaitTimeoutMs);

    pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
    std::signal(SIGUSR2, previousDisposition);
    ::close(leaked);
    QVERIFY(started);
    QSignalSpy finished(&process, &ConverterProcess::finished);
    QVERIFY(finished.wait(60000));
    QCOMPARE(int(process.outcome().end), int(End::Exited));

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

// Where a list is asked for, standard output is kept, up to the bytes asked for; the child
// starts in the folder it is given. Standard error stays apart.
void tst_ConverterProcess::standardOutputAndFolderWhenAsked()
{
    const QString folder = m_dir->filePath(QStringLiteral("a folder"));
    QVERIFY(QDir().mkdir(folder));
    ConverterProcess process;
    process.setFolder(folder);
    process.setKeptOutputBytes(1000);
    const ProcessOutcome outcome =
        runToEnd(process, {QStringLiteral("sh"), QStringLiteral("-c"),
                           QStringLiteral("pwd; echo words >&2; head -c 3000000 /dev/zero | tr '\\0' x")});
    QVERIFY(outcome.exitedWithZero());
    QCOMPARE(outcome.standardOutput.size(), 1000);
    QCOMPARE(outcome.standardOutput.left(folder.size() + 2), QFile::encodeName(folder) + "\nx");
    QCOMPARE(outcome.standardError, QByteArray("words\n"));
}

// The user's own setting wins over an addition, never over what must be set.
void tst_ConverterProcess::environmentReachesTheConverter()
{
    m_environment->set("PICTOMILL_TEST_KEPT", "the user's");
    m_environment->set("PICTOMILL_TEST_FORCED", "the user's");
    ChildEnvironment environment;
    environment.setUnlessSet("PICTOMILL_TEST_KEPT", "added");
    environment.setUnlessSet("PICTOMILL_TEST_NEW", "added");
    environment.set("PICTOMILL_TEST_FORCED", "set");
    ConverterProcess process;
    process.setKeptOutputBytes(1000);
    const ProcessOutcome outcome = runToEnd(
        process,
        {QStringLiteral("sh"), QStringLiteral("-c"),
         QStringLiteral(
             R"(printf '%s|%s|%s|' "$PICTOMILL_TEST_KEPT" "$PICTOMILL_TEST_NEW" "$PICTOMILL_TEST_FORCED";)"
             R"( env | grep -c '^PICTOMILL_TEST_FORCED=')")},
        &environment);
    QCOMPARE(outcome.standardOutput, QByteArray("the user's|added|set|1\n"));
}

void tst_ConverterProcess::argumentsReachTheConverterUnchanged_data()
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

void tst_ConverterProcess::argumentsReachTheConverterUnchanged()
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
    QCOMPARE(int(runToEnd(command.arguments).end), int(End::Exited));
    QCOMPARE(readArgumentLog(log), QList<QStringList>{command.arguments});
}

// A converter deaf to SIGTERM outlives the wait while it is being stopped: it ends as
// stopped (killed after the grace), never as left running after the wait.
void tst_ConverterProcess::stoppedConverterNeverTurnsLate()
{
    m_environment->unset("FAKECONVERT_WRITE");
    m_environment->set("FAKECONVERT_HANG", "slow");
    m_environment->set("FAKECONVERT_IGNORE_TERM", "1");
    const QString output = m_dir->filePath(QStringLiteral("slow.PNG"));
    ConverterProcess process;
    QSignalSpy timedOut(&process, &ConverterProcess::timedOut);
    QSignalSpy finished(&process, &ConverterProcess::finished);
    QVERIFY(process.start({QStringLiteral("convert"), m_dir->filePath(QStringLiteral("slow.tga")),
                           QStringLiteral("PNG:") + output},
                          nullptr, 50));
    // The output is written once SIGTERM is ignored. No event is handled until terminate(),
    // so the wait cannot run out before it, however long the converter takes to get there.
    const QDeadlineTimer deadline(60000);
    while (!QFileInfo::exists(output) && !deadline.hasExpired())
        ::usleep(1000);
    QVERIFY(QFileInfo::exists(output));
    process.terminate(500);
    QVERIFY(finished.wait(30000));
    QCOMPARE(timedOut.size(), 0);
    QVERIFY(process.wasTerminated());
    QCOMPARE(process.outcome().signal, SIGKILL);
}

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
    const QString children = m_dir->filePath(QStringLiteral("children"));
    m_environment->set("FAKECONVERT_CHILD", QFile::encodeName(children));
    m_environment->set("FAKECONVERT_WAIT_FOR", QFile::encodeName(m_dir->filePath(QStringLiteral("never"))));
    if (deaf)
        m_environment->set("FAKECONVERT_IGNORE_TERM", "1");
    auto process = std::make_unique<ConverterProcess>();
    QSignalSpy finished(process.get(), &ConverterProcess::finished);
    QVERIFY(process->start({QStringLiteral("convert"), m_dir->filePath(QStringLiteral("a.tga")),
                            QStringLiteral("PNG:") + m_dir->filePath(QStringLiteral("a.PNG"))},
                           nullptr, 60000));
    QTRY_COMPARE(startedChildren(children).size(), 1);
    const qint64 child = startedChildren(children).first().child;
    QVERIFY(!processGone(child));
    if (destroyed) {
        process.reset();
    } else {
        process->terminate(200);
        QVERIFY(finished.wait(30000));
        QCOMPARE(int(process->outcome().end), int(End::Signalled));
    }
    QTRY_VERIFY(processGone(child));
}

void tst_ConverterProcess::shippedTimeOut()
{
    QCOMPARE(WaitTimeoutMs, 65535);
}

QTEST_GUILESS_MAIN(tst_ConverterProcess)
#include "tst_converterprocess.moc"
