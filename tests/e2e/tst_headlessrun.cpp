#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <csignal>

#include "engine/settings/settingsfile.h"
#include "support/environment.h"
#include "support/formcontrols.h"
#include "support/modalscript.h"
#include "support/recordinghost.h"
#include "ui/controls/zqbutton3.h"
#include "ui/mainwindow/form1.h"
#include "windowfixture.h"

using namespace Qt::StringLiterals;

// pictomill --settings FILE --run: the window's run with no window and no display, with the
// real ImageMagick.
class tst_HeadlessRun : public QObject, public WindowFixture {
    Q_OBJECT

private slots:
    void initTestCase() { registerRecordingHost(); }
    void init();
    void cleanup() { closeWindow(); }

    void givesTheWindowsOutputBytes();
    void statusTellsHowItWent_data();
    void statusTellsHowItWent();
    void existingOutputsAreKeptUnlessReplaceIsGiven();
    void shippedWebSettingsWriteJpegs();
    void aSignalEndsItAsStopDoes();
    void subfoldersComeWhenTheFileSaysSo();
    void foldersSharingAnOutputAreRefused();
    void unwritableFormatIsRefused();
    void allImagesTakesWhatTheConverterReads();

private:
    struct Ran {
        int status = -1;
        QString errors; // standard error
    };
    // The program as a cron job starts it: no display, no Qt platform named.
    void startProgram(QProcess &process, const QStringList &arguments) const;
    Ran run(const QStringList &arguments) const;
    QString writeSettings(const QByteArray &text) const;
    // Flipped to BMP into out2/, a format whose bytes carry no time.
    QString flipToBmp() const;
};

void tst_HeadlessRun::init()
{
    openWindow();
    QVERIFY(m_tools->make(in(u"a.png"_s), u"PNG"_s, {64, 48}));
    QVERIFY(m_tools->make(in(u"b.tga"_s), u"TGA"_s, {33, 20}));
}

void tst_HeadlessRun::startProgram(QProcess &process, const QStringList &arguments) const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(u"DISPLAY"_s);
    environment.remove(u"WAYLAND_DISPLAY"_s);
    environment.remove(u"QT_QPA_PLATFORM"_s);
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(m_root->path());
    process.start(QStringLiteral(PICTOMILL_BINARY), arguments);
}

tst_HeadlessRun::Ran tst_HeadlessRun::run(const QStringList &arguments) const
{
    QProcess process;
    startProgram(process, arguments);
    if (!process.waitForFinished(120000))
        return {};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardError())};
}

QString tst_HeadlessRun::writeSettings(const QByteArray &text) const
{
    const QString path = m_scratch->filePath(u"run.pictomill"_s);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
        return {};
    return path;
}

QString tst_HeadlessRun::flipToBmp() const
{
    return writeSettings(
        R"({"pictomill settings": 1, "operations": [{"row": "-flip"}, {"row": "-blur", "answers": [2]}],
        "save format": "BMP", "use destination folder": true, "destination folder": "out2"})"_ba);
}

void tst_HeadlessRun::givesTheWindowsOutputBytes()
{
    openFolder(in());
    selectFiles({u"a.png"_s, u"b.tga"_s});
    {
        ModalScript blur({ModalScript::slideTo(2)});
        checkOperation(u"-blur"_s);
    }
    checkOperation(u"-flip"_s);
    pickFormat(u"BMP"_s);
    useDestination(out());
    QTest::mouseClick(ui(m_form).zq_button1, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!ui(m_form).runController->isRunning(), 60000);

    // The window's own settings, saved as Save settings... would, sent to out2/.
    SettingsFile settings = m_form->settingsFile(true);
    settings.destinationFolder = m_root->filePath(u"out2"_s);
    const Ran ran = run({u"--settings"_s, writeSettings(writeSettingsFile(settings)), u"--run"_s, u"in"_s});
    QCOMPARE(ran.status, 0);
    QVERIFY2(ran.errors.contains(u"-flip"_s), qPrintable(ran.errors)); // the console's lines
    for (const QString &name : {u"a.BMP"_s, u"b.BMP"_s}) {
        QFile window(out(name)), headless(m_root->filePath(u"out2/"_s + name));
        QVERIFY(window.open(QIODevice::ReadOnly) && headless.open(QIODevice::ReadOnly));
        QVERIFY(window.size() > 0);
        QVERIFY2(window.readAll() == headless.readAll(), qPrintable(name));
    }
}

