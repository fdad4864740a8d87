/*
 * Runs FileListBox against a real temporary folder and checks which names it lists, in which
 * order, and which rows are selected. Before each test init() fills a new folder and makes it the
 * current directory, which a new list starts on and relative paths refer to; cleanup() moves back.
 * The last test concerns folder listings that are kept and reused: it waits until a listing counts
 * as current, changes the folder, and then applies a path or pattern that has not changed.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "engine/listing/filelisting.h"
#include "ui/mainwindow/filelistbox.h"

using namespace Qt::StringLiterals;

class tst_FileListBox : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void startsOnTheCurrentDirectoryWithItsDesignedPattern();
    void folderChangeListsTheFolder();
    void unreadableFolderKeepsThePreviousOne_data();
    void unreadableFolderKeepsThePreviousOne();
    void patternAppliesAtOnceAndReadsAgain();
    void refreshSeesNewFilesAndSurvivesAVanishedFolder();
    void selectsSeveralRows();
    void keptListingShowsEveryChange_data();
    void keptListingShowsEveryChange();

private:
    QString touch(const QString &name);

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_savedCurrent;
};

void tst_FileListBox::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_savedCurrent = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir->path()));
    // Mixed case and a name without a dot, for the tests of matching and sorting. None of the
    // lists may show the folder "sub" made below.
    for (const char *name : {"a.tga", "b.PNG", "c.png", "README"})
        touch(QString::fromUtf8(name));
    QVERIFY(QDir(m_dir->path()).mkdir(u"sub"_s));
    touch(u"sub/x.png"_s);
}

void tst_FileListBox::cleanup()
{
    // The folder itself stays until the next init() replaces m_dir, and by then it is no longer
    // the current directory.
    QDir::setCurrent(m_savedCurrent);
}

// Creates the file empty, or empties an existing one; a folder in the name must exist already.
// Failure ends the program through qFatal(), because QVERIFY returns without a value and so cannot
// be used in a function that returns one.
QString tst_FileListBox::touch(const QString &name)
{
    QFile file(m_dir->filePath(name));
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot create a test file");
    return file.fileName();
}

void tst_FileListBox::startsOnTheCurrentDirectoryWithItsDesignedPattern()
{
    FileListBox list;
    QCOMPARE(list.path(), QDir::currentPath());
    QCOMPARE(list.pattern(), u"*.tga"_s);
    QCOMPARE(list.names(), QStringList{u"a.tga"_s});
    QCOMPARE(list.selectionMode(), QAbstractItemView::ExtendedSelection);
}

void tst_FileListBox::folderChangeListsTheFolder()
{
    FileListBox list;
    list.setPattern(u"*.*"_s);
    list.setPath(u"sub"_s); // relative to the current directory
    QCOMPARE(list.path(), m_dir->filePath(u"sub"_s));
    QCOMPARE(list.count(), 1);
    QCOMPARE(list.name(0), u"x.png"_s);

    // The path is stored cleaned, without the "/sub/../" detour.
    list.setPath(m_dir->path() + u"/sub/../"_s);
    QCOMPARE(list.path(), m_dir->path());
    // Sorted without regard to case, otherwise README would come first; "*.*" takes it in although
    // it has no dot.
    QCOMPARE(list.names(), (QStringList{u"a.tga"_s, u"b.PNG"_s, u"c.png"_s, u"README"_s}));
}

void tst_FileListBox::unreadableFolderKeepsThePreviousOne_data()
{
    QTest::addColumn<QString>("folder");
    QTest::newRow("missing") << u"missing"_s;
    QTest::newRow("a file") << u"a.tga"_s;
    QTest::newRow("empty text") << QString();
}

void tst_FileListBox::unreadableFolderKeepsThePreviousOne()
{
    QFETCH(QString, folder);
    FileListBox list;
    list.setPath(u"sub"_s);
    list.setPattern(u"*.*"_s);
    // The refusal must come before anything changes: the folder and names checked below are still
    // those of "sub".
    QVERIFY_THROWS_EXCEPTION(FolderError, list.setPath(folder));
    QCOMPARE(list.path(), m_dir->filePath(u"sub"_s));
    QCOMPARE(list.names(), QStringList{u"x.png"_s});
}

void tst_FileListBox::patternAppliesAtOnceAndReadsAgain()
{
    FileListBox list;
    list.setPattern(u"*.png"_s);
    // The pattern ignores case, so b.PNG matches "*.png".
    QCOMPARE(list.names(), (QStringList{u"b.PNG"_s, u"c.png"_s}));
    touch(u"d.png"_s);
    list.setPattern(u"*.png"_s); // the same pattern again still reads the folder
    QCOMPARE(list.names(), (QStringList{u"b.PNG"_s, u"c.png"_s, u"d.png"_s}));
    list.setPattern(u"nothing matches"_s);
    QCOMPARE(list.count(), 0);
}

void tst_FileListBox::refreshSeesNewFilesAndSurvivesAVanishedFolder()
{
    FileListBox list;
    list.setPath(u"sub"_s);
    list.setPattern(u"*.*"_s);
    touch(u"sub/y.bmp"_s);
    list.refresh();
    QCOMPARE(list.names(), (QStringList{u"x.png"_s, u"y.bmp"_s}));

    QVERIFY(QDir(m_dir->filePath(u"sub"_s)).removeRecursively());
    // Unlike setPath(), refresh() must not throw for a missing folder: the list turns empty but
    // keeps its path.
    list.refresh();
    QCOMPARE(list.count(), 0);
    QCOMPARE(list.path(), m_dir->filePath(u"sub"_s));
}

void tst_FileListBox::selectsSeveralRows()
{
    FileListBox list;
    list.setPattern(u"*.*"_s);
    list.resize(200, 200);
    list.show();
    // The clicks below aim at row positions, which exist only once the list has been laid out.
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    const auto rowCentre = [&](int row) { return list.visualRect(list.model()->index(row, 0)).center(); };
    const auto selection = [&] {
        return QList<bool>{list.isSelected(0), list.isSelected(1), list.isSelected(2), list.isSelected(3)};
    };
    // A plain click takes row 0, Shift extends the selection to row 2, and Control then takes row
    // 1 out again, which leaves 0 and 2.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, rowCentre(0));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::ShiftModifier, rowCentre(2));
    QCOMPARE(selection(), (QList<bool>{true, true, true, false}));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::ControlModifier, rowCentre(1));
    QCOMPARE(selection(), (QList<bool>{true, false, true, false}));

    list.setSelected(1, true);
    list.setSelected(0, false);
    QCOMPARE(selection(), (QList<bool>{false, true, true, false}));
    // A new reading drops the selection even though the names are the same as before.
    list.refresh();
    QCOMPARE(selection(), (QList<bool>{false, false, false, false}));

    // Applying the pattern again clears the selection too, as a new reading would.
    list.setSelected(2, true);
    list.setPattern(list.pattern());
    QCOMPARE(selection(), (QList<bool>{false, false, false, false}));
}

namespace {

// Which call makes the list look at the folder again. The table holds it as an int, and the test
// casts it back.
enum class Apply { Pattern, Path };

// Folders changed a moment ago are read anew every time; the listing is kept only once
// the folder has been left alone for a while, which this waits for.
bool waitUntilKept(const QString &folder)
{
    // Reads the folder anew at each poll until the listing says it is current; after 20 seconds it
    // gives up and returns false.
    return QTest::qWaitFor([&] { return FolderListing::read(folder).isCurrent(); }, 20000);
}

} // namespace

void tst_FileListBox::keptListingShowsEveryChange_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("apply");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("file added, pattern")
        << u"add"_s << int(Apply::Pattern)
        << QStringList{u"a.tga"_s, u"b.PNG"_s, u"c.png"_s, u"d.png"_s, u"link.png"_s, u"README"_s};
    QTest::newRow("file removed, folder")
        << u"remove"_s << int(Apply::Path) << QStringList{u"a.tga"_s, u"c.png"_s, u"link.png"_s, u"README"_s};
    QTest::newRow("file renamed, pattern")
        << u"rename"_s << int(Apply::Pattern)
        << QStringList{u"a.tga"_s, u"c.png"_s, u"e.PNG"_s, u"link.png"_s, u"README"_s};
    // Only the link's target goes, and the list must still drop link.png, as a link that leads
    // nowhere is not listed.
    QTest::newRow("link's file removed, pattern")
        << u"unlink target"_s << int(Apply::Pattern)
        << QStringList{u"a.tga"_s, u"b.PNG"_s, u"c.png"_s, u"README"_s};
    QTest::newRow("folder replaced, folder")
        << u"replace folder"_s << int(Apply::Path) << QStringList{u"new.png"_s};
}

void tst_FileListBox::keptListingShowsEveryChange()
{
    QFETCH(QString, change);
    QFETCH(int, apply);
    // The target lies outside the listed folder, so removing it changes no entry there and leaves
    // that folder's own modification time alone.
    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath(u"target.png"_s);
    QVERIFY(QFile(target).open(QIODevice::WriteOnly));
    QVERIFY(QFile::link(target, m_dir->filePath(u"link.png"_s)));
    QVERIFY(QDir(m_dir->filePath(u"sub"_s)).removeRecursively());
    // Comes after the link is made and "sub" is removed, because both change the folder and would
    // put off the moment its listing is kept.
    QVERIFY(waitUntilKept(m_dir->path()));

    FileListBox list;
    list.setPattern(u"*.*"_s);
    // The four files from init() and link.png.
    QCOMPARE(list.count(), 5);
    QDir folder(m_dir->path());
    if (change == u"add"_s) {
        touch(u"d.png"_s);
    } else if (change == u"remove"_s) {
        QVERIFY(folder.remove(u"b.PNG"_s));
    } else if (change == u"rename"_s) {
        QVERIFY(folder.rename(u"b.PNG"_s, u"e.PNG"_s));
    } else if (change == u"unlink target"_s) {
        QVERIFY(QFile::remove(target));
    } else {
        const QString moved = m_dir->path() + u".old"_s;
        // The old folder is moved aside and deleted only after the new one exists, so the two are
        // present together and cannot share one identity on disk; only the path is the same.
        QVERIFY(QDir().rename(m_dir->path(), moved));
        QVERIFY(QDir().mkdir(m_dir->path()));
        touch(u"new.png"_s);
        QDir(moved).removeRecursively();
    }
    // Both calls pass the value the list already has, so a shortcut for unchanged values would
    // leave the old names standing.
    if (Apply(apply) == Apply::Pattern)
        list.setPattern(u"*.*"_s);
    else
        list.setPath(m_dir->path());
    QTEST(list.names(), "expected");
}

QTEST_MAIN(tst_FileListBox)
#include "tst_filelistbox.moc"
