/*
 * Builds small folder trees in a temporary directory, walks them with walkTree and compares the
 * relative paths that come back. init makes a new directory before each test, touch fills it, and
 * walk runs one walk to its end, keeps the last listing handed to the grown callback and filters
 * its names with a wildcard. The cases cover order, links, hidden names, the pace of the reports
 * and folders that cannot be read.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>

#include <unistd.h>

#include "engine/listing/filelisting.h"
#include "engine/listing/treewalk.h"
#include "engine/listing/wildcard.h"
#include "support/unreadablefolder.h"

using namespace Qt::StringLiterals;

class tst_TreeWalk : public QObject {
    Q_OBJECT

private slots:
    void init();
    void listsTheTreeFolderByFolder();
    void growsAsItGoes();
    void unreadableFolderIsNamedOnce_data();
    void unreadableFolderIsNamedOnce();
    void unreadableTopThrows();

private:
    void touch(const QString &relative);
    QStringList walk(const QString &pattern, QStringList *skipped = nullptr, int *calls = nullptr);

    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_TreeWalk::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void tst_TreeWalk::touch(const QString &relative)
{
    // mkpath also succeeds for a folder that is already there, so several files can be touched in
    // one folder, in any order.
    QVERIFY(QDir().mkpath(QFileInfo(m_dir->filePath(relative)).path()));
    QFile file(m_dir->filePath(relative));
    QVERIFY(file.open(QIODevice::WriteOnly));
}

QStringList tst_TreeWalk::walk(const QString &pattern, QStringList *skipped, int *calls)
{
    // Each report replaces the one before, so after the walk this holds the newest listing only.
    std::shared_ptr<const FolderListing> last;
    bool done = false;
    TreeWalkReport report;
    report.grown = [&](std::shared_ptr<const FolderListing> found, bool isDone) {
        last = std::move(found);
        done = isDone;
        if (calls)
            ++*calls;
    };
    report.skipped = [&](const QString &line) {
        if (skipped)
            *skipped += line;
    };
    const std::atomic<bool> cancelled = false;
    // The destination is in/out in every walk, which is why in/out/old.jpg is missing from the
    // expected lists. In a tree without that folder it changes nothing.
    walkTree(m_dir->path(), m_dir->filePath(u"in/out"_s), report, cancelled);
    // A walk that never reported its end gives this one text, so the caller's comparison fails
    // readably and no null listing is used.
    if (!done || !last)
        return {u"<not done>"_s};
    return last->names(last->matching(WildcardPattern(pattern)));
}

// Each folder's files in name order before its subfolders', by relative path; no link to a
// folder followed (a loop back to the top), no hidden name, and the destination inside the
// source left out. The wildcard takes the bare names.
void tst_TreeWalk::listsTheTreeFolderByFolder()
{
    for (const char *name :
         {"in/top.png", "in/2024/b.jpg", "in/2023/trip/IMG_0001.jpg", "in/2023/IMG_0001.jpg",
          "in/2023/IMG_0002.jpeg", "in/.hidden/x.jpg", "in/out/old.jpg", "in/2023/Z.JPG"})
        touch(QString::fromLatin1(name));
    // The link's text is resolved from in/2023 and so leads to in; following it would reach
    // in/2023 again and again.
    QCOMPARE(::symlink("..", QFile::encodeName(m_dir->filePath(u"in/2023/loop"_s)).constData()), 0);
    QCOMPARE(::symlink("IMG_0001.jpg", QFile::encodeName(m_dir->filePath(u"in/2023/link.jpg"_s)).constData()),
             0);

    // link.jpg comes before Z.JPG, so the order ignores case, and 2023/trip comes before 2024: a
    // folder's whole subtree is finished before its next sibling.
    const QStringList all = walk(u"*.*"_s);
    QCOMPARE(all, (QStringList{u"in/top.png"_s, u"in/2023/IMG_0001.jpg"_s, u"in/2023/IMG_0002.jpeg"_s,
                               u"in/2023/link.jpg"_s, u"in/2023/Z.JPG"_s, u"in/2023/trip/IMG_0001.jpg"_s,
                               u"in/2024/b.jpg"_s}));
    QCOMPARE(walk(u"*.jpg"_s),
             (QStringList{u"in/2023/IMG_0001.jpg"_s, u"in/2023/link.jpg"_s, u"in/2023/Z.JPG"_s,
                          u"in/2023/trip/IMG_0001.jpg"_s, u"in/2024/b.jpg"_s}));
}

// The first rows come after the top folder alone, then as the files found double.
void tst_TreeWalk::growsAsItGoes()
{
    for (int folder = 0; folder < 20; ++folder)
        for (int file = 0; file < 50; ++file)
            touch(u"f%1/%2.png"_s.arg(folder, 2, 10, QLatin1Char('0')).arg(file));
    int calls = 0;
    QCOMPARE(walk(u"*.png"_s, nullptr, &calls).size(), 1000);
    // There are 20 folders of 50 files. A report per folder would make at least 20 calls, while
    // doubling from 50 to 1000 takes four or five.
    QVERIFY2(calls >= 3 && calls <= 8, qPrintable(QString::number(calls)));
}

void tst_TreeWalk::unreadableFolderIsNamedOnce_data()
{
    QTest::addColumn<QString>("locked");
    QTest::newRow("among others") << u"in/b-locked"_s;
    QTest::newRow("the last one read") << u"in/z-locked"_s; // the walk still ends, whole
}

void tst_TreeWalk::unreadableFolderIsNamedOnce()
{
    QFETCH(QString, locked);
    touch(locked + u"/x.png"_s);
    touch(u"in/open/y.png"_s);
    touch(u"in/a/w.png"_s);
    QStringList skipped, found;
    {
        // The guard has to live as long as the walk, hence the block. A user such as root reads
        // folders whatever their permissions, so the test is skipped there.
        const UnreadableFolder unreadable(m_dir->filePath(locked));
        if (!unreadable.isUnreadable())
            QSKIP("Every folder is readable here: no folder can be made unreadable to this test.");
        found = walk(u"*.*"_s, &skipped);
    }
    QCOMPARE(found, (QStringList{u"in/a/w.png"_s, u"in/open/y.png"_s}));
    QCOMPARE(skipped.size(), 1);
    QCOMPARE(skipped.first(),
             u"Left out: the folder \"%1\" cannot be read: Permission denied"_s.arg(m_dir->filePath(locked)));
}

void tst_TreeWalk::unreadableTopThrows()
{
    TreeWalkReport report{[](std::shared_ptr<const FolderListing>, bool) {}, [](const QString &) {}};
    const std::atomic<bool> cancelled = false;
    QVERIFY_THROWS_EXCEPTION(FolderError, walkTree(m_dir->filePath(u"missing"_s), {}, report, cancelled));
}

QTEST_GUILESS_MAIN(tst_TreeWalk)
#include "tst_treewalk.moc"
