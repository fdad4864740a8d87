#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include "engine/formats/imageheader.h"

using namespace Qt::StringLiterals;

// The pixels a header gives, against pictures the installed ImageMagick writes, and headers
// that must not count.
class tst_ImageHeader : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void picturesImageMagickWrites_data();
    void picturesImageMagickWrites();
    void headersThatDoNotCount_data();
    void headersThatDoNotCount();
    void onlyRegularFilesAreRead();

private:
    QTemporaryDir m_dir;
};

void tst_ImageHeader::picturesImageMagickWrites_data()
{
    QTest::addColumn<QStringList>("make"); // convert's arguments before the output
    QTest::addColumn<QString>("output");
    QTest::addColumn<qint64>("pixels");
    const QStringList still{u"-size"_s, u"37x23"_s, u"gradient:red-blue"_s};
    const QStringList frames{u"-size"_s, u"37x23"_s, u"xc:red"_s, u"xc:green"_s, u"xc:blue"_s};
    for (const char *format : {"png", "jpg", "bmp", "bmp3", "tga", "ppm", "pgm", "pbm", "tif", "webp"})
        QTest::newRow(format) << still << u"%1:still.%1"_s.arg(QLatin1String(format)) << qint64(37 * 23);
    QTest::newRow("progressive jpg") << still + QStringList{u"-interlace"_s, u"JPEG"_s} << u"p.jpg"_s
                                     << qint64(37 * 23);
    QTest::newRow("gif of three frames") << frames << u"frames.gif"_s << qint64(3 * 37 * 23);
    QTest::newRow("tif of three pages") << frames << u"pages.tif"_s << qint64(3 * 37 * 23);
    QTest::newRow("line art 6000x6000") << QStringList{u"-size"_s, u"6000x6000"_s,          u"xc:white"_s,
                                                       u"-draw"_s, u"line 0,0 5999,5999"_s, u"-monochrome"_s}
                                        << u"scan.png"_s << qint64(6000) * 6000;
}

void tst_ImageHeader::picturesImageMagickWrites()
{
    QFETCH(QStringList, make);
    QFETCH(QString, output);
    QFETCH(qint64, pixels);
    const QString path = m_dir.filePath(output.section(u':', -1));
    const QString prefix = output.contains(u':') ? output.section(u':', 0, 0) + u':' : QString();
    QProcess convert;
    convert.start(u"convert"_s, make + QStringList{prefix + path});
    QVERIFY(convert.waitForFinished(60000) && convert.exitCode() == 0);
    QCOMPARE(readHeaderPixels(path, 128 * 1024), pixels);
    // The frames the converter reads back: a PNM file may hold several, which are not counted.
    const bool pnm = QStringList{u"ppm"_s, u"pgm"_s, u"pbm"_s}.contains(output.section(u':', 0, 0));
    const qint64 frames = pnm ? 0 : output.startsWith(u"frames") || output.startsWith(u"pages") ? 3 : 1;
    QCOMPARE(readHeaderFrames(path, 128 * 1024), int(frames));
}

void tst_ImageHeader::headersThatDoNotCount_data()
{
    QTest::addColumn<QByteArray>("head");
    const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray::fromHex("0000000d49484452");
    QTest::newRow("no picture") << QByteArray("input");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("png cut short") << png + QByteArray::fromHex("0000");
    QTest::newRow("png of no width") << png + QByteArray::fromHex("0000000000000010");
    QTest::newRow("gif cut before its end") << QByteArray("GIF89a") + QByteArray::fromHex("0100010000000021");
    QTest::newRow("tga of an unknown type") << QByteArray::fromHex("000007000000000000000000010001001800");
}

void tst_ImageHeader::headersThatDoNotCount()
{
    QFETCH(QByteArray, head);
    QCOMPARE(headerPixels(head), 0);
    QCOMPARE(headerFrames(head), 0);
}

// A FIFO in place of a picture is not opened for reading: nothing waits for a writer.
void tst_ImageHeader::onlyRegularFilesAreRead()
{
    const QString fifo = m_dir.filePath(u"fifo.png"_s);
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QCOMPARE(readHeaderPixels(fifo, 128 * 1024), 0);
    QCOMPARE(readHeaderPixels(m_dir.filePath(u"missing.png"_s), 128 * 1024), 0);
}

QTEST_GUILESS_MAIN(tst_ImageHeader)
#include "tst_imageheader.moc"
