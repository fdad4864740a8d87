#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/wait.h>
#include <unistd.h>

#include "engine/files/staletemporaries.h"

// The program's start, with its window or without, removes the private folders that a killed
// start of it left behind, and only those.
class tst_StaleFolders : public QObject {
    Q_OBJECT

private slots:
    void startRemovesTheFoldersOfOwnersThatAreGone_data();
    void startRemovesTheFoldersOfOwnersThatAreGone();
};

namespace {

// The id of a process that has ended.
qint64 endedProcess()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child ? child : 0;
}

} // namespace

void tst_StaleFolders::startRemovesTheFoldersOfOwnersThatAreGone_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("the window") << QStringList();
    // Refused at once for want of paths, after its start has cleaned up.
    QTest::newRow("a run without the window") << QStringList{QStringLiteral("--run")};
}

void tst_StaleFolders::startRemovesTheFoldersOfOwnersThatAreGone()
{
    QFETCH(QStringList, arguments);
    QTemporaryDir tmp;
    const qint64 gone = endedProcess();
    QVERIFY(gone > 0);
    const QString machine = thisMachineTag();
    const QDir base(tmp.path());
    const QString left = QStringLiteral("pictomill-preview-%1-%2-Ab12Cd").arg(machine).arg(gone);
    const QString living = QStringLiteral("pictomill-%1-%2-Ab12Cd").arg(machine).arg(::getpid());
    for (const QString &name : {left, living})
        QVERIFY(base.mkdir(name));
    QFile result(base.filePath(left + QStringLiteral("/result.PNG")));
    QVERIFY(result.open(QIODevice::WriteOnly) && result.write("left") > 0);
    result.close();

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), tmp.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(tmp.path());
    program.start(QStringLiteral(PICTOMILL), arguments);
    QVERIFY(program.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(!base.exists(left), 60000);
    QVERIFY(base.exists(living));
    if (program.state() != QProcess::NotRunning) {
        program.terminate();
        QVERIFY(program.waitForFinished(60000));
    }
}

QTEST_GUILESS_MAIN(tst_StaleFolders)
#include "tst_stalefolders.moc"
