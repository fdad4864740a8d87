#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "engine/formats/imageformats.h"
#include "engine/formats/readableformats.h"
#include "support/environment.h"

using namespace Qt::StringLiterals;

// Which files the "All images" wildcard takes: the formats the converter reads, as it lists
// them, and the extensions their files carry.
class tst_ImageFormats : public QObject {
    Q_OBJECT

private slots:
    void listIsRead_data();
    void listIsRead();
    void onlyImagesHaveExtensions();
    void extensionMatch_data();
    void extensionMatch();
    void realConverterAnswers();
    void noAnswerGivesNone_data();
    void noAnswerGivesNone();

private:
    QStringList probe();
};

void tst_ImageFormats::listIsRead_data()
{
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QStringList>("formats");
    const QByteArray head =
        "   Format  Module    Mode  Description\n"
        "-------------------------------------------------------------------------------\n";
    QTest::newRow("ImageMagick 6")
        << head
               + "      JPE* JPEG      rw-   Joint Photographic Experts Group JFIF\n"
                 "      BRF* BRAILLE   -w-   BRF ASCII Braille format\n"
                 "     DCM* DCM       r--   Digital Imaging and Communications\n"
                 "           see part 5 which describes the image encoding (RLE)\n"
                 "     TIFF* TIFF      rw+   Tagged Image File Format (LIBTIFF)\n"
        << QStringList{u"JPE"_s, u"DCM"_s, u"TIFF"_s};
    QTest::newRow("ImageMagick 7, no stars, dashes in names")
        << head
               + "     AVIF  HEIC      rw+   AV1 Image File Format (1.17.0)\n"
                 "SPARSE-COLOR* TXT       -w+   Sparse Color\n"
                 "  PANGO* PANGO     r--   Pango Markup Language\r\n"
        << QStringList{u"AVIF"_s, u"PANGO"_s};
    QTest::newRow("nothing") << QByteArray() << QStringList();
}

void tst_ImageFormats::listIsRead()
{
    QFETCH(QByteArray, output);
    QTEST(readableFormats(output), "formats");
}

void tst_ImageFormats::onlyImagesHaveExtensions()
{
    const QStringList extensions =
        imageExtensions({u"TXT"_s, u"JPEG"_s, u"PDF"_s, u"TIFF"_s, u"WEBP"_s, u"XMP"_s, u"MP4"_s});
    QCOMPARE(extensions,
             (QStringList{u"jpg"_s, u"jpeg"_s, u"jpe"_s, u"jfif"_s, u"tif"_s, u"tiff"_s, u"webp"_s}));
    QCOMPARE(extensionsWildcard({u"jpg"_s, u"webp"_s}), u"*.jpg;*.webp"_s);
    for (const char *common :
         {"jpg", "jpeg", "png", "gif", "tif", "webp", "heic", "avif", "tga", "psd", "bmp"})
        QVERIFY2(commonImageExtensions().contains(QString::fromLatin1(common)), common);
}

void tst_ImageFormats::extensionMatch_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("image");
    QTest::newRow("jpg") << u"IMG_0001.jpg"_s << true;
    QTest::newRow("upper case") << u"IMG_0001.JPG"_s << true;
    QTest::newRow("sidecar") << u"IMG_0001.xmp"_s << false;
    QTest::newRow("text") << u"notes.txt"_s << false;
    QTest::newRow("no extension") << u"jpg"_s << false;
    QTest::newRow("extension inside") << u"a.jpg.txt"_s << false;
}

void tst_ImageFormats::extensionMatch()
{
    QFETCH(QString, name);
    QTEST(hasExtensionAmong(name, commonImageExtensions()), "image");
}

QStringList tst_ImageFormats::probe()
{
    ReadableFormatsProbe probe;
    QSignalSpy finished(&probe, &ReadableFormatsProbe::finished);
    probe.start();
    probe.start(); // one question at a time
    if (!finished.wait(60000))
        return {u"<no answer>"_s};
    QTest::qWait(0); // a second answer would come from the event loop too
    if (finished.size() != 1)
        return {u"<%1 answers>"_s.arg(finished.size())};
    return finished.constFirst().constFirst().toStringList();
}

void tst_ImageFormats::realConverterAnswers()
{
    const QStringList extensions = probe();
    for (const char *read : {"jpg", "jpeg", "png", "gif", "tif", "tiff", "webp"})
        QVERIFY2(extensions.contains(QString::fromLatin1(read)), qPrintable(extensions.join(u' ')));
    for (const char *other : {"txt", "xmp", "pdf"})
        QVERIFY2(!extensions.contains(QString::fromLatin1(other)), other);
}

void tst_ImageFormats::noAnswerGivesNone_data()
{
    QTest::addColumn<QByteArray>("exitStatus"); // empty: no converter on PATH
    QTest::newRow("no converter") << QByteArray();
    QTest::newRow("converter fails") << "1"_ba;
}

void tst_ImageFormats::noAnswerGivesNone()
{
    QFETCH(QByteArray, exitStatus);
    QTemporaryDir empty;
    ScopedEnvironment environment;
    if (exitStatus.isEmpty()) {
        environment.putFirstOnPath(empty.path(), false);
    } else {
        environment.putFirstOnPath(QStringLiteral(FAKECONVERT_DIR));
        environment.set("FAKECONVERT_EXIT", exitStatus);
    }
    QCOMPARE(probe(), QStringList());
}

QTEST_GUILESS_MAIN(tst_ImageFormats)
#include "tst_imageformats.moc"
