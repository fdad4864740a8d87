#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>

#include "engine/converter/parallelism.h"
#include "support/convertergate.h"
#include "support/environment.h"
#include "support/processes.h"

class tst_Parallelism : public QObject {
    Q_OBJECT

private slots:
    void resourceList();
    void memAvailable();
    void convertersThatFit_data();
    void convertersThatFit();
    void plannedConvertersSayWhy_data();
    void plannedConvertersSayWhy();
    void limitsAreAskedInTheBackground();
    void limitsQueryEndsWithTheProgram();
};

void tst_Parallelism::resourceList()
{
    const QByteArray text = "Resource limits:\n  Width: 16KP\n  Height: 16KP\n  List length: unlimited\n"
                            "  Area: 128MP\n  Memory: 256MiB\n  Map: 512MiB\n  Disk: 1GiB\n  File: 768\n"
                            "  Thread: 15\n  Throttle: 0\n  Time: unlimited\n";
    const ConverterLimits limits = parseResourceList(text);
    QCOMPARE(limits.memory, qint64(256) << 20);
    QCOMPARE(limits.map, qint64(512) << 20);
    QCOMPARE(parseResourceList("  Memory: 1.5GB\n").memory, qint64(1500000000));
    QCOMPARE(parseResourceList("nothing here").map, 0);
}

void tst_Parallelism::memAvailable()
{
    QCOMPARE(parseMemAvailable("MemTotal:       24680656 kB\nMemFree:  1 kB\nMemAvailable:   19686448 kB\n"),
             qint64(19686448) * 1024);
    QCOMPARE(parseMemAvailable("MemTotal: 1 kB\n"), -1);
}

void tst_Parallelism::convertersThatFit_data()
{
    QTest::addColumn<int>("cores");
    QTest::addColumn<qint64>("available");
    QTest::addColumn<qint64>("memory");
    QTest::addColumn<qint64>("map");
    QTest::addColumn<int>("fit");
    const qint64 mib = 1 << 20;
    QTest::newRow("memory for all") << 15 << 19000 * mib << 256 * mib << 512 * mib << 15;
    QTest::newRow("memory for four") << 15 << 3100 * mib << 256 * mib << 512 * mib << 4;
    QTest::newRow("memory for none still runs one") << 8 << 100 * mib << 256 * mib << 512 * mib << 1;
    QTest::newRow("limits unknown") << 8 << 100 * mib << qint64(0) << qint64(0) << 8;
    QTest::newRow("memory unknown") << 8 << qint64(-1) << 256 * mib << 512 * mib << 8;
}

void tst_Parallelism::convertersThatFit()
{
    QFETCH(int, cores);
    QFETCH(qint64, available);
    QFETCH(qint64, memory);
    QFETCH(qint64, map);
    QFETCH(int, fit);
    QCOMPARE(::convertersThatFit(cores, available, {memory, map}), fit);
}

void tst_Parallelism::plannedConvertersSayWhy_data()
{
    QTest::addColumn<qint64>("available");
    QTest::addColumn<bool>("known");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("note");
    const qint64 mib = 1 << 20;
    QTest::newRow("one per core") << 19000 * mib << true << 15 << QString();
    QTest::newRow("capped by memory")
        << 1600 * mib << true << 2
        << QStringLiteral(
               "2 of the 15 cores run a converter: each may take 768.0 MiB of memory (convert -list "
               "resource), and 1.6 GiB are available");
    QTest::newRow("limits not learned")
        << 1600 * mib << false << 15
        << QStringLiteral(
               "The converters' memory limits are not known (convert -list resource did not answer "
               "within 5 s): 15 converters run at once, with no cap for memory");
}

void tst_Parallelism::plannedConvertersSayWhy()
{
    QFETCH(qint64, available);
    QFETCH(bool, known);
    QFETCH(int, count);
    QFETCH(QString, note);
    const qint64 mib = 1 << 20;
    const LimitsAnswer answer =
        known
            ? LimitsAnswer{ConverterLimits{256 * mib, 512 * mib}, {}}
            : LimitsAnswer{std::nullopt, QStringLiteral("convert -list resource did not answer within 5 s")};
    const ConvertersAtOnce planned = plannedConverters(15, available, answer);
    QCOMPARE(planned.count, count);
    QCOMPARE(planned.note, note);
}

// The converter is held at a gate while it is asked: the answer is not waited for, and the
// console is told that nothing is capped; once it has answered (without limits), why.
void tst_Parallelism::limitsAreAskedInTheBackground()
{
    QTemporaryDir dir;
    ScopedEnvironment environment;
    environment.putFirstOnPath(QStringLiteral(FAKECONVERT_DIR));
    environment.set("FAKECONVERT_WRITE", "0");
    ConverterGate gate(environment, dir.filePath(QStringLiteral("gate")));
    askConverterLimitsInBackground();
    const ConvertersAtOnce early = machineConvertersAtOnce();
    QCOMPARE(early.count, QThread::idealThreadCount());
    QVERIFY2(early.note.startsWith(QStringLiteral(
                 "The converters' memory limits are not known (convert -list resource is still answering)")),
             qPrintable(early.note));
    QVERIFY(gate.open());
    QTRY_VERIFY(machineConvertersAtOnce().note.contains(QStringLiteral("gave no Memory or Map limit")));
}

// A converter that never answers, with a child of its own, asked at start-up by a program that
// then ends on SIGTERM: neither outlives the program.
void tst_Parallelism::limitsQueryEndsWithTheProgram()
{
    QTemporaryDir dir;
    const QString children = dir.filePath(QStringLiteral("children"));
    ScopedEnvironment environment;
    environment.putFirstOnPath(QStringLiteral(FAKECONVERT_DIR));
    environment.set("FAKECONVERT_CHILD", QFile::encodeName(children));
    environment.set("FAKECONVERT_WAIT_FOR", QFile::encodeName(dir.filePath(QStringLiteral("never"))));
    QProcess program;
    program.start(QStringLiteral(LIMITSQUERY), {});
    QVERIFY(program.waitForReadyRead(30000));
    QTRY_COMPARE(startedChildren(children).size(), 1);
    const StartedChild started = startedChildren(children).first();

    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 128 + SIGTERM);
    QTRY_VERIFY(processGone(started.converter));
    QTRY_VERIFY(processGone(started.child));
}

QTEST_GUILESS_MAIN(tst_Parallelism)
#include "tst_parallelism.moc"