void tst_HeadlessRun::statusTellsHowItWent_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<bool>("junk");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("said");
    const QByteArray good =
        R"({"pictomill settings": 1, "operations": [{"row": "-flip"}], "save format": "BMP",
        "use destination folder": true, "destination folder": "out2"})"_ba;
    QTest::newRow("every file converted") << good << false << 0 << u"b.tga"_s;
    QTest::newRow("a file failed") << good << true << 1 << u"c.png was not converted"_s;
    QTest::newRow("warnings")
        << R"({"pictomill settings": 1, "operations": [{"row": "-define", "answers": ["1"]},
        {"row": "-resize", "answers": ["2000x1500"]}], "save format": "JPEG",
        "use destination folder": true, "destination folder": "out2"})"_ba
        << false << 0 << u"over the cap of 1 KB"_s;
    QTest::newRow("an answer out of range")
        << R"({"pictomill settings": 1, "operations": [{"row": "-blur", "answers": [900]}], "save format": "BMP"})"_ba
        << false << 2 << u"from 1 to 100"_s;
    QTest::newRow("no save format")
        << R"({"pictomill settings": 1, "operations": [{"row": "-flip"}], "use destination folder": true,
              "destination folder": "out2"})"_ba
        << false << 2 << u"format"_s;
    QTest::newRow("outputs would replace their sources")
        << R"({"pictomill settings": 1, "operations": [{"row": "-flip"}], "save format": "PNG",
              "name template": "{base}.{ext}"})"_ba
        << false << 2 << u"New and old filenames are the same"_s;
}

void tst_HeadlessRun::statusTellsHowItWent()
{
    QFETCH(QByteArray, settings);
    QFETCH(bool, junk);
    if (junk) {
        QFile bad(in(u"c.png"_s));
        QVERIFY(bad.open(QIODevice::WriteOnly) && bad.write("no image") > 0);
    }
    const Ran ran = run({u"--settings"_s, writeSettings(settings), u"--run"_s, u"--jobs"_s, u"2"_s, u"in"_s});
    QTEST(ran.status, "status");
    QFETCH(QString, said);
    QVERIFY2(ran.errors.contains(said), qPrintable(ran.errors));
    // No window to point to.
    for (const QString &window : {u"Error Console"_s, u"Last run"_s})
        QVERIFY2(!ran.errors.contains(window), qPrintable(ran.errors));
    if (ran.status == 2) { // refused before it started: nothing written
        QVERIFY(!QDir(m_root->filePath(u"out2"_s)).exists());
        QVERIFY(!QFile::exists(in(u"b.png"_s)));
    } else
        QCOMPARE(QDir(m_root->filePath(u"out2"_s)).entryList({u"a.*"_s}).size(), 1);
}

void tst_HeadlessRun::existingOutputsAreKeptUnlessReplaceIsGiven()
{
    QVERIFY(QDir(m_root->path()).mkdir(u"out2"_s));
    QFile kept(m_root->filePath(u"out2/a.BMP"_s));
    QVERIFY(kept.open(QIODevice::WriteOnly) && kept.write("mine") == 4);
    kept.close();
    const QString settings = flipToBmp();
    Ran ran = run({u"--settings"_s, settings, u"--run"_s, u"in/a.png"_s, u"in/b.tga"_s});
    QCOMPARE(ran.status, 0);
    // Nobody was asked: the words say it was kept, not that someone chose to.
    QVERIFY2(ran.errors.contains(
                 u"a.png was not converted: kept: \"%1\" exists"_s.arg(QFileInfo(kept).absoluteFilePath())),
             qPrintable(ran.errors));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), "mine"_ba);
    kept.close();
    QVERIFY(QFile::exists(m_root->filePath(u"out2/b.BMP"_s)));

    ran = run({u"--settings"_s, settings, u"--run"_s, u"--replace"_s, u"in/a.png"_s});
    QCOMPARE(ran.status, 0);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QVERIFY(kept.readAll().startsWith("BM"));
}

// The file shipped for the web: a photo wider than 1920 pixels comes out 1920 wide, as JPEG
// named in lower case beside it (the file names no destination).
void tst_HeadlessRun::shippedWebSettingsWriteJpegs()
{
    QVERIFY(m_tools->make(in(u"wide.png"_s), u"PNG"_s, {2400, 300}));
    const Ran ran = run({u"--settings"_s, QStringLiteral(SHIPPED_SETTINGS), u"--run"_s, u"in/wide.png"_s});
    QCOMPARE(ran.status, 0);
    QCOMPARE(m_tools->identify(in(u"wide.jpg"_s), u"%m %w %Q"_s), u"JPEG 1920 82"_s);
}

