#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <thread>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include "engine/files/nativename.h"
#include "engine/listing/filelisting.h"
#include "engine/listing/startpaths.h"
#include "engine/listing/wildcard.h"
#include "support/hostilenames.h"
#include "support/nativefiles.h"

using namespace Qt::StringLiterals;

namespace {

// Runs work on a thread of its own that reads files as an ordinary user would, also when the
// test runs as root: without the capabilities that pass over permissions (a thread's own, and
// inherited by the threads it starts).
template <typename Work> void asOrdinaryUser(const Work &work)
{
    std::thread user([&] {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[2]{};
        if (::syscall(SYS_capget, &header, data) == 0) {
            for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) {
                data[0].effective &= ~(1u << capability);
                data[0].permitted &= ~(1u << capability);
            }
            ::syscall(SYS_capset, &header, data);
        }
        work();
    });
    user.join();
}

} // namespace

// Paths handed to the window on its command line or by a drop: what it opens and selects,
// and a line for each path it leaves out.
class tst_StartPaths : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void resolves_data();
    void resolves();
    void unreadableIsReported();
    void laterChecksFindWhatChanged_data();
    void laterChecksFindWhatChanged();
    void subfoldersFilesWithTheTree();
    void urlsKeepNamesWhole();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_StartPaths::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir(m_dir->path()).mkpath(u"one/inner"_s) && QDir(m_dir->path()).mkpath(u"two"_s));
    for (const QString &name : {u"one/a.png"_s, u"one/b.tga"_s, u"two/c.png"_s, u"one/inner/d.png"_s})
        QVERIFY(writeNativeFile(m_dir->filePath(name), "x"));
    QVERIFY(writeNativeFile(m_dir->filePath(u"one/"_s + nonUtf8FileNames().first()), "x"));
}

void tst_StartPaths::cleanup()
{
    removeTree(m_dir->path());
}

void tst_StartPaths::resolves_data()
{
    QTest::addColumn<QStringList>("paths"); // relative to the temporary folder
    QTest::addColumn<QString>("folder");    // relative to it too; empty for none
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<QStringList>("notes"); // %1 stands for the temporary folder

    const QString odd = nonUtf8FileNames().first();
    QTest::newRow("a folder") << QStringList{u"one"_s} << u"one"_s << QStringList{} << QStringList{};
    QTest::newRow("a folder with a slash")
        << QStringList{u"one/"_s} << u"one"_s << QStringList{} << QStringList{};
    QTest::newRow("two files of one folder") << QStringList{u"one/b.tga"_s, u"one/./a.png"_s} << u"one"_s
                                             << QStringList{u"b.tga"_s, u"a.png"_s} << QStringList{};
    QTest::newRow("a file twice") << QStringList{u"one/a.png"_s, u"one/a.png"_s} << u"one"_s
                                  << QStringList{u"a.png"_s} << QStringList{};
    QTest::newRow("a folder and its file")
        << QStringList{u"one"_s, u"one/a.png"_s} << u"one"_s << QStringList{u"a.png"_s} << QStringList{};
    QTest::newRow("files of two folders")
        << QStringList{u"one/a.png"_s, u"two/c.png"_s, u"one/inner"_s} << u"one"_s << QStringList{u"a.png"_s}
        << QStringList{u"Left out: \"%1/two/c.png\" is not in \"%1/one\", the folder opened."_s,
                       u"Left out: \"%1/one/inner\" is not in \"%1/one\", the folder opened."_s};
    QTest::newRow("a file in a subfolder")
        << QStringList{u"one/a.png"_s, u"one/inner/d.png"_s} << u"one"_s << QStringList{u"a.png"_s}
        << QStringList{
               u"Left out: \"%1/one/inner/d.png\" is in a subfolder of \"%1/one\", the folder opened; "
               u"tick Include subfolders to take it."_s};
    QTest::newRow("a missing path first")
        << QStringList{u"gone.png"_s, u"two/c.png"_s} << u"two"_s << QStringList{u"c.png"_s}
        << QStringList{u"Not opened: \"%1/gone.png\" does not exist."_s};
    QTest::newRow("only a missing path") << QStringList{u"gone"_s} << QString() << QStringList{}
                                         << QStringList{u"Not opened: \"%1/gone\" does not exist."_s};
    QTest::newRow("a device") << QStringList{u"/dev/null"_s} << QString() << QStringList{}
                              << QStringList{u"Not opened: \"/dev/null\" is neither a file nor a folder."_s};
    // Kept whole, as the file list keeps such names; shown with a replacement character.
    QTest::newRow("a name that is not UTF-8")
        << QStringList{u"one/"_s + odd} << u"one"_s << QStringList{odd} << QStringList{};
    QTest::newRow("a missing name that is not UTF-8")
        << QStringList{u"two/"_s + odd} << QString() << QStringList{}
        << QStringList{u"Not opened: \"%1/two/"_s + displayFileName(odd) + u"\" does not exist."_s};
}

