#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include "engine/thumbnails/sharedthumbnails.h"
#include "support/environment.h"
#include "support/exifjpeg.h"
#include "ui/thumbnails/thumbnailmaker.h"

using namespace Qt::StringLiterals;

namespace {

QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Left half red, right half blue: which way it was turned shows.
QImage halves(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::blue);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width / 2; ++x)
            image.setPixel(x, y, qRgb(255, 0, 0));
    return image;
}

bool isReddish(QRgb pixel)
{
    return qRed(pixel) > 180 && qBlue(pixel) < 80;
}

void putBigEndian(QByteArray &bytes, qsizetype at, quint32 value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes[at + i] = char(value >> (8 * (size - 1 - i)));
}

quint32 crc32(QByteArrayView bytes)
{
    quint32 crc = 0xFFFFFFFF;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
    }
    return ~crc;
}

// Files of a few hundred bytes whose headers declare width x height: decompression bombs.
QByteArray declaringPng(quint32 width, quint32 height)
{
    QByteArray png = encoded(QImage(4, 4, QImage::Format_RGB32), "PNG");
    putBigEndian(png, 16, width, 4);
    putBigEndian(png, 20, height, 4);
    putBigEndian(png, 29, crc32(QByteArrayView(png).sliced(12, 17)), 4); // the header's own checksum
    return png;
}

QByteArray declaringJpeg(quint16 width, quint16 height)
{
    QByteArray jpeg = encoded(QImage(8, 8, QImage::Format_RGB32), "JPEG");
    const qsizetype frame = jpeg.indexOf("\xFF\xC0");
    putBigEndian(jpeg, frame + 5, height, 2);
    putBigEndian(jpeg, frame + 7, width, 2);
    return jpeg;
}

} // namespace

class tst_ThumbnailMaker : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cameraThumbnailIsShownUpright_data();
    void cameraThumbnailIsShownUpright();
    void otherImagesAreReadSmall();
    void filesWithoutThumbnailSayWhy_data();
    void filesWithoutThumbnailSayWhy();
    void sharedCacheIsUsedOnlyForTheFileAsItIs();

private:
    QString write(const QString &name, const QByteArray &bytes);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ScopedEnvironment> m_environment;
};

void tst_ThumbnailMaker::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_environment = std::make_unique<ScopedEnvironment>();
    m_environment->set("XDG_CACHE_HOME", QFile::encodeName(m_dir->filePath(u"cache"_s)));
}

QString tst_ThumbnailMaker::write(const QString &name, const QByteArray &bytes)
{
    QFile file(m_dir->filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write a test file");
    return file.fileName();
}

void tst_ThumbnailMaker::cameraThumbnailIsShownUpright_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<bool>("tall");
    QTest::addColumn<QPoint>("redAt"); // where the stored left edge ends up, in a 48 px box
    QTest::newRow("as stored") << 1 << false << QPoint(2, 18);
    QTest::newRow("turn a quarter clockwise") << 6 << true << QPoint(18, 2);
    QTest::newRow("upside down") << 3 << false << QPoint(45, 18);
    QTest::newRow("turn a quarter counterclockwise") << 8 << true << QPoint(18, 45);
    QTest::newRow("mirrored") << 2 << false << QPoint(45, 18);
}

// The photo itself is green and the embedded thumbnail red and blue: the thumbnail is what
// is shown, turned as the camera's orientation says.
void tst_ThumbnailMaker::cameraThumbnailIsShownUpright()
{
    QFETCH(int, orientation);
    QFETCH(bool, tall);
    QFETCH(QPoint, redAt);
    QImage photo(640, 480, QImage::Format_RGB32);
    photo.fill(Qt::green);
    const QString path =
        write(u"IMG_0001.JPG"_s,
              withExifThumbnail(encoded(photo, "JPEG"), encoded(halves(160, 120), "JPEG"), orientation));
    const ThumbnailResult result = makeThumbnail(path, 48);
    QVERIFY2(result.problem.isEmpty(), qPrintable(result.problem));
    QCOMPARE(result.image.size(), tall ? QSize(36, 48) : QSize(48, 36));
    const QImage image = result.image.convertToFormat(QImage::Format_RGB32);
    QVERIFY(isReddish(image.pixel(redAt.x() * image.width() / 48, redAt.y() * image.height() / 48)));
}