// SIGTERM while a converter works: it is ended, what it was writing is removed, and the
// program ends with 128 plus the signal's number. The converter of a.png writes, then waits to
// be ended; the format's trial before the run ends at once.
void tst_HeadlessRun::aSignalEndsItAsStopDoes()
{
    ScopedEnvironment slow;
    slow.putFirstOnPath(QStringLiteral(FAKECONVERT_DIR));
    const QString log = m_scratch->filePath(u"converters.log"_s);
    slow.set("FAKECONVERT_LOG", QFile::encodeName(log));
    slow.set("FAKECONVERT_HANG", "a.png");
    QProcess process;
    startProgram(process, {u"--settings"_s, flipToBmp(), u"--run"_s, u"--jobs"_s, u"1"_s, u"in"_s});
    const auto converting = [&log] {
        QFile file(log);
        return file.open(QIODevice::ReadOnly) && file.readAll().contains("-flip");
    };
    QTRY_VERIFY_WITH_TIMEOUT(converting(), 30000);
    process.terminate();
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 128 + SIGTERM);
    const QDir out2(m_root->filePath(u"out2"_s));
    QCOMPARE(out2.entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList());
}

// "include subfolders": the subfolders' files too, each output in a subfolder of its own.
void tst_HeadlessRun::subfoldersComeWhenTheFileSaysSo()
{
    QVERIFY(QDir(in()).mkdir(u"sub"_s));
    QVERIFY(m_tools->make(in(u"sub/c.png"_s), u"PNG"_s, {8, 8}));
    const QString settings = writeSettings(R"({"pictomill settings": 1, "operations": [{"row": "-flip"}],
        "save format": "BMP", "use destination folder": true, "destination folder": "out2",
        "include subfolders": true})"_ba);
    QCOMPARE(run({u"--settings"_s, settings, u"--run"_s, u"in"_s}).status, 0);
    QVERIFY(QFile::exists(m_root->filePath(u"out2/a.BMP"_s)));
    QVERIFY(QFile::exists(m_root->filePath(u"out2/sub/c.BMP"_s)));
}

// Two folders' files of one name into one destination folder: refused before anything starts,
// as the window refuses two selected files that share an output, and no folder is left made.
void tst_HeadlessRun::foldersSharingAnOutputAreRefused()
{
    QVERIFY(QDir(m_root->path()).mkdir(u"in2"_s));
    QVERIFY(m_tools->make(m_root->filePath(u"in2/a.png"_s), u"PNG"_s, {8, 8}));
    const Ran ran = run({u"--settings"_s, flipToBmp(), u"--run"_s, u"--replace"_s, u"in"_s, u"in2"_s});
    QCOMPARE(ran.status, 2);
    QVERIFY2(ran.errors.contains(u"same output file"_s), qPrintable(ran.errors));
    QVERIFY2(ran.errors.contains(m_root->filePath(u"in2/a.png"_s)), qPrintable(ran.errors));
    QVERIFY(!QDir(m_root->filePath(u"out2"_s)).exists());
}

// A save format the converter here cannot write is a refusal before the start, saying why,
// as the window greys its row, not a failure of every file.
void tst_HeadlessRun::unwritableFormatIsRefused()
{
    ScopedEnvironment refusing;
    refusing.putFirstOnPath(QStringLiteral(FAKECONVERT_DIR));
    refusing.set("FAKECONVERT_REFUSE", "BMP");
    const Ran ran = run({u"--settings"_s, flipToBmp(), u"--run"_s, u"--jobs"_s, u"1"_s, u"in"_s});
    QCOMPARE(ran.status, 2);
    QVERIFY2(ran.errors.contains(u"no encode delegate for this image format `BMP'"_s),
             qPrintable(ran.errors));
    QVERIFY(!QDir(m_root->filePath(u"out2"_s)).exists());
}

// "All images" takes what the window's row takes once the converter has said what it reads:
// a PGM too, beside the common formats; a note stays out.
void tst_HeadlessRun::allImagesTakesWhatTheConverterReads()
{
    QVERIFY(m_tools->make(in(u"c.pgm"_s), u"PGM"_s, {8, 8}));
    QFile note(in(u"notes.txt"_s));
    QVERIFY(note.open(QIODevice::WriteOnly) && note.write("a note") > 0);
    note.close();
    const QString settings = writeSettings(R"({"pictomill settings": 1, "operations": [{"row": "-flip"}],
        "save format": "BMP", "wildcard": "All images", "use destination folder": true,
        "destination folder": "out2"})"_ba);
    const Ran ran = run({u"--settings"_s, settings, u"--run"_s, u"in"_s});
    QCOMPARE(ran.status, 0);
    QCOMPARE(QDir(m_root->filePath(u"out2"_s)).entryList(QDir::Files),
             (QStringList{u"a.BMP"_s, u"b.BMP"_s, u"c.BMP"_s}));
}

QTEST_MAIN(tst_HeadlessRun)
#include "tst_headlessrun.moc"
