// Photos made ready for the web through the real window and the real ImageMagick: colours
// converted to sRGB, metadata stripped with the colour profile kept, crops that fill a size,
// file size caps, the files' own dates, and the quality in plain words.
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>

#include "engine/commands/srgbprofile.h"
#include "engine/run/runscript.h"
#include "support/formcontrols.h"
#include "support/modalscript.h"
#include "support/recordinghost.h"
#include "support/shellrun.h"
#include "ui/controls/zqbutton.h"
#include "ui/controls/zqbutton3.h"
#include "ui/mainwindow/filelistbox.h"
#include "ui/mainwindow/form1.h"
#include "ui/preview/previewwindow.h"
#include "ui/run/runcontroller.h"
#include "windowfixture.h"

using namespace Qt::StringLiterals;

namespace {

RecordingHost *theHost = nullptr;

const QString AdobeProfile = u"/usr/share/color/icc/compatibleWithAdobeRGB1998.icc"_s;

QString run(const QString &program, const QStringList &arguments)
{
    return QString::fromUtf8(ImageTools::run(program, arguments));
}

// An image's first pixel, 8 bits per channel.
QList<int> firstPixel(ImageTools &tools, const QString &path)
{
    const QByteArray rgb = tools.rgb(path);
    if (rgb.size() < 3)
        return {};
    return {quint8(rgb.at(0)), quint8(rgb.at(1)), quint8(rgb.at(2))};
}

bool near(const QList<int> &pixel, const QList<int> &wanted, int tolerance = 2)
{
    for (qsizetype i = 0; i < 3; ++i)
        if (std::abs(pixel.value(i) - wanted.value(i)) > tolerance)
            return false;
    return true;
}

QString pixelText(const QList<int> &pixel)
{
    return u"rgb(%1,%2,%3)"_s.arg(pixel.value(0)).arg(pixel.value(1)).arg(pixel.value(2));
}

struct timespec modificationTime(const QString &path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        qFatal("cannot stat %s", qPrintable(path));
    return info.st_mtim;
}

// What a file has to say of itself beyond its pixels, the marks of a photo's metadata.
QStringList metadataIn(const QString &account)
{
    QStringList found;
    for (const QString &mark : {u"exif:"_s, u"GPS"_s, u"comment:"_s, u"private note"_s, u"Profile-exif"_s,
                                u"Profile-xmp"_s, u"Profile-iptc"_s})
        if (account.contains(mark))
            found << mark;
    return found;
}

} // namespace

class tst_WebJob : public QObject, public WindowFixture {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void srgbKeepsTheColours_data();
    void srgbKeepsTheColours();
    void stripKeepsOnlyTheProfile_data();
    void stripKeepsOnlyTheProfile();
    void cropFillsTheSize_data();
    void cropFillsTheSize();
    void sizeCapOnALargePhoto();
    void refusedBeforeTheStart_data();
    void refusedBeforeTheStart();
    void datesKeptThroughTheWindowAndTheScript();
    void webpAtQuality100IsLossless();
    void qualityInPlainWords();
    void previewShowsCropAndCap();

private:
    void check(const QString &row, QList<ModalScript::Action> answers = {});
    void process(QList<ModalScript::Action> answers = {});
    QStringList printed() const;
};

void tst_WebJob::initTestCase()
{
    for (const QString &file : {SrgbProfilePath.toString(), AdobeProfile})
        QVERIFY2(QFileInfo(file).isFile(),
                 qPrintable(file + u": Debian's icc-profiles-free, scripts/install-deps"_s));
    QVERIFY2(run(u"exiftool"_s, {u"-ver"_s}) != u"<failed>"_s,
             "exiftool (Debian's libimage-exiftool-perl): scripts/install-deps");
    registerRecordingHost([](RecordingHost &host) { theHost = &host; });
}

void tst_WebJob::init()
{
    openWindow();
}

void tst_WebJob::cleanup()
{
    closeWindow();
    theHost = nullptr;
}

// Ticks the row and answers its prompt; no other window may open.
void tst_WebJob::check(const QString &row, QList<ModalScript::Action> answers)
{
    const qsizetype expected = answers.size();
    ModalScript script(std::move(answers));
    checkOperation(row);
    QCOMPARE(script.answered(), int(expected));
    QCOMPARE(script.unexpected(), 0);
}

void tst_WebJob::process(QList<ModalScript::Action> answers)
{
    const qsizetype expected = answers.size();
    ModalScript script(std::move(answers));
    theHost->clear();
    QTest::mouseClick(ui(m_form).zq_button1, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!ui(m_form).runController->isRunning(), 120000);
    QTRY_COMPARE(script.seen().size(), int(expected));
    QCOMPARE(script.unexpected(), 0);
}

