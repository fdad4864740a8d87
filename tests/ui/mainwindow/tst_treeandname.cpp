// The file list with Include subfolders, and the Name box's sample.
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "engine/run/runsettings.h"
#include "support/unreadablefolder.h"
#include "ui/mainwindow/filelistbox.h"
#include "ui/mainwindow/namebox.h"

using namespace Qt::StringLiterals;

// Needs neither the main window nor a host: the file list and the name box are made on their own
// and driven through their setters.
class tst_TreeAndName : public QObject {
    Q_OBJECT

private slots:
    void treeRowsComeAndGo();
    void unreadableFolderIsNamedOnce();
    void sampleFollowsTheName_data();
    void sampleFollowsTheName();
};

// Rows by relative path once the walk has ended, the destination inside left out, the pattern
// on the bare names; unticked, the folder's own files again.
void tst_TreeAndName::treeRowsComeAndGo()
{
    QTemporaryDir dir;
    // The same file name stands in two folders, so just the relative path tells the two rows
    // apart.
    for (const char *name : {"a.png", "2023/IMG_0001.jpg", "2023/trip/IMG_0001.jpg", "web/old.jpg"}) {
        QVERIFY(QDir().mkpath(QFileInfo(dir.filePath(QString::fromLatin1(name))).path()));
        QFile file(dir.filePath(QString::fromLatin1(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    FileListBox list;
    list.setPath(dir.path());
    list.setPattern(u"*.*"_s);
    // Without subfolders the names are there when the setters return. A walk of the tree goes on
    // after them, which is why the checks below first wait for isListing() to turn false.
    QCOMPARE(list.names(), QStringList{u"a.png"_s});
    list.setIncludesSubfolders(true, dir.filePath(u"web"_s));
    QTRY_VERIFY(!list.isListing());
    QCOMPARE(list.names(), (QStringList{u"a.png"_s, u"2023/IMG_0001.jpg"_s, u"2023/trip/IMG_0001.jpg"_s}));
    // The match has to ignore case, as the files begin with IMG_. On the whole relative path the
    // pattern would find nothing, because both paths begin with 2023/.
    list.setPattern(u"img_*"_s); // a tree changed this very second is read again
    QTRY_VERIFY(!list.isListing());
    QCOMPARE(list.names(), (QStringList{u"2023/IMG_0001.jpg"_s, u"2023/trip/IMG_0001.jpg"_s}));
    list.setIncludesSubfolders(false);
    list.setPattern(u"*.*"_s);
    QCOMPARE(list.names(), QStringList{u"a.png"_s});
}

// Once while the list shows the folder, however often it walks the tree again (after each
// run, at each destination typed inside it).
void tst_TreeAndName::unreadableFolderIsNamedOnce()
{
    QTemporaryDir dir;
    for (const char *name : {"a.png", "locked/b.png"}) {
        QVERIFY(QDir().mkpath(QFileInfo(dir.filePath(QString::fromLatin1(name))).path()));
        QFile file(dir.filePath(QString::fromLatin1(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // Made after b.png, which could not be written into a locked folder. Declared after dir, it is
    // also destroyed first, before dir removes the tree.
    const UnreadableFolder locked(dir.filePath(u"locked"_s));
    // Some users, such as root, can read a folder whatever its permissions say; the test would
    // then prove nothing.
    QVERIFY(locked.isUnreadable());
    FileListBox list;
    QSignalSpy skipped(&list, &FileListBox::folderSkipped);
    list.setPath(dir.path());
    list.setPattern(u"*.*"_s);
    list.setIncludesSubfolders(true);
    QTRY_VERIFY(!list.isListing());
    // Walks the tree a second time. The locked folder is met again, but the count of signals has
    // to stay at one.
    list.refresh();
    QTRY_VERIFY(!list.isListing());
    QCOMPARE(list.names(), QStringList{u"a.png"_s});
    QCOMPARE(skipped.size(), 1);
}

void tst_TreeAndName::sampleFollowsTheName_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("sample");
    QTest::newRow("designed") << u"{name}.{FORMAT}"_s << u"IMG_0002.jpeg → IMG_0002.jpeg.JPEG"_s;
    // {ext} follows the save format and not the source: JPEG gives jpg, although the file is
    // called .jpeg.
    QTest::newRow("usual extension") << u"{base}.{ext}"_s << u"IMG_0002.jpeg → IMG_0002.jpg"_s;
    // The current file is the second of the two selected, so the counter is 2, padded to three
    // digits as 002.
    QTest::newRow("counter") << u"{counter:3}_{base}.{ext}"_s << u"IMG_0002.jpeg → 002_IMG_0002.jpg"_s;
    // A token the template does not know gives a notice in place of a sample.
    QTest::newRow("unknown token") << u"{bse}.jpg"_s << u"Not a name: see here"_s;
}

void tst_TreeAndName::sampleFollowsTheName()
{
    QFETCH(QString, typed);
    QFETCH(QString, sample);
    QComboBox box;
    QLabel label;
    NameBox names(&box, &label);
    QCOMPARE(box.currentText(), u"{name}.{FORMAT}"_s);
    box.setEditText(typed);
    RunSettings settings;
    settings.folder = u"/in"_s;
    // The file lies in a subfolder, yet the sample shows bare names on both sides of the arrow.
    settings.selectedFiles = {u"a.png"_s, u"2023/IMG_0002.jpeg"_s};
    settings.currentFile = u"2023/IMG_0002.jpeg"_s;
    settings.saveFormat = u"JPEG"_s;
    settings.nameTemplate = names.nameTemplate();
    names.showSample(settings);
    QCOMPARE(label.text(), sample);
}

QTEST_MAIN(tst_TreeAndName)
#include "tst_treeandname.moc"
