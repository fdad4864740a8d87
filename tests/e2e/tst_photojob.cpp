// The everyday photo job through the real window and the real ImageMagick: camera photos
// beside their sidecars, turned upright, made smaller and stripped of their metadata.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include "support/formcontrols.h"
#include "support/modalscript.h"
#include "support/recordinghost.h"
#include "ui/controls/zqbutton.h"
#include "ui/controls/zqbutton3.h"
#include "ui/mainwindow/filelistbox.h"
#include "ui/mainwindow/form1.h"
#include "ui/prompts/resizeprompt.h"
#include "windowfixture.h"

using namespace Qt::StringLiterals;

namespace {

RecordingHost *theHost = nullptr;

QString run(const QString &program, const QStringList &arguments)
{
    return QString::fromUtf8(ImageTools::run(program, arguments));
}

// What a camera writes: the orientation the photo is to be shown in, where it was taken, a
// comment and its colour profile (Adobe RGB). exiftool writes them into a JPEG that has no
// EXIF data yet.
bool tagAsCamera(const QString &path, int orientation)
{
    return run(u"exiftool"_s, {u"-q"_s, u"-overwrite_original"_s, u"-Orientation#=%1"_s.arg(orientation),
                               u"-Comment=private note"_s, u"-GPSLatitude=48.8583"_s, u"-GPSLatitudeRef=N"_s,
                               u"-GPSLongitude=2.2945"_s, u"-GPSLongitudeRef=E"_s, u"-Make=Camera"_s,
                               u"-ICC_Profile<=/usr/share/color/icc/compatibleWithAdobeRGB1998.icc"_s, path})
           != u"<failed>"_s;
}

// identify's full account, where every property and profile of the file shows.
QString everything(const QString &path)
{
    return run(u"identify"_s, {u"-verbose"_s, path});
}

QStringList metadataIn(const QString &account)
{
    QStringList found;
    for (const QString &mark : {u"exif:"_s, u"GPS"_s, u"comment:"_s, u"private note"_s, u"Profile-exif"_s})
        if (account.contains(mark))
            found << mark;
    return found;
}

} // namespace

class tst_PhotoJob : public QObject, public WindowFixture {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void eachOperationAlone_data();
    void eachOperationAlone();
    void cameraFolderThroughAllImages();
    void sidecarsThroughEveryFile();

private:
    void makePhoto(const QString &name, QSize stored, int orientation);
    void process();
};

void tst_PhotoJob::initTestCase()
{
    QVERIFY2(run(u"exiftool"_s, {u"-ver"_s}) != u"<failed>"_s,
             "exiftool (Debian's libimage-exiftool-perl) writes the camera's tags: scripts/install-deps");
    registerRecordingHost([](RecordingHost &host) { theHost = &host; });
}

void tst_PhotoJob::init()
{
    openWindow();
}

void tst_PhotoJob::cleanup()
{
    closeWindow();
    theHost = nullptr;
}

// A gradient from red at the top to blue at the bottom, as stored; the orientation says how
// it is to be shown.
void tst_PhotoJob::makePhoto(const QString &name, QSize stored, int orientation)
{
    QVERIFY(m_tools->make(in(name), u"JPEG"_s, stored));
    if (orientation > 0)
        QVERIFY(tagAsCamera(in(name), orientation));
}

void tst_PhotoJob::process()
{
    ModalScript unexpected;
    QTest::mouseClick(ui(m_form).zq_button1, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!ui(m_form).runController->isRunning(), 120000);
    QCOMPARE(unexpected.texts(), QStringList());
}

void tst_PhotoJob::eachOperationAlone_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("size");      // of the output, "width height"
    QTest::addColumn<bool>("stripped");     // no metadata left
    QTest::addColumn<bool>("keepsProfile"); // the output carries the photo's colour profile
    QTest::newRow("-auto-orient") << u"-auto-orient"_s << u"48 64"_s << false << true;
    QTest::newRow("-strip") << u"-strip"_s << u"64 48"_s << true << false;
    QTest::newRow("-strip keeping the profile") << u"-strip"_s << u"64 48"_s << true << true;
}

// Turned upright: width and height change places, the red top of the stored image becomes
// the right side, and the tag says no more turning is needed. Stripped: nothing of the
// camera's is left.
void tst_PhotoJob::eachOperationAlone()
{
    QFETCH(QString, operation);
    QFETCH(QString, size);
    QFETCH(bool, stripped);
    QFETCH(bool, keepsProfile);
    makePhoto(u"IMG_0001.jpg"_s, {64, 48}, 6);
    QCOMPARE(m_tools->identify(in(u"IMG_0001.jpg"_s), u"%[orientation]"_s), u"RightTop"_s);
    QCOMPARE(metadataIn(everything(in(u"IMG_0001.jpg"_s))).size(), 5);
    openFolder(in());
    selectFiles({u"IMG_0001.jpg"_s});
    {
        // -strip asks whether to keep the colour profile; the photo carries one.
        ModalScript choice({ModalScript::choose(keepsProfile)});
        checkOperation(operation);
        QCOMPARE(choice.answered(), operation == u"-strip"_s ? 1 : 0);
    }
    pickFormat(u"JPEG"_s);
    useDestination(out());
    process();

    const QString output = out(u"IMG_0001.JPEG"_s);
    QCOMPARE(m_tools->identify(output, u"%[profile:icc]"_s).isEmpty(), !keepsProfile);
    QCOMPARE(m_tools->identify(output, u"%w %h"_s), size);
    const QString orientation = m_tools->identify(output, u"%[orientation]"_s);
    const QString account = everything(output);
    if (stripped) {
        QCOMPARE(metadataIn(account), QStringList());
    } else {
        QVERIFY2(orientation == u"TopLeft"_s || orientation == u"Undefined"_s, qPrintable(orientation));
        // Turned clockwise: the stored top, red, is now the right side, its bottom, blue, the left.
        const QByteArray pixels = m_tools->rgb(output);
        const auto pixel = [&](int x, int y) { return pixels.mid((y * 48 + x) * 3, 3); };
        for (int y : {0, 63}) {
            QVERIFY2(quint8(pixel(47, y).at(0)) > 200 && quint8(pixel(47, y).at(2)) < 60, "red on the right");
            QVERIFY2(quint8(pixel(0, y).at(2)) > 200 && quint8(pixel(0, y).at(0)) < 60, "blue on the left");
        }
        QVERIFY(account.contains(u"private note"_s)); // turning alone keeps the metadata
    }
}