QStringList tst_WebJob::printed() const
{
    QStringList lines;
    for (const QVariant &line : printedLines(*theHost))
        lines << line.toString();
    return lines;
}

// A green stored in Adobe RGB shows as rgb(40,160,60); its stored numbers, shown as sRGB (what a
// stripped file does), are a duller rgb(95,158,69). Converted to sRGB first, it keeps its green
// even when -strip, ticked first, then drops the profile. An image without a profile is taken
// as sRGB: its pixels stay.
void tst_WebJob::srgbKeepsTheColours_data()
{
    QTest::addColumn<bool>("adobe");       // the source carries the Adobe RGB profile
    QTest::addColumn<bool>("strip");       // -strip ticked first, without keeping the profile
    QTest::addColumn<bool>("srgbProfile"); // the output carries the sRGB profile
    QTest::newRow("Adobe RGB to sRGB") << true << false << true;
    QTest::newRow("then stripped, ticked first") << true << true << false;
    QTest::newRow("no profile") << false << false << true;
}

void tst_WebJob::srgbKeepsTheColours()
{
    QFETCH(bool, adobe);
    QFETCH(bool, strip);
    QFETCH(bool, srgbProfile);
    QStringList make{u"-size"_s, u"16x8"_s, u"xc:rgb(40,160,60)"_s};
    if (adobe)
        make << u"-profile"_s << SrgbProfilePath.toString() << u"-profile"_s << AdobeProfile;
    QCOMPARE(run(u"convert"_s, make + QStringList{in(u"green.png"_s)}), QString());
    QVERIFY(near(firstPixel(*m_tools, in(u"green.png"_s)), adobe ? QList{95, 158, 69} : QList{40, 160, 60}));

    openFolder(in());
    selectFiles({u"green.png"_s});
    if (strip)
        check(u"-strip"_s, {ModalScript::choose(false)});
    check(u"-profile"_s);
    pickFormat(u"PNG"_s);
    useDestination(out());
    process();

    const QString output = out(u"green.PNG"_s);
    const QList<int> pixel = firstPixel(*m_tools, output);
    QVERIFY2(near(pixel, {41, 160, 60}), qPrintable(pixelText(pixel)));
    QCOMPARE(m_tools->identify(output, u"%[profile:icc]"_s), srgbProfile ? u"sRGB"_s : QString());
    // The order of the list, not of the ticks.
    const QString line = printed().value(0);
    QVERIFY2(line.contains(u"-profile "_s + SrgbProfilePath.toString() + (strip ? u" -strip"_s : u" "_s)),
             qPrintable(line));
}

// A camera's photo with every kind of metadata and a colour profile: stripped keeping the
// profile, nothing but the profile is left, in each format that can hold one.
void tst_WebJob::stripKeepsOnlyTheProfile_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("JPEG") << u"JPEG"_s << u"JPEG"_s;
    QTest::newRow("WEBP") << u"WEBP"_s << u"WEBP"_s;
    QTest::newRow("TIFF") << u"TIFF "_s << u"TIFF"_s;
}

void tst_WebJob::stripKeepsOnlyTheProfile()
{
    QFETCH(QString, format);
    QFETCH(QString, suffix);
    QVERIFY(m_tools->make(in(u"IMG_0001.jpg"_s), u"JPEG"_s, {64, 48}));
    QCOMPARE(run(u"exiftool"_s,
                 {u"-q"_s, u"-overwrite_original"_s, u"-Comment=private note"_s, u"-GPSLatitude=48.8583"_s,
                  u"-GPSLatitudeRef=N"_s, u"-Make=Camera"_s, u"-XMP:Creator=me"_s, u"-IPTC:Keywords=trip"_s,
                  u"-ICC_Profile<="_s + AdobeProfile, in(u"IMG_0001.jpg"_s)}),
             QString());
    const QString before = run(u"identify"_s, {u"-verbose"_s, in(u"IMG_0001.jpg"_s)});
    QCOMPARE(metadataIn(before).size(), 7);
    QVERIFY(before.contains(u"Profile-icc"_s));

    openFolder(in());
    selectFiles({u"IMG_0001.jpg"_s});
    bool tickedAtFirst = false;
    check(u"-strip"_s, {[&tickedAtFirst](QWidget *modal) {
              auto *prompt = qobject_cast<ChoicePrompt *>(modal);
              tickedAtFirst = prompt && prompt->Check1->isChecked();
              ModalScript::choose(true)(modal);
          }});
    QVERIFY(tickedAtFirst);
    pickFormat(format);
    useDestination(out());
    process();

    const QString after = run(u"identify"_s, {u"-verbose"_s, out(u"IMG_0001."_s + suffix)});
    QCOMPARE(metadataIn(after), QStringList());
    QVERIFY2(after.contains(u"Profile-icc"_s), qPrintable(after));
    QVERIFY(after.contains(u"Compatible with Adobe RGB"_s));
}

