#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

#include "engine/files/nativename.h"
#include "engine/listing/filelisting.h"
#include "engine/listing/wildcard.h"

using namespace Qt::StringLiterals;

class tst_FileListing : public QObject {
    Q_OBJECT

private slots:
    void init();
    void listsRegularFilesAndLinksToThem();
    void sortsWithoutRegardToCase();
    void appliesThePattern();
    void namesThatAreNotUtf8StayWhole();
    void findsAnEntryByItsExactName();
    void unreadableFolderThrows_data();
    void unreadableFolderThrows();

private:
    void touch(const QString &name);
    QStringList list(const char *pattern) const;

    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_FileListing::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void tst_FileListing::touch(const QString &name)
{
    QFile file(m_dir->filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
}

QStringList tst_FileListing::list(const char *pattern) const
{
    return listFolderFiles(m_dir->path(), WildcardPattern(QString::fromUtf8(pattern)));
}

void tst_FileListing::listsRegularFilesAndLinksToThem()
{
    touch(QStringLiteral("photo.tga"));
    touch(QStringLiteral(".hidden.tga"));
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("folder.tga")));
    QVERIFY(QFile::link(m_dir->filePath(QStringLiteral("photo.tga")),
                        m_dir->filePath(QStringLiteral("link.tga"))));
    QVERIFY(QFile::link(m_dir->filePath(QStringLiteral("folder.tga")),
                        m_dir->filePath(QStringLiteral("dirlink.tga"))));
    QVERIFY(QFile::link(m_dir->filePath(QStringLiteral("missing")),
                        m_dir->filePath(QStringLiteral("broken.tga"))));

    QCOMPARE(list("*.*"), (QStringList{u"link.tga"_s, u"photo.tga"_s}));
}

void tst_FileListing::sortsWithoutRegardToCase()
{
    for (const char *name : {"b.png", "C.png", "a.png", "B.png", "A2.png"})
        touch(QString::fromUtf8(name));
    QCOMPARE(list("*.*"), (QStringList{u"a.png"_s, u"A2.png"_s, u"B.png"_s, u"b.png"_s, u"C.png"_s}));
}

void tst_FileListing::appliesThePattern()
{
    for (const char *name : {"a.tga", "b.PNG", "c.png", "README"})
        touch(QString::fromUtf8(name));
    QCOMPARE(list("*.png"), (QStringList{u"b.PNG"_s, u"c.png"_s}));
    QCOMPARE(list("*."), QStringList{u"README"_s});
    QCOMPARE(list(""), QStringList());
}

void tst_FileListing::namesThatAreNotUtf8StayWhole()
{
    const QList<QByteArray> names{"\xff.png", "\xef\xbf\xbd.png", "caf\xe9.JPG", "\xff\xfe"};
    for (const QByteArray &name : names) {
        const int fd =
            ::open((QFile::encodeName(m_dir->path()) + '/' + name).constData(), O_CREAT | O_WRONLY, 0644);
        QVERIFY(fd >= 0 && ::close(fd) == 0);
    }
    // Two names that look alike are two rows; the pattern ignores case around stray bytes.
    QCOMPARE(list("*.png"), (QStringList{decodeFileName("\xff.png"), decodeFileName("\xef\xbf\xbd.png")}));
    QCOMPARE(list("caf?.jpg"), QStringList{decodeFileName("caf\xe9.JPG")});
    QCOMPARE(list("*."), QStringList{decodeFileName("\xff\xfe")});
    for (const QByteArray &name : names) // QTemporaryDir removes only names that are UTF-8
        QCOMPARE(::unlink((QFile::encodeName(m_dir->path()) + '/' + name).constData()), 0);
}

// Found by a right guess or a search, never by a name that differs in case or by one of a
// subfolder appended after the folder's own entries.
void tst_FileListing::findsAnEntryByItsExactName()
{
    for (const char *name : {"b.png", "B.png", "a.png", "C.png", "\xc3\xa9t\xc3\xa9.png"})
        touch(QString::fromUtf8(name));
    FolderListing listing = FolderListing::read(m_dir->path());
    QVERIFY(QDir(m_dir->path()).mkdir(u"sub"_s));
    QFile inner(m_dir->filePath(u"sub/d.png"_s));
    QVERIFY(inner.open(QIODevice::WriteOnly));
    listing.append(FolderListing::read(m_dir->filePath(u"sub"_s)), u"sub"_s);
    for (int entry = 0; entry < 5; ++entry) {
        const QString name = listing.name(entry);
        QCOMPARE(listing.find(name), entry);
        QCOMPARE(listing.find(name, entry), entry);           // the right guess
        QCOMPARE(listing.find(name, (entry + 1) % 5), entry); // a wrong one
    }
    QCOMPARE(listing.find(u"A.png"_s), -1);
    QCOMPARE(listing.find(u"c.png"_s, 3), -1);
    QCOMPARE(listing.find(u"zz.png"_s, 99), -1);
    QCOMPARE(listing.name(5), u"sub/d.png"_s);
    QCOMPARE(listing.find(u"sub/d.png"_s), -1);
    QCOMPARE(listing.find(u"d.png"_s), -1);
}

void tst_FileListing::unreadableFolderThrows_data()
{
    QTest::addColumn<QString>("folder");
    QTest::newRow("missing") << u"missing"_s;
    QTest::newRow("a file") << u"file.png"_s;
}

void tst_FileListing::unreadableFolderThrows()
{
    QFETCH(QString, folder);
    touch(QStringLiteral("file.png"));
    QVERIFY_THROWS_EXCEPTION(FolderError,
                             listFolderFiles(m_dir->filePath(folder), WildcardPattern(u"*.*"_s)));
}

QTEST_GUILESS_MAIN(tst_FileListing)
#include "tst_filelisting.moc"
