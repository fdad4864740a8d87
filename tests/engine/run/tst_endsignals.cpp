#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include "engine/files/staletemporaries.h"
#include "support/environment.h"
#include "support/processes.h"

class tst_EndSignals : public QObject {
    Q_OBJECT

private slots:
    void signalEndsTheRunAsStopDoes_data();
    void signalEndsTheRunAsStopDoes();
};

void tst_EndSignals::signalEndsTheRunAsStopDoes_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<int>("atOnce");
    QTest::newRow("SIGTERM, one at a time") << int(SIGTERM) << 1;
    QTest::newRow("SIGTERM, several at once") << int(SIGTERM) << 3;
    QTest::newRow("SIGINT") << int(SIGINT) << 3;
    QTest::newRow("SIGHUP") << int(SIGHUP) << 3;
    QTest::newRow("SIGKILL") << int(SIGKILL) << 3;
}

// A run whose converters have written their outputs under temporary names and hang there,
// each with a child of its own, in a process that then gets the signal. Whatever catches the
// signal ends like Stop: no converter, no child of one, no temporary left. SIGKILL cannot be
// caught: the converters still die with the program, and the next run into the folder
// removes their temporaries.
void tst_EndSignals::signalEndsTheRunAsStopDoes()
{
    QFETCH(int, signal);
    QFETCH(int, atOnce);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("in")) && QDir(dir.path()).mkpath(QStringLiteral("out")));
    const QStringList names{QStringLiteral("a.tga"), QStringLiteral("b.tga"), QStringLiteral("c.tga")};
    for (const QString &name : names) {
        QFile file(dir.filePath(QStringLiteral("in/") + name));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("input") > 0);
    }
    const QString children = dir.filePath(QStringLiteral("children"));
    ScopedEnvironment environment;
    environment.putFirstOnPath(QStringLiteral(FAKECONVERT_DIR));
    environment.set("FAKECONVERT_HANG", ".tga");
    environment.set("FAKECONVERT_CHILD", QFile::encodeName(children));

    QProcess run;
    run.start(QStringLiteral(SIGNALLEDRUN),
              QStringList{dir.filePath(QStringLiteral("in")), dir.filePath(QStringLiteral("out")),
                          QString::number(atOnce)}
                  + names);
    QVERIFY(run.waitForStarted());
    const auto temporaries = [&dir] {
        return QDir(dir.filePath(QStringLiteral("out")))
            .entryList({QStringLiteral(".pictomill-*")}, QDir::Files | QDir::Hidden);
    };
    QTRY_COMPARE(temporaries().size(), atOnce);
    QTRY_COMPARE(startedChildren(children).size(), atOnce);
    QList<qint64> converters, theirChildren;
    for (const StartedChild &started : startedChildren(children)) {
        converters += started.converter;
        theirChildren += started.child;
    }

    ::kill(static_cast<pid_t>(run.processId()), signal);
    QVERIFY(run.waitForFinished(30000));
    for (qint64 pid : std::as_const(converters))
        QTRY_VERIFY(processGone(pid));
    if (signal == SIGKILL) {
        QCOMPARE(run.exitStatus(), QProcess::CrashExit);
        for (qint64 pid : std::as_const(theirChildren))
            ::kill(static_cast<pid_t>(pid), SIGKILL);
        QCOMPARE(removeStaleTemporaries(dir.filePath(QStringLiteral("out"))), atOnce);
    } else {
        QCOMPARE(run.exitStatus(), QProcess::NormalExit);
        QCOMPARE(run.exitCode(), 128 + signal);
        for (qint64 pid : std::as_const(theirChildren))
            QTRY_VERIFY(processGone(pid));
    }
    QCOMPARE(temporaries(), QStringList());
    QCOMPARE(QDir(dir.filePath(QStringLiteral("out"))).entryList(QDir::Files | QDir::Hidden), QStringList());
}

QTEST_GUILESS_MAIN(tst_EndSignals)
#include "tst_endsignals.moc"