// Portrait and landscape, smaller and larger than the size: exactly the size, the part kept
// where asked. The source runs from red at the top to blue at the bottom.
void tst_WebJob::cropFillsTheSize_data()
{
    QTest::addColumn<QSize>("source");
    QTest::addColumn<int>("place");         // 1 the top, 4 the centre, 7 the bottom
    QTest::addColumn<QString>("topRow");    // the colour of the output's top row: red, blue or a mix
    QTest::addColumn<QString>("bottomRow"); // and of its bottom row
    QTest::newRow("portrait, top kept") << QSize(300, 500) << 1 << u"red"_s << u"mix"_s;
    QTest::newRow("portrait, bottom kept") << QSize(300, 500) << 7 << u"mix"_s << u"blue"_s;
    QTest::newRow("portrait, centre") << QSize(300, 500) << 4 << u"mix"_s << u"mix"_s;
    QTest::newRow("landscape, centre") << QSize(500, 300) << 4 << u"red"_s << u"blue"_s;
    QTest::newRow("small, enlarged") << QSize(40, 30) << 4 << u"mix"_s << u"mix"_s;
}

void tst_WebJob::cropFillsTheSize()
{
    QFETCH(QSize, source);
    QFETCH(int, place);
    QFETCH(QString, topRow);
    QFETCH(QString, bottomRow);
    QVERIFY(m_tools->make(in(u"photo.png"_s), u"PNG"_s, source));
    openFolder(in());
    selectFiles({u"photo.png"_s});
    bool refusedOneSize = false;
    check(u"-extent"_s, {[&](QWidget *modal) {
              auto *prompt = qobject_cast<FillPrompt *>(modal);
              QVERIFY(prompt && prompt->Option.at(4)->isChecked());
              QTest::keyClicks(prompt->Text1, u"120"_s);
              refusedOneSize = !prompt->Command1->isEnabled() && !prompt->Label5->text().isEmpty();
              ModalScript::fillTo(u"120"_s, u"63"_s, place)(modal);
          }});
    QVERIFY(refusedOneSize);
    pickFormat(u"PNG"_s);
    useDestination(out());
    process();

    const QString output = out(u"photo.PNG"_s);
    QCOMPARE(m_tools->identify(output, u"%w %h %g"_s), u"120 63 120x63+0+0"_s);
    const QByteArray pixels = m_tools->rgb(output);
    QCOMPARE(pixels.size(), 120 * 63 * 3);
    const auto colourAt = [&pixels](qsizetype at) {
        const int red = quint8(pixels.at(at)), blue = quint8(pixels.at(at + 2));
        return red > 230 ? u"red"_s : blue > 230 ? u"blue"_s : u"mix"_s;
    };
    QCOMPARE(colourAt(0), topRow);
    QCOMPARE(colourAt(pixels.size() - 3), bottomRow);
}

// A 12-megapixel photo under a 300 KB cap is at most 300,000 bytes, with no warning; under a
// 1 KB cap, which no JPEG of it reaches, it is converted, with a warning naming its size.
void tst_WebJob::sizeCapOnALargePhoto()
{
    QCOMPARE(run(u"convert"_s, {u"-size"_s, u"4000x3000"_s, u"-seed"_s, u"7"_s, u"plasma:fractal"_s,
                                u"-blur"_s, u"0x1"_s, u"-quality"_s, u"95"_s, in(u"big.jpg"_s)}),
             QString());
    QVERIFY(QFileInfo(in(u"big.jpg"_s)).size() > 1000000);
    openFolder(in());
    selectFiles({u"big.jpg"_s});
    check(u"-define"_s, {ModalScript::type(u"300"_s)});
    pickFormat(u"JPEG"_s);
    useDestination(out());
    process();
    const qint64 capped = QFileInfo(out(u"big.JPEG"_s)).size();
    QVERIFY2(capped > 0 && capped <= 300000, qPrintable(QString::number(capped)));
    QCOMPARE(ui(m_form).runController->lastRunRecord()->countWithWarnings(), 0);

    // Checked again: the new answer replaces the old.
    checkOperation(u"-define"_s);
    check(u"-define"_s, {ModalScript::type(u"1"_s)});
    ui(m_form).file1->clearSelection(); // whether a run keeps the selection or not
    selectFiles({u"big.jpg"_s});
    process({ModalScript::press(QMessageBox::Yes), ModalScript::press(QMessageBox::Ok)});
    const RunRecord *record = ui(m_form).runController->lastRunRecord();
    QCOMPARE(record->countWithWarnings(), 1);
    const qint64 size = QFileInfo(out(u"big.JPEG"_s)).size();
    QVERIFY(size > 1000);
    const QString warning =
        u"big.JPEG is %1 KB (%2 bytes), over the cap of 1 KB"_s.arg(qRound64(size / 1000.0)).arg(size);
    QVERIFY2(record->files.value(0).errorLines.join(u'\n').contains(warning),
             qPrintable(record->files.value(0).errorLines.join(u'\n')));
    QVERIFY(printed().join(u'\n').contains(warning));
}

