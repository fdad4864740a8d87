#include <QTest>

#include "engine/thumbnails/exifthumbnail.h"
#include "support/exifjpeg.h"

using namespace Qt::StringLiterals;

namespace {

// Only the markers matter to the reader: it never decodes what it finds.
const QByteArray PhotoBytes = "\xFF\xD8\xFF\xDB\x00\x04\x01\x02\xFF\xDA scan data \xFF\xD9"_ba;
const QByteArray ThumbnailBytes = "\xFF\xD8\xFF\xE0 a small picture \xFF\xD9"_ba;

} // namespace

class tst_ExifThumbnail : public QObject {
    Q_OBJECT

private slots:
    void readsWhatTheCameraWrote_data();
    void readsWhatTheCameraWrote();
};

void tst_ExifThumbnail::readsWhatTheCameraWrote_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QByteArray>("thumbnail");

    const QByteArray little = withExifThumbnail(PhotoBytes, ThumbnailBytes, 6);
    QTest::newRow("Intel order, on its side") << little << 6 << ThumbnailBytes;
    QTest::newRow("Motorola order, upside down")
        << withExifThumbnail(PhotoBytes, ThumbnailBytes, 3, true) << 3 << ThumbnailBytes;
    QTest::newRow("no EXIF block") << PhotoBytes << 1 << QByteArray();
    QTest::newRow("an orientation EXIF does not have")
        << withExifThumbnail(PhotoBytes, ThumbnailBytes, 9) << 1 << ThumbnailBytes;

    QByteArray tooLong = little;
    const qsizetype lengthAt = tooLong.indexOf(ThumbnailBytes) - 4 - 4; // the length entry's value
    tooLong[lengthAt + 1] = '\x7F';
    QTest::newRow("thumbnail past the block's end") << tooLong << 6 << QByteArray();
    QTest::newRow("cut short in the block") << little.left(40) << 1 << QByteArray();

    QByteArray notJpeg = ThumbnailBytes;
    notJpeg.replace(0, 3, "BM!");
    QTest::newRow("thumbnail that is no JPEG")
        << withExifThumbnail(PhotoBytes, notJpeg, 1) << 1 << QByteArray();
    QTest::newRow("no JPEG at all") << "\x89PNG\r\n\x1a\n"_ba + little << 1 << QByteArray();
}

void tst_ExifThumbnail::readsWhatTheCameraWrote()
{
    QFETCH(QByteArray, file);
    QFETCH(int, orientation);
    QFETCH(QByteArray, thumbnail);
    const JpegExif exif = readJpegExif(file);
    QCOMPARE(exif.orientation, orientation);
    QCOMPARE(exif.thumbnail, thumbnail);
}

QTEST_APPLESS_MAIN(tst_ExifThumbnail)
#include "tst_exifthumbnail.moc"