// The closing walk: "All images" leaves the sidecars and notes out, the three operations
// make each photo upright, at most 40 pixels wide and without metadata; a photo that is
// narrower already keeps its size. The resize prompt refuses a bad answer first.
void tst_PhotoJob::cameraFolderThroughAllImages()
{
    makePhoto(u"IMG_0001.jpg"_s, {64, 48}, 6);
    makePhoto(u"IMG_0002.JPG"_s, {32, 24}, 1);
    for (const char *other : {"IMG_0001.xmp", "IMG_0002.xmp", "notes.txt"}) {
        QFile file(in(QString::fromLatin1(other)));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("<x:xmpmeta/>") > 0);
    }
    openFolder(in());
    ui(m_form).Pattern1->setCurrentIndex(ui(m_form).Pattern1->findText(u"All images"_s));
    QCOMPARE(ui(m_form).file1->names(), (QStringList{u"IMG_0001.jpg"_s, u"IMG_0002.JPG"_s}));
    selectFiles(ui(m_form).file1->names());

    checkOperation(u"-auto-orient"_s);
    bool refused = false;
    auto prompt = std::make_unique<ModalScript>(QList<ModalScript::Action>{[&refused](QWidget *modal) {
        auto *dialog = qobject_cast<ResizePrompt *>(modal);
        QVERIFY(dialog);
        QVERIFY(dialog->Check1->isChecked());
        QTest::keyClicks(dialog->Text1, u"40 px"_s);
        refused = !dialog->Command1->isEnabled() && !dialog->Label5->text().isEmpty();
        dialog->Text1->setText(u"40"_s);
        dialog->Command1->click();
    }});
    checkOperation(u"-resize"_s);
    QCOMPARE(prompt->answered(), 1);
    QVERIFY(refused);
    prompt.reset();
    ModalScript choice({ModalScript::choose(false)});
    checkOperation(u"-strip"_s);
    QCOMPARE(choice.answered(), 1);
    pickFormat(u"JPEG"_s);
    useDestination(out());
    theHost->clear();
    process();

    const QVariantList logged = printedLines(*theHost);
    QCOMPARE(logged.size(), 2);
    QCOMPARE(logged.first().toString(),
             u"convert \"%1\" -auto-orient -resize \"40x>\" -strip  JPEG:\"%2\""_s.arg(
                 in(u"IMG_0001.jpg"_s), out(u"IMG_0001.JPEG"_s)));
    QCOMPARE(m_tools->identify(out(u"IMG_0001.JPEG"_s), u"%w %h"_s), u"40 53"_s);
    QCOMPARE(m_tools->identify(out(u"IMG_0002.JPEG"_s), u"%w %h"_s), u"32 24"_s);
    for (const char *output : {"IMG_0001.JPEG", "IMG_0002.JPEG"})
        QCOMPARE(metadataIn(everything(out(QString::fromLatin1(output)))), QStringList());
    QCOMPARE(QDir(out()).entryList(QDir::Files), (QStringList{u"IMG_0001.JPEG"_s, u"IMG_0002.JPEG"_s}));
}

// Every file of the folder selected: the photo and its sidecar would share an output, and the
// refusal names both and the row that lists images only.
void tst_PhotoJob::sidecarsThroughEveryFile()
{
    makePhoto(u"IMG_0001.jpg"_s, {64, 48}, 0);
    QFile sidecar(in(u"IMG_0001.xmp"_s));
    QVERIFY(sidecar.open(QIODevice::WriteOnly) && sidecar.write("<x:xmpmeta/>") > 0);
    sidecar.close();
    openFolder(in());
    QCOMPARE(ui(m_form).Pattern1->currentText(), u"*.*"_s);
    selectFiles(ui(m_form).file1->names());
    pickFormat(u"JPEG"_s);
    useDestination(out());
    ModalScript refusal({ModalScript::press(QMessageBox::Ok)});
    QTest::mouseClick(ui(m_form).zq_button1, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!ui(m_form).runController->isRunning(), 120000);
    QCOMPARE(refusal.seen().size(), 1);
    const QString text = refusal.seen().first().text;
    for (const QString &part : {u"IMG_0001.jpg, IMG_0001.xmp"_s, u"(IMG_0001.xmp)"_s, u"\"All images\""_s})
        QVERIFY2(text.contains(part), qPrintable(text));
    QCOMPARE(QDir(out()).entryList(QDir::Files), QStringList());
}

QTEST_MAIN(tst_PhotoJob)
#include "tst_photojob.moc"