// What the rows need of the rest of the settings is checked before anything starts.
void tst_WebJob::refusedBeforeTheStart_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("said");
    QTest::newRow("size cap to PNG") << u"-define"_s << u"PNG"_s << u"JPEG and WEBP files only"_s;
    QTest::newRow("profile kept in PNG") << u"-strip"_s << u"PNG"_s << u"the GPS position included"_s;
}

void tst_WebJob::refusedBeforeTheStart()
{
    QFETCH(QString, row);
    QFETCH(QString, format);
    QFETCH(QString, said);
    QVERIFY(m_tools->make(in(u"a.jpg"_s), u"JPEG"_s, {16, 16}));
    openFolder(in());
    selectFiles({u"a.jpg"_s});
    check(row, {row == u"-define"_s ? ModalScript::type(u"100"_s) : ModalScript::choose(true)});
    pickFormat(format);
    useDestination(out());
    ModalScript refusal({ModalScript::press(QMessageBox::Ok)});
    QTest::mouseClick(ui(m_form).zq_button1, Qt::LeftButton);
    QTRY_COMPARE(refusal.seen().size(), 1);
    QVERIFY2(refusal.texts().value(0).startsWith(u"Nothing was converted."_s),
             qPrintable(refusal.texts().value(0)));
    QVERIFY2(refusal.texts().value(0).contains(said), qPrintable(refusal.texts().value(0)));
    QCOMPARE(QDir(out()).entryList(QDir::Files), QStringList());
}

// Each output takes its source's date and time, to the nanosecond where the file system keeps
// it, also where it replaced a file; the saved script does the same. Off at first.
void tst_WebJob::datesKeptThroughTheWindowAndTheScript()
{
    QVERIFY(!ui(m_form).Check5->isChecked());
    QVERIFY(m_tools->make(in(u"old.png"_s), u"PNG"_s, {16, 16}));
    QVERIFY(m_tools->make(in(u"older.png"_s), u"PNG"_s, {16, 16}));
    const struct timespec sources[2] = {{981173106, 123456789}, {981173000, 999999999}};
    for (int i = 0; i < 2; ++i) {
        const struct timespec times[2] = {sources[i], sources[i]};
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(in(i ? u"older.png"_s : u"old.png"_s)).constData(),
                             times, 0),
                 0);
    }
    const bool keepsNanoseconds = modificationTime(in(u"old.png"_s)).tv_nsec == 123456789;
    QFile existing(out(u"old.GIF"_s));
    QVERIFY(existing.open(QIODevice::WriteOnly) && existing.write("older content") > 0);
    existing.close();

    openFolder(in());
    selectFiles({u"old.png"_s, u"older.png"_s});
    pickFormat(u"GIF"_s);
    useDestination(out());
    QTest::mouseClick(ui(m_form).Check5, Qt::LeftButton);
    QVERIFY(ui(m_form).Check5->isChecked());
    process({ModalScript::press(QMessageBox::Yes)}); // replace old.GIF
    const auto compareTimes = [&] {
        for (int i = 0; i < 2; ++i) {
            const struct timespec output = modificationTime(out(i ? u"older.GIF"_s : u"old.GIF"_s));
            QCOMPARE(output.tv_sec, sources[i].tv_sec);
            if (keepsNanoseconds)
                QCOMPARE(output.tv_nsec, sources[i].tv_nsec);
        }
    };
    compareTimes();
    QCOMPARE(ui(m_form).runController->lastRunRecord()->countWithWarnings(), 0);

    const QString script = m_scratch->filePath(u"run.sh"_s);
    QFile file(script);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(runScript(*ui(m_form).runController->lastRunRecord()));
    file.close();
    for (const char *name : {"old.GIF", "older.GIF"})
        QVERIFY(QFile::remove(out(QString::fromLatin1(name))));
    const ShellRun ran = runUnderDash(script, {}, m_root->path());
    QVERIFY2(ran.status == 0, ran.err.constData());
    compareTimes();

    // Unticked, an output is as new as its conversion.
    QTest::mouseClick(ui(m_form).Check5, Qt::LeftButton);
    ui(m_form).file1->clearSelection();
    selectFiles({u"old.png"_s});
    process({ModalScript::press(QMessageBox::Yes)});
    QVERIFY(modificationTime(out(u"old.GIF"_s)).tv_sec > sources[0].tv_sec + 3600);
}

