// The files a thumbnail is made from: the image opened without ever blocking, and the shared
// thumbnail cache's names.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include "engine/thumbnails/imagefile.h"
#include "engine/thumbnails/sharedthumbnails.h"

using namespace Qt::StringLiterals;

class tst_ThumbnailFiles : public QObject {
    Q_OBJECT

private slots:
    void opensOnlyRegularFiles_data();
    void opensOnlyRegularFiles();
    void namesTheSharedThumbnail_data();
    void namesTheSharedThumbnail();
    void sharedThumbnailMustBeOfTheFileAsItIs();
};

void tst_ThumbnailFiles::opensOnlyRegularFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("problem");
    QTest::newRow("a photo") << u"photo.jpg"_s << QString();
    QTest::newRow("a link to it") << u"link.jpg"_s << QString();
    // Opening a FIFO for reading waits for a writer: it would hang the thread for good.
    QTest::newRow("a FIFO") << u"fifo.jpg"_s << u"Not an image: a FIFO, which is not read."_s;
    QTest::newRow("a folder") << u"folder.jpg"_s << u"Not an image: a folder, which is not read."_s;
    QTest::newRow("gone") << u"gone.jpg"_s << u"Cannot be read: No such file or directory."_s;
}

void tst_ThumbnailFiles::opensOnlyRegularFiles()
{
    QFETCH(QString, name);
    QFETCH(QString, problem);
    QTemporaryDir dir;
    QFile photo(dir.filePath(u"photo.jpg"_s));
    QVERIFY(photo.open(QIODevice::WriteOnly));
    photo.write("\xFF\xD8\xFF photo");
    photo.close();
    QVERIFY(QFile::link(photo.fileName(), dir.filePath(u"link.jpg"_s)));
    QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath(u"fifo.jpg"_s)).constData(), 0600), 0);
    QVERIFY(QDir(dir.path()).mkdir(u"folder.jpg"_s));

    const ImageFile file = ImageFile::open(dir.filePath(name));
    QCOMPARE(file.problem(), problem);
    QCOMPARE(file.isOpen(), problem.isEmpty());
    if (file.isOpen()) {
        QCOMPARE(file.head(3), "\xFF\xD8\xFF"_ba);
        QCOMPARE(file.head(1000), "\xFF\xD8\xFF photo"_ba);
    }
}

void tst_ThumbnailFiles::namesTheSharedThumbnail_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("uri");
    QTest::addColumn<QString>("md5");
    // The freedesktop specification's own example.
    QTest::newRow("plain") << u"/home/jens/photos/me.png"_s << "file:///home/jens/photos/me.png"_ba
                           << u"c6ee772d9e49320e97ec29a7eb5b1697"_s;
    QTest::newRow("blank, accent, percent and hash")
        << u"/p/été 100%#1.jpg"_s << "file:///p/%C3%A9t%C3%A9%20100%25%231.jpg"_ba << QString();
}

void tst_ThumbnailFiles::namesTheSharedThumbnail()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, uri);
    QFETCH(QString, md5);
    QCOMPARE(sharedThumbnailUri(path), uri);
    if (!md5.isEmpty())
        QCOMPARE(sharedThumbnailPath(u"/c"_s, path), u"/c/thumbnails/normal/"_s + md5 + u".png"_s);
}

void tst_ThumbnailFiles::sharedThumbnailMustBeOfTheFileAsItIs()
{
    const QString path = u"/p/a.jpg"_s;
    QVERIFY(isSharedThumbnailOf(u"file:///p/a.jpg"_s, u"1700000000"_s, path, 1700000000));
    QVERIFY(!isSharedThumbnailOf(u"file:///p/a.jpg"_s, u"1700000000"_s, path, 1700000001)); // changed since
    QVERIFY(!isSharedThumbnailOf(u"file:///p/b.jpg"_s, u"1700000000"_s, path, 1700000000)); // another file
    QVERIFY(!isSharedThumbnailOf(QString(), QString(), path, 0));
}

QTEST_APPLESS_MAIN(tst_ThumbnailFiles)
#include "tst_thumbnailfiles.moc"
