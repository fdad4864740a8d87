/*
 * Checks that private folders left by a dead process are removed and that similar entries stay. A
 * forked child makes the folders and kills itself; its pid, which is part of their names, then
 * marks them as stale. init points TMPDIR at a fresh folder for each test, and the child inherits
 * that setting, so both processes work in the same base. The tests compare the count that
 * removeStalePrivateFolders returns with what is left there.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include <sys/wait.h>
#include <unistd.h>

#include "engine/files/privatefolders.h"
#include "engine/files/standins.h"
#include "support/environment.h"

// The private folders of a program killed outright: the next start removes them, and nothing
// else.
class tst_PrivateFolders : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void killedOwnersFoldersGoAtTheNextStart();
    void foldersNotOursStay();

private:
    QStringList foldersInBase() const;
    qint64 killedOwner();

    std::unique_ptr<QTemporaryDir> m_root;
    std::unique_ptr<ScopedEnvironment> m_environment;
};

void tst_PrivateFolders::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    QVERIFY(QDir(m_root->path()).mkpath(QStringLiteral("tmp")));
    QVERIFY(QDir(m_root->path()).mkpath(QStringLiteral("out")));
    QFile source(m_root->filePath(QStringLiteral("a.png")));
    QVERIFY(source.open(QIODevice::WriteOnly) && source.write("image") > 0);
    QFile kept(m_root->filePath(QStringLiteral("out/kept.png")));
    QVERIFY(kept.open(QIODevice::WriteOnly) && kept.write("kept") > 0);
    m_environment = std::make_unique<ScopedEnvironment>();
    m_environment->set("TMPDIR", QFile::encodeName(m_root->filePath(QStringLiteral("tmp"))));
    // A failure here keeps the test from running, so the removal is not let loose on a base other
    // than the test's own.
    QCOMPARE(privateFolderBase(), m_root->filePath(QStringLiteral("tmp")));
}

void tst_PrivateFolders::cleanup()
{
    m_environment.reset();
    m_root.reset();
}

QStringList tst_PrivateFolders::foldersInBase() const
{
    return QDir(privateFolderBase())
        .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
}

// A child that makes every kind of private folder, a file in each, and is then killed by
// SIGKILL, which no handler sees. Returns its pid, or 0.
qint64 tst_PrivateFolders::killedOwner()
{
    const QString source = m_root->filePath(QStringLiteral("a.png"));
    const QString destination = m_root->filePath(QStringLiteral("out/[a].PNG"));
    const pid_t child = ::fork();
    if (child == 0) {
        for (const QString &kind : {QStringLiteral("preview"), QStringLiteral("formats")}) {
            QTemporaryDir folder(privateFolderTemplate(kind));
            // Each QTemporaryDir ends with its turn of the loop and would delete its folder then,
            // so automatic removal is switched off.
            folder.setAutoRemove(false);
            QFile file(folder.filePath(QStringLiteral("result.PNG")));
            file.open(QIODevice::WriteOnly);
            file.write("result");
            file.close();
        }
        // This object is still alive when SIGKILL arrives, so its destructor never runs and its
        // folder stays behind.
        StandIns standIns(source, destination, QStringLiteral("PNG"));
        ::kill(::getpid(), SIGKILL);
        ::_exit(1);
    }
    int status = 0;
    // Only death by a signal counts: a child that got as far as _exit gives 0. Waiting also reaps
    // the child, so its pid no longer belongs to a process when stale folders are looked for.
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFSIGNALED(status))
        return 0;
    return child;
}

void tst_PrivateFolders::killedOwnersFoldersGoAtTheNextStart()
{
    const qint64 owner = killedOwner();
    QVERIFY(owner > 0);
    const QStringList left = foldersInBase();
    // Two folders come from the loop in the child and one from its StandIns.
    QCOMPARE(left.size(), 3);
    for (const QString &name : left)
        QVERIFY2(name.contains(QStringLiteral("-%1-").arg(owner)), qPrintable(name));
    // This name carries the pid of the test itself, which is still running, so the removal must
    // pass over it.
    QTemporaryDir living(privateFolderTemplate(QStringLiteral("preview")));
    QVERIFY(living.isValid());

    QCOMPARE(removeStalePrivateFolders(), 3);
    QCOMPARE(foldersInBase(), QStringList{QFileInfo(living.path()).fileName()});
    // The stand-in folder's link to the destination was removed, never followed.
    QCOMPARE(QDir(m_root->filePath(QStringLiteral("out"))).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("kept.png")});
}

// Another machine's folder, a link in a dead owner's name, and names of someone else's stay.
void tst_PrivateFolders::foldersNotOursStay()
{
    const qint64 dead = killedOwner();
    QVERIFY(dead > 0);
    QCOMPARE(removeStalePrivateFolders(), 3);
    const QDir base(privateFolderBase());
    // The first names another host, the second lacks the parts between prefix and pid, and the
    // third has a different prefix.
    const QStringList others{QStringLiteral("pictomill-preview-elsewhere-%1-abc123").arg(dead),
                             QStringLiteral("pictomill-%1-abc123").arg(dead),
                             QStringLiteral("other-%1").arg(dead)};
    for (const QString &name : others)
        QVERIFY(base.mkdir(name));
    // Built from a real template, with the dead pid in place of this one and letters for the X
    // placeholders, so the name passes as a dead owner's and only its being a link sets it apart.
    const QString link =
        QFileInfo(privateFolderTemplate())
            .fileName()
            .replace(QStringLiteral("-%1-").arg(::getpid()), QStringLiteral("-%1-").arg(dead))
            .replace(u'X', u'a');
    QVERIFY(QFile::link(m_root->filePath(QStringLiteral("out")), base.filePath(link)));

    QCOMPARE(removeStalePrivateFolders(), 0);
    QCOMPARE(foldersInBase().size(), others.size() + 1);
    QVERIFY(QFile::exists(m_root->filePath(QStringLiteral("out/kept.png"))));
}

QTEST_GUILESS_MAIN(tst_PrivateFolders)
#include "tst_privatefolders.moc"