// WEBP at quality 100 is lossless: every pixel of an 8-bit source as it was.
void tst_WebJob::webpAtQuality100IsLossless()
{
    QCOMPARE(run(u"convert"_s, {u"-size"_s, u"64x48"_s, u"-seed"_s, u"3"_s, u"plasma:fractal"_s, u"-depth"_s,
                                u"8"_s, in(u"p.png"_s)}),
             QString());
    openFolder(in());
    selectFiles({u"p.png"_s});
    check(u"-quality"_s, {ModalScript::slideTo(100)});
    pickFormat(u"WEBP"_s);
    useDestination(out());
    process();
    QCOMPARE(m_tools->rgb(out(u"p.WEBP"_s)), m_tools->rgb(in(u"p.png"_s)));
}

// The quality row says what its number does for the format picked, and the format's label which
// quality the converter takes while the row is not ticked.
void tst_WebJob::qualityInPlainWords()
{
    QListWidgetItem *quality = ui(m_form).List1->findItems(u"-quality"_s, Qt::MatchExactly).value(0);
    QVERIFY(quality);
    pickFormat(u"WEBP"_s);
    QVERIFY2(quality->toolTip().contains(u"100 is lossless"_s), qPrintable(quality->toolTip()));
    QVERIFY(ui(m_form).Label4->text().contains(u"quality as the source's, else 75"_s));
    pickFormat(u"PNG"_s);
    QVERIFY(quality->toolTip().contains(u"nothing is lost"_s));
    QVERIFY(!ui(m_form).Label4->text().contains(u"quality"_s)); // no loss, nothing to say
    pickFormat(u"JPEG"_s);
    QVERIFY(ui(m_form).Label4->text().contains(u"else 92"_s));
    for (const QString &format : {u"JPEG"_s, u"AVIF"_s}) { // the longest notes, read whole
        pickFormat(format);
        const QLabel *label = ui(m_form).Label4;
        QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(label->text()));
        QVERIFY(label->geometry().right() < m_form->width());
    }
    check(u"-quality"_s, {ModalScript::slideTo(85)});
    QCOMPARE(ui(m_form).Label4->text(), u"Save format"_s);
    QVERIFY(quality->toolTip().contains(u"Adds to the command line: -quality 85"_s));
}

// The preview shows the crop's size, and the result's size against the cap.
void tst_WebJob::previewShowsCropAndCap()
{
    QCOMPARE(run(u"convert"_s,
                 {u"-size"_s, u"300x200"_s, u"-seed"_s, u"5"_s, u"plasma:fractal"_s, in(u"p.jpg"_s)}),
             QString());
    openFolder(in());
    selectFiles({u"p.jpg"_s});
    check(u"-extent"_s, {ModalScript::fillTo(u"1200"_s, u"630"_s)});
    check(u"-define"_s, {ModalScript::type(u"1"_s)});
    pickFormat(u"JPEG"_s);
    QTest::mouseClick(ui(m_form).zq_button6, Qt::LeftButton);
    PreviewWindow *preview = ui(m_form).previewWindow;
    QVERIFY(preview);
    QTRY_VERIFY_WITH_TIMEOUT(preview->resultInfo->text().contains(u"over the cap of 1 KB"_s), 60000);
    QVERIFY2(preview->resultInfo->text().startsWith(u"1200 × 630 pixels"_s),
             qPrintable(preview->resultInfo->text()));
    checkOperation(u"-define"_s);
    check(u"-define"_s, {ModalScript::type(u"500"_s)});
    QTRY_VERIFY_WITH_TIMEOUT(preview->resultInfo->text().contains(u"within the cap of 500 KB"_s), 60000);
    preview->close();
}

QTEST_MAIN(tst_WebJob)
#include "tst_webjob.moc"
