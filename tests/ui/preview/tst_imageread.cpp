/*
 * Checks the preview's image reading: fitting to a size, clipping a part, refusing a source
 * without opening it, and refusing an image that is too large in memory. initTestCase() makes one
 * small JPEG, from which the orientation test writes turned copies into the shared folder.
 * readImage() is called directly with a path, a size to fit and a clip, and for turned images its
 * result is held against QImageReader's.
 */
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include "engine/files/filechecks.h"
#include "engine/files/nativename.h"
#include "support/exiforientation.h"
#include "ui/preview/imageread.h"

// The preview's reads, as the worker thread makes them.
class tst_ImageRead : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void clipOfTheUprightImage_data();
    void clipOfTheUprightImage();
    void fifoIsRefusedUnopened();
    void overQtsLimitIsRefusedWithItsSize();

private:
    QTemporaryDir m_folder;
    QString m_plain; // a 3 x 2 JPEG of four colours, nearly lossless
};

namespace {

// JPEG shifts colours a little, so up to 39 per channel is let pass. The four colours used here
// differ from one another by 255 in at least one channel and cannot be confused.
bool near(QRgb a, QRgb b)
{
    return qAbs(qRed(a) - qRed(b)) < 40 && qAbs(qGreen(a) - qGreen(b)) < 40 && qAbs(qBlue(a) - qBlue(b)) < 40;
}

} // namespace

void tst_ImageRead::initTestCase()
{
    // The top row becomes green, red, blue and the bottom row white, red, red. The four corners
    // all differ, so each of the eight orientations gives a picture of its own and a wrong turn or
    // mirror is noticed.
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    image.setPixel(0, 0, qRgb(0, 255, 0));
    image.setPixel(2, 0, qRgb(0, 0, 255));
    image.setPixel(0, 1, qRgb(255, 255, 255));
    m_plain = m_folder.filePath(QStringLiteral("plain.jpg"));
    QVERIFY(image.save(m_plain, "JPEG", 100));
}

void tst_ImageRead::clipOfTheUprightImage_data()
{
    QTest::addColumn<int>("orientation");
    for (int orientation = 1; orientation <= 8; ++orientation)
        QTest::addRow("orientation %d", orientation) << orientation;
}

// Every pixel of the upright image, read alone as a clip, is the one Qt shows there.
void tst_ImageRead::clipOfTheUprightImage()
{
    QFETCH(int, orientation);
    QFile plain(m_plain);
    QVERIFY(plain.open(QIODevice::ReadOnly));
    const QString path = m_folder.filePath(QStringLiteral("o%1.jpg").arg(orientation));
    QFile turned(path);
    QVERIFY(turned.open(QIODevice::WriteOnly)
            && turned.write(withExifOrientation(plain.readAll(), orientation)) > 0);
    // Closed before it is read again, so that the bytes are in the file and not in a buffer.
    turned.close();
    QImageReader reference(path);
    reference.setAutoTransform(true);
    const QImage upright = reference.read();
    QVERIFY(!upright.isNull());

    // The size to fit is larger than the image, which must not be enlarged. "stored" stays 3 x 2
    // as in the file, while "upright" is 2 x 3 for orientations 5 to 8, which swap the sides.
    const ImageRead whole = readImage({path, QSize(100, 100), {}});
    QCOMPARE(whole.stored, QSize(3, 2));
    QCOMPARE(whole.upright, upright.size());
    QCOMPARE(whole.image.size(), upright.size());
    for (int y = 0; y < upright.height(); ++y)
        for (int x = 0; x < upright.width(); ++x) {
            // The clip is given in upright coordinates, so the reader has to map it back to the
            // stored pixels before cutting.
            const ImageRead pixel = readImage({path, {}, QRect(x, y, 1, 1)});
            QCOMPARE(pixel.image.size(), QSize(1, 1));
            QVERIFY2(near(pixel.image.pixel(0, 0), upright.pixel(x, y)),
                     qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
        }
}

// Opened, a FIFO without a writer would hold the reading thread for good.
void tst_ImageRead::fifoIsRefusedUnopened()
{
    const QString path = m_folder.filePath(QStringLiteral("fifo.png"));
    QVERIFY(::mkfifo(encodeFileName(path).constData(), 0600) == 0);
    const ImageRead read = readImage({path, QSize(100, 100), {}});
    QCOMPARE(read.problem, sourceProblem(path));
    QVERIFY(read.image.isNull());
    // The problem text alone reports the FIFO; the refused flag stays clear, unlike for the
    // oversized image below.
    QVERIFY(!read.refused);
}

void tst_ImageRead::overQtsLimitIsRefusedWithItsSize()
{
    const QString path = m_folder.filePath(QStringLiteral("large.png"));
    QImage large(1200, 1000, QImage::Format_RGB32);
    large.fill(Qt::blue);
    QVERIFY(large.save(path));
    // The limit holds for the whole process. The guard puts it back even when a failed check
    // returns early from the test.
    const int limit = QImageReader::allocationLimit();
    const auto restore = qScopeGuard([limit] { QImageReader::setAllocationLimit(limit); });
    QImageReader::setAllocationLimit(1);
    // Fitted, Qt's reader scales as it reads; whole, it would hold 4.8 MB.
    const ImageRead read = readImage({path, QSize(2000, 2000), {}});
    QVERIFY(read.refused);
    QVERIFY(read.image.isNull());
    // The size and the byte count are still filled in for a refused image, so they can be shown in
    // place of the picture.
    QCOMPARE(read.upright, QSize(1200, 1000));
    QCOMPARE(read.bytes, QFileInfo(path).size());
}

// Runs on a QCoreApplication: QImage and QImageReader need no window system.
QTEST_GUILESS_MAIN(tst_ImageRead)
#include "tst_imageread.moc"