void tst_StartPaths::resolves()
{
    QFETCH(QStringList, paths);
    QFETCH(QString, folder);
    QFETCH(QStringList, selected);
    QFETCH(QStringList, notes);

    // Absolute paths come through as they are; relative ones count from the working folder.
    QStringList given;
    for (const QString &path : std::as_const(paths))
        given << (path.startsWith(u'/') ? path : m_dir->filePath(path));
    const StartPaths start = resolveStartPaths(given, m_dir->path());
    QCOMPARE(start.folder, folder.isEmpty() ? QString() : m_dir->filePath(folder));
    QCOMPARE(start.selected, selected);
    QStringList expected;
    for (const QString &note : std::as_const(notes))
        expected << QString(note).replace(u"%1"_s, m_dir->path());
    QCOMPARE(start.notes, expected);
    // The folder's listing comes along, with each selected name's entry in it.
    QCOMPARE(bool(start.listing), !folder.isEmpty());
    QCOMPARE(start.entries.size(), selected.size());
    for (qsizetype i = 0; i < selected.size(); ++i)
        QCOMPARE(start.listing->name(start.entries.at(i)), selected.at(i));

    // The same, relative to the working folder.
    const StartPaths relative = resolveStartPaths(paths, m_dir->path());
    QCOMPARE(relative.folder, start.folder);
    QCOMPARE(relative.selected, start.selected);

    // Files the listing shows are taken on its word, to be checked later; all else is the same.
    const WildcardPattern everything(u"*"_s);
    const StartPaths later = resolveStartPaths(given, m_dir->path(), false, &everything, FileChecks::Later);
    QCOMPARE(later.folder, start.folder);
    QCOMPARE(later.selected, start.selected);
    QCOMPARE(later.entries, start.entries);
    QCOMPARE(later.notes, start.notes);
    QStringList unchecked;
    for (const StartPaths::Unchecked &file : later.unchecked) {
        unchecked << later.selected.at(file.selected);
        QCOMPARE(later.given.at(file.given).section(u'/', -1), unchecked.last());
    }
    // All but the path that named the folder, which was looked at already.
    QVERIFY(unchecked == start.selected || unchecked == start.selected.mid(1));
    QVERIFY(checkLater(later, false).isEmpty());
}

// What changed between the listing and the later check is found, in the words a first look
// would have used; the other files stand.
void tst_StartPaths::laterChecksFindWhatChanged_data()
{
    QTest::addColumn<QString>("change"); // what becomes of one/b.tga
    QTest::addColumn<QString>("note");   // %1 stands for its path
    QTest::newRow("unchanged") << u"none"_s << QString();
    QTest::newRow("removed") << u"remove"_s << u"Not opened: \"%1\" does not exist."_s;
    QTest::newRow("a FIFO") << u"fifo"_s << u"Not opened: \"%1\" is neither a file nor a folder."_s;
    QTest::newRow("a folder") << u"folder"_s << u"Not opened: \"%1\" is no longer a file."_s;
    QTest::newRow("unreadable") << u"lock"_s << u"Not opened: \"%1\" cannot be read."_s;
}

void tst_StartPaths::laterChecksFindWhatChanged()
{
    QFETCH(QString, change);
    QFETCH(QString, note);
    const QString changed = m_dir->filePath(u"one/b.tga"_s);
    const WildcardPattern everything(u"*"_s);
    const StartPaths start =
        resolveStartPaths({m_dir->filePath(u"one/a.png"_s), changed, m_dir->filePath(u"one/a.png"_s)},
                          m_dir->path(), false, &everything, FileChecks::Later);
    QCOMPARE(start.selected, (QStringList{u"a.png"_s, u"b.tga"_s}));
    QCOMPARE(start.unchecked.size(), 1);

    const QByteArray native = encodeFileName(changed);
    if (change == u"lock")
        QVERIFY(::chmod(native.constData(), 0) == 0);
    else if (change != u"none")
        QVERIFY(::unlink(native.constData()) == 0);
    if (change == u"fifo")
        QVERIFY(::mkfifo(native.constData(), 0600) == 0);
    if (change == u"folder")
        QVERIFY(QDir().mkdir(changed));

    QList<LateRefusal> refused;
    asOrdinaryUser([&] { refused = checkLater(start, false); });
    if (note.isEmpty()) {
        QVERIFY(refused.isEmpty());
        return;
    }
    QCOMPARE(refused.size(), 1);
    QCOMPARE(refused.first().name, u"b.tga"_s);
    QCOMPARE(refused.first().note, note.arg(changed));
    // A check stopped before it began finds nothing.
    QVERIFY(checkLater(start, true).isEmpty());
}

// With Include subfolders ticked, a file of a subfolder is selected as the tree lists it.
void tst_StartPaths::subfoldersFilesWithTheTree()
{
    const StartPaths start =
        resolveStartPaths({m_dir->filePath(u"one/a.png"_s), m_dir->filePath(u"one/inner/d.png"_s),
                           m_dir->filePath(u"two/c.png"_s)},
                          m_dir->path(), true);
    QCOMPARE(start.selected, (QStringList{u"a.png"_s, u"inner/d.png"_s}));
    QVERIFY(!start.listing); // the file list walks the tree itself
    QCOMPARE(start.notes.size(), 1);
    QVERIFY(start.notes.first().contains(u"is not in"));
}

void tst_StartPaths::unreadableIsReported()
{
    const QString locked = m_dir->filePath(u"one/a.png"_s);
    QVERIFY(QFile::setPermissions(locked, QFileDevice::WriteOwner));
    StartPaths start;
    asOrdinaryUser([&] { start = resolveStartPaths({locked}, m_dir->path()); });
    QVERIFY(start.folder.isEmpty());
    QCOMPARE(start.notes, QStringList{u"Not opened: \"%1\" cannot be read."_s.arg(locked)});
}

void tst_StartPaths::urlsKeepNamesWhole()
{
    const QString odd = m_dir->filePath(u"one/"_s + nonUtf8FileNames().first());
    const QUrl url(QString::fromLatin1("file://" + encodeFileName(odd).toPercentEncoding("/")));
    QCOMPARE(localPathOfUrl(url), odd);
    QCOMPARE(localPathOfUrl(QUrl::fromLocalFile(u"/tmp/a b.png"_s)), u"/tmp/a b.png"_s);
    QCOMPARE(localPathOfUrl(QUrl(u"https://example.org/a.png"_s)), QString());
}

QTEST_GUILESS_MAIN(tst_StartPaths)
#include "tst_startpaths.moc"