void tst_ThumbnailMaker::otherImagesAreReadSmall()
{
    const QString png = write(u"wide.png"_s, encoded(halves(400, 100), "PNG"));
    const ThumbnailResult result = makeThumbnail(png, 48);
    QCOMPARE(result.image.size(), QSize(48, 12));
    // A JPEG without EXIF thumbnail is read at a reduced size, its orientation applied.
    const QString jpeg = write(u"plain.jpg"_s, encoded(halves(300, 200), "JPEG"));
    QCOMPARE(makeThumbnail(jpeg, 48).image.size(), QSize(48, 32));
}

void tst_ThumbnailMaker::filesWithoutThumbnailSayWhy_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes"); // none for a FIFO
    QTest::addColumn<QString>("problemStart");
    QTest::addColumn<bool>("wantsConverter");
    QTest::newRow("decompression bomb") << u"bomb.png"_s << declaringPng(60000, 60000)
                                        << u"Too big: it declares 60000 × 60000 pixels"_s << false;
    QTest::newRow("JPEG bomb") << u"bomb.jpg"_s << declaringJpeg(60000, 60000)
                               << u"Too big: it declares 60000 × 60000 pixels"_s << false;
    QTest::newRow("FIFO named like a photo")
        << u"fifo.jpg"_s << QByteArray() << u"Not an image: a FIFO, which is not read."_s << false;
    QTest::newRow("text") << u"README"_s << "Read me first.\n"_ba << u"Not an image"_s << false;
    QTest::newRow("sidecar") << u"IMG_0001.xmp"_s << "<x:xmpmeta/>"_ba << u"Not an image"_s << false;
    QTest::newRow("format Qt cannot read") << u"photo.heic"_s
                                           << "\0\0\0\x18"
                                              "ftypheic"_ba
                                           << QString() << true;
}

void tst_ThumbnailMaker::filesWithoutThumbnailSayWhy()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, problemStart);
    QFETCH(bool, wantsConverter);
    const QString path = m_dir->filePath(name);
    if (bytes.isEmpty())
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); // a read would wait for ever
    else
        write(name, bytes);
    const ThumbnailResult result = makeThumbnail(path, 48);
    QVERIFY(result.image.isNull());
    QVERIFY2(result.problem.startsWith(problemStart), qPrintable(result.problem));
    QCOMPARE(result.problem.isEmpty(), problemStart.isEmpty());
    QCOMPARE(result.wantsConverter, wantsConverter);
}

// A file manager's thumbnail is taken when its URI and time are those of the file as it is.
void tst_ThumbnailMaker::sharedCacheIsUsedOnlyForTheFileAsItIs()
{
    const QString path = write(u"photo.png"_s, encoded(halves(400, 300), "PNG"));
    const qint64 modified = QFileInfo(path).lastModified().toSecsSinceEpoch();
    QVERIFY(QDir().mkpath(m_dir->filePath(u"cache/thumbnails/normal"_s)));
    const auto cacheWith = [&](qint64 mtime) {
        QImage cached(128, 128, QImage::Format_RGB32);
        cached.fill(Qt::yellow);
        cached.setText(u"Thumb::URI"_s, QString::fromLatin1(sharedThumbnailUri(path)));
        cached.setText(u"Thumb::MTime"_s, QString::number(mtime));
        QVERIFY(cached.save(sharedThumbnailPath(cacheHome(), path), "PNG"));
    };
    cacheWith(modified);
    QCOMPARE(makeThumbnail(path, 48).image.pixel(10, 10), qRgb(255, 255, 0));
    cacheWith(modified - 60); // of an older state of the file
    QCOMPARE(makeThumbnail(path, 48).image.size(), QSize(48, 36));
}

QTEST_MAIN(tst_ThumbnailMaker)
#include "tst_thumbnailmaker.moc"
