// "Process" end to end: the real window, loaded by a recording host through Main(), driven by
// clicks and keys; the real message boxes and prompts answered from the test; the real
// ImageMagick converting real images, whose outputs identify then looks at.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>

#include "engine/files/nativename.h"
#include "engine/run/runrecord.h"
#include "support/convertergate.h"
#include "support/formcontrols.h"
#include "support/modalscript.h"
#include "support/nativefiles.h"
#include "support/paintcounter.h"
#include "support/recordinghost.h"
#include "support/runcompare.h"
#include "ui/controls/zqbutton3.h"
#include "ui/mainwindow/filelistbox.h"
#include "ui/mainwindow/form1.h"
#include "ui/run/runcontroller.h"
#include "windowfixture.h"

using namespace Qt::StringLiterals;

namespace {

const QString Question =
    u"A destination folder has not been specified, or (Use dest folder) has bot been "
    u"checked,\r\nThe files will be saved to the source folder.  Do you want to continue?"_s;
const QString ClashMessage = u"New and old filenames are the same"_s;
const QString ErrorMessage = u"An error occured an not all images may have been converted"_s;

RecordingHost *theHost = nullptr; // the host that Main() made for the running test

// The host's part of a run: every call but the colour questions, which belong to the theme,
// and the line on how many converters run, which is the machine's.
QStringList runCalls()
{
    QStringList calls;
    for (const HostCall &call : theHost->calls()) {
        if (call.name == u"Crv_GetInterfacePen" || call.name == u"Crv_SendFormObject")
            continue;
        const QVariant argument = call.arguments.value(0);
        if (call.name == u"crv_printerror" && isConvertersNote(argument.toString()))
            continue;
        const QString text = argument.typeId() == QMetaType::Double
                                 ? QString::number(argument.toDouble(), 'g', QLocale::FloatingPointShortest)
                                 : argument.toString();
        calls << call.name + u'(' + text + u')';
    }
    return calls;
}

QString openCall()
{
    return u"Crv_StatusOpen(Pictomilling...)"_s;
}
QString printCall(const QString &line)
{
    return u"crv_printerror("_s + line + u')';
}
QString statusCall(const char *figure)
{
    return u"Crv_status("_s + QLatin1StringView(figure) + u')';
}
QString closeCall()
{
    return u"crv_StatusClose()"_s;
}

bool busyPointer()
{
    const QCursor *pointer = QApplication::overrideCursor();
    return pointer && pointer->shape() == Qt::WaitCursor;
}

// The command line as logged: both paths quoted, the operation text, the format twice.
QString loggedLine(const QString &source, const QString &operations, const QString &format,
                   const QString &destinationBase)
{
    return u"convert \"%1\" %2 %3:\"%4.%3\""_s.arg(source, operations, format, destinationBase);
}

// One input of the run and the image it is made from.
struct Input {
    QString name;
    QString format; // as ImageMagick names it
    QSize size;
};

} // namespace

class tst_ProcessRun : public QObject, public WindowFixture {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void convertsFilesWithAnyName();
    void foldersWithAwkwardNames();
    void namesThatAreNotUtf8_data();
    void namesThatAreNotUtf8();
    void convertsToEachFormat_data();
    void convertsToEachFormat();
    void framesOfOneInputAreItsOutput_data();
    void framesOfOneInputAreItsOutput();
    void withoutDestinationFolderAsksFirst_data();
    void withoutDestinationFolderAsksFirst();
    void noFileSelected();
    void clashInTheMiddleStopsTheRun();
    void noConverterOnPath();
    void magickWhereNoConvertIs();
    void failedConversionsAreReported_data();
    void failedConversionsAreReported();
    void destinationFolderThatDoesNotExist_data();
    void destinationFolderThatDoesNotExist();
    void sharedOutputsAreRefused_data();
    void sharedOutputsAreRefused();
    void failingStatusOpenLeavesNothingHalfDone();
    void folderThatCannotBeListedRefusesTheRun_data();
    void folderThatCannotBeListedRefusesTheRun();
    void progressFigures_data();
    void progressFigures();
    void busyPointerOnEveryPath_data();
    void busyPointerOnEveryPath();
    void inputDuringARunIsDiscarded_data();
    void inputDuringARunIsDiscarded();
    void windowRepaintsDuringALongWait();
    void checkedOperationsShowInTheOutput();
    void stopInTheWindow_data();
    void stopInTheWindow();
    void allCoresReportAsOneAtATime();
    void existingFilesQuestion_data();
    void existingFilesQuestion();
    void closeWhileConvertersRun_data();
    void closeWhileConvertersRun();
    void closeMidRunSaysWhatWaitWaitsFor();
    void fullDisk();

private:
    void makeInputs(const QList<Input> &inputs);
    void touchInputs(const QStringList &names);

    // What a user does in the window.
    void selectRange(const QString &first, const QString &last);
    // The usual run: these files of in/ selected, the format picked, written into out/.
    void setUpRun(const QStringList &names, const QString &format = u"PNG"_s);
    void clickProcess();
    void startProcess(); // clickProcess without waiting
    void waitForRunEnd();
    void verifyPngOutputs(const QList<Input> &converted, const QString &operations,
                          const TreeSnapshot &before);
};

void tst_ProcessRun::initTestCase()
{
    registerRecordingHost([](RecordingHost &host) {
        for (const char *pen : {"background", "outline", "text", "textbackground", "trim"})
            host.setPen(QString::fromLatin1(pen), 0x00C0B0A0);
        theHost = &host;
    });
}

void tst_ProcessRun::init()
{
    openWindow();
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(ui(m_form).Text1->text(), m_root->path());
}

void tst_ProcessRun::cleanup()
{
    closeWindow();
    theHost = nullptr;
    removeTree(m_root->path());
    QVERIFY(!QApplication::overrideCursor());
}

void tst_ProcessRun::makeInputs(const QList<Input> &inputs)
{
    for (const Input &input : inputs)
        QVERIFY2(m_tools->make(in(input.name), input.format, input.size), qPrintable(input.name));
}

void tst_ProcessRun::touchInputs(const QStringList &names)
{
    for (const QString &name : names) {
        QFile file(in(name));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("not an image") > 0);
    }
}

void tst_ProcessRun::selectRange(const QString &first, const QString &last)
{
    FileListBox *list = ui(m_form).file1;
    const QModelIndex from = list->model()->index(int(list->names().indexOf(first)), 0);
    const QModelIndex to = list->model()->index(int(list->names().indexOf(last)), 0);
    QVERIFY(from.isValid() && to.isValid());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(from).center());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ShiftModifier, list->visualRect(to).center());
}

void tst_ProcessRun::setUpRun(const QStringList &names, const QString &format)
{
    openFolder(in());
    selectFiles(names);
    pickFormat(format);
    useDestination(out());
}

// The run goes on in the event loop after the click: waits for its end.
void tst_ProcessRun::clickProcess()
{
    startProcess();
    waitForRunEnd();
}

void tst_ProcessRun::startProcess()
{
    theHost->clear();
    QTest::mouseClick(ui(m_form).zq_button1, Qt::LeftButton);
}

void tst_ProcessRun::waitForRunEnd()
{
    QTRY_VERIFY_WITH_TIMEOUT(!ui(m_form).runController->isRunning(), 120000);
}

// After a run that converted exactly these inputs to PNG in the output folder: each one's
// command line logged as shown to the user, each output of its input's size, nothing else
// changed since before.
void tst_ProcessRun::verifyPngOutputs(const QList<Input> &converted, const QString &operations,
                                      const TreeSnapshot &before)
{
    QStringList expectedChanges;
    const QVariantList logged = printedLines(*theHost);
    for (const Input &input : converted) {
        const QString base = input.name.chopped(4);
        expectedChanges << u"+ out/"_s + base + u".PNG"_s;
        QVERIFY2(
            logged.contains(displayFileName(loggedLine(in(input.name), operations, u"PNG"_s, out(base)))),
            qPrintable(displayFileName(input.name)));
        QCOMPARE(m_tools->identify(out(base + u".PNG"_s), u"%m %w %h"_s),
                 u"PNG %1 %2"_s.arg(input.size.width()).arg(input.size.height()));
    }
    expectedChanges.sort();
    QStringList changes = treeChanges(before, snapshotTree(m_root->path()));
    changes.sort();
    QCOMPARE(changes, expectedChanges);
}

// Files of several formats whose names the converter would misread or a shell would expand:
// each is converted, flipped, into the destination folder, and nothing else changes.
void tst_ProcessRun::convertsFilesWithAnyName()
{
    const QList<Input> inputs{
        {u"plain.tga"_s, u"TGA"_s, {8, 6}},
        {u"with blanks and 'quotes\".bmp"_s, u"BMP"_s, {10, 6}},
        {u"100% done %d.png"_s, u"PNG"_s, {12, 8}},
        {u"ünïcødé ☺.jpg"_s, u"JPEG"_s, {16, 10}},
        {u"-leading dash.gif"_s, u"GIF"_s, {14, 8}},
        {u"frame[0] and [ab].tif"_s, u"TIFF"_s, {9, 7}},
        {u"$(touch pwned); `x` & *.tga"_s, u"TGA"_s, {6, 9}},
    };
    makeInputs(inputs);
    openFolder(in());
    QStringList names;
    for (const Input &input : inputs)
        names << input.name;
    selectFiles(names);
    checkOperation(u"-flip"_s);
    pickFormat(u"PNG"_s);
    useDestination(out());
    const TreeSnapshot before = snapshotTree(m_root->path());

    ModalScript messages;
    clickProcess();

    QCOMPARE(messages.texts(), QStringList());
    verifyPngOutputs(inputs, u"-flip "_s, before);
    for (const Input &input : inputs)
        QCOMPARE(m_tools->rgb(out(input.name.chopped(4) + u".PNG"_s)),
                 ImageTools::flippedRows(m_tools->rgb(in(input.name)), input.size.height()));
    QCOMPARE(theHost->firstArguments(u"Crv_status"_s).size(), inputs.size());
    for (const QVariant &line : printedLines(*theHost))
        QVERIFY2(!line.toString().contains(u"not converted"_s), qPrintable(line.toString()));
}

// Both folders hold characters that the converter reads as patterns.
void tst_ProcessRun::foldersWithAwkwardNames()
{
    const QString source = m_root->filePath(u"in 100% [a]"_s);
    const QString destination = m_root->filePath(u"out {b} * ?"_s);
    QVERIFY(QDir().mkdir(source) && QDir().mkdir(destination));
    QVERIFY(m_tools->make(source + u"/photo.tga"_s, u"TGA"_s, {8, 6}));
    openFolder(source);
    selectFiles({u"photo.tga"_s});
    checkOperation(u"-flip"_s);
    pickFormat(u"PNG"_s);
    useDestination(destination);
    const TreeSnapshot before = snapshotTree(m_root->path());

    ModalScript messages;
    clickProcess();
    QCOMPARE(messages.texts(), QStringList());
    QCOMPARE(m_tools->rgb(destination + u"/photo.PNG"_s),
             ImageTools::flippedRows(m_tools->rgb(source + u"/photo.tga"_s), 6));
    QCOMPARE(treeChanges(before, snapshotTree(m_root->path())), QStringList{u"+ out {b} * ?/photo.PNG"_s});
}

void tst_ProcessRun::namesThatAreNotUtf8_data()
{
    QTest::addColumn<QList<QByteArray>>("selected");
    const QByteArray stray = "\xff.png";
    const QByteArray replacement = "\xef\xbf\xbd.png"; // shows as the stray byte does
    QTest::newRow("stray byte") << QList<QByteArray>{stray};
    QTest::newRow("its look-alike in UTF-8") << QList<QByteArray>{replacement};
    QTest::newRow("two stray bytes") << QList<QByteArray>{"\xff\xfe.png"};
    QTest::newRow("Latin-1, capital extension") << QList<QByteArray>{"caf\xe9.JPG"};
    QTest::newRow("under stand-in names") << QList<QByteArray>{"\xe9t\xe9 100%.tga"};
    QTest::newRow("the look-alikes together") << QList<QByteArray>{stray, replacement};
}

// Names are bytes: each selected file, and only it, is converted to an output named after
// its own bytes, although two of them look alike in the list and in the log.
void tst_ProcessRun::namesThatAreNotUtf8()
{
    QFETCH(QList<QByteArray>, selected);
    const QList<Input> inputs{
        {decodeFileName("\xff.png"), u"PNG"_s, {32, 24}},
        {decodeFileName("\xef\xbf\xbd.png"), u"PNG"_s, {8, 8}},
        {decodeFileName("\xff\xfe.png"), u"PNG"_s, {10, 6}},
        {decodeFileName("caf\xe9.JPG"), u"JPEG"_s, {12, 8}},
        {decodeFileName("\xe9t\xe9 100%.tga"), u"TGA"_s, {6, 9}},
    };
    makeInputs(inputs);
    openFolder(in());
    FileListBox *list = ui(m_form).file1;
    QCOMPARE(list->count(), inputs.size());
    for (int row = 0; row < list->count(); ++row)
        QCOMPARE(list->model()->index(row, 0).data().toString(), displayFileName(list->name(row)));
    QStringList names;
    for (const QByteArray &bytes : selected)
        names << decodeFileName(bytes);
    selectFiles(names);
    pickFormat(u"PNG"_s);
    useDestination(out());
    const TreeSnapshot before = snapshotTree(m_root->path());

    ModalScript messages;
    clickProcess();

    QCOMPARE(messages.texts(), QStringList());
    QList<Input> converted;
    for (const Input &input : inputs)
        if (names.contains(input.name))
            converted << input;
    verifyPngOutputs(converted, {}, before);
}

void tst_ProcessRun::convertsToEachFormat_data()
{
    QTest::addColumn<QString>("format");      // as the save-format list shows it
    QTest::addColumn<QStringList>("magicks"); // what identify may read the output as
    QTest::addColumn<QByteArray>("brand");    // of an ISO media file: identify cannot tell all apart
    QTest::newRow("BMP") << u"BMP"_s << QStringList{u"BMP"_s} << QByteArray();
    QTest::newRow("TGA") << u"TGA"_s << QStringList{u"TGA"_s} << QByteArray();
    QTest::newRow("GIF") << u"GIF"_s << QStringList{u"GIF"_s} << QByteArray();
    QTest::newRow("JPEG") << u"JPEG"_s << QStringList{u"JPEG"_s} << QByteArray();
    QTest::newRow("TIFF with its blank") << u"TIFF "_s << QStringList{u"TIFF"_s} << QByteArray();
    QTest::newRow("PPM") << u"PPM"_s << QStringList{u"PPM"_s} << QByteArray();
    QTest::newRow("WEBP") << u"WEBP"_s << QStringList{u"WEBP"_s} << QByteArray();
    QTest::newRow("HEIC") << u"HEIC"_s << QStringList{u"HEIC"_s} << "ftypheic"_ba;
    // ImageMagick 6 reads both with one reader and names an AVIF file HEIC, 7 names it AVIF;
    // the brand tells them apart.
    QTest::newRow("AVIF") << u"AVIF"_s << QStringList{u"AVIF"_s, u"HEIC"_s} << "ftypavif"_ba;
}

void tst_ProcessRun::convertsToEachFormat()
{
    QFETCH(QString, format);
    QFETCH(QStringList, magicks);
    QFETCH(QByteArray, brand);
    makeInputs({{u"a b.png"_s, u"PNG"_s, {8, 6}}, {u"c%.tga"_s, u"TGA"_s, {6, 8}}});
    openFolder(in());
    selectRange(u"a b.png"_s, u"c%.tga"_s);
    pickFormat(format);
    useDestination(out());

    ModalScript messages;
    clickProcess();
    QCOMPARE(messages.texts(), QStringList());
    const QString suffix = format.trimmed();
    const QString magick = m_tools->identify(out(u"a b."_s + suffix), u"%m"_s);
    QVERIFY2(magicks.contains(magick), qPrintable(magick));
    QCOMPARE(m_tools->identify(out(u"a b."_s + suffix), u"%m %w %h"_s), magick + u" 8 6"_s);
    QCOMPARE(m_tools->identify(out(u"c%."_s + suffix), u"%m %w %h"_s), magick + u" 6 8"_s);
    QCOMPARE(QDir(out()).entryList(QDir::Files | QDir::Hidden).size(), 2);
    QFile written(out(u"a b."_s + suffix));
    QVERIFY(written.open(QIODevice::ReadOnly));
    if (!brand.isEmpty())
        QCOMPARE(written.read(12).mid(4), brand); // after the size of the box it opens
}

void tst_ProcessRun::framesOfOneInputAreItsOutput_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("plain name") << u"anim.gif"_s;
    QTest::newRow("name the converter would misread") << u"anim [%d].gif"_s;
}

// An input of two frames written to a single-image format gives two numbered files.
void tst_ProcessRun::framesOfOneInputAreItsOutput()
{
    QFETCH(QString, name);
    const QString first = m_scratch->filePath(u"first.gif"_s);
    QVERIFY(m_tools->make(first, u"GIF"_s, {8, 6}));
    QProcess joined;
    joined.start(u"convert"_s, {first, first, u"-flop"_s, u"GIF:"_s + in(u"two"_s)});
    QVERIFY(joined.waitForFinished() && joined.exitCode() == 0);
    QVERIFY(QFile::rename(in(u"two"_s), in(name)));
    setUpRun({name});

    ModalScript messages;
    clickProcess();
    QCOMPARE(messages.texts(), QStringList());
    const QString base = name.chopped(4);
    QCOMPARE(QDir(out()).entryList(QDir::Files | QDir::Hidden),
             (QStringList{base + u"-0.PNG"_s, base + u"-1.PNG"_s}));
    QCOMPARE(m_tools->identify(out(base + u"-1.PNG"_s), u"%m %w %h"_s), u"PNG 8 6"_s);
}

void tst_ProcessRun::withoutDestinationFolderAsksFirst_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("Yes: beside the inputs") << true;
    QTest::newRow("No: nothing at all") << false;
}

void tst_ProcessRun::withoutDestinationFolderAsksFirst()
{
    QFETCH(bool, yes);
    makeInputs({{u"a.tga"_s, u"TGA"_s, {8, 6}}, {u"b c.bmp"_s, u"BMP"_s, {6, 8}}});
    openFolder(in());
    selectFiles({u"a.tga"_s, u"b c.bmp"_s});
    pickFormat(u"PNG"_s);
    ui(m_form).Text2->setText(out()); // not used: the box is not checked
    const TreeSnapshot before = snapshotTree(m_root->path());

    ModalScript messages({ModalScript::press(yes ? QMessageBox::Yes : QMessageBox::No)});
    clickProcess();

    QCOMPARE(messages.seen().size(), 1);
    const SeenModal asked = messages.seen().first();
    QCOMPARE(asked.text, Question);
    QCOMPARE(asked.title, u"Pictomill"_s);
    QCOMPARE(asked.icon, QMessageBox::NoIcon);
    QCOMPARE(asked.buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(asked.defaultButton, QMessageBox::Yes);
    QVERIFY(!asked.busyPointer); // asked before the pointer changes
    QVERIFY(!QApplication::overrideCursor());

    const QStringList changes = treeChanges(before, snapshotTree(m_root->path()));
    if (!yes) {
        QCOMPARE(theHost->calls().size(), 0);
        QCOMPARE(changes, QStringList());
        return;
    }
    QCOMPARE(
        runCalls(),
        (QStringList{openCall(), printCall(loggedLine(in(u"a.tga"_s), {}, u"PNG"_s, in(u"a"_s))),
                     statusCall("0"), printCall(loggedLine(in(u"b c.bmp"_s), {}, u"PNG"_s, in(u"b c"_s))),
                     statusCall("50"), closeCall()}));
    QCOMPARE(changes, (QStringList{u"+ in/a.PNG"_s, u"+ in/b c.PNG"_s}));
    QCOMPARE(m_tools->identify(in(u"a.PNG"_s), u"%m %w %h"_s), u"PNG 8 6"_s);
    QCOMPARE(m_tools->identify(in(u"b c.PNG"_s), u"%m %w %h"_s), u"PNG 6 8"_s);
    // The file list has read its folder again.
    QCOMPARE(ui(m_form).file1->names(), (QStringList{u"a.PNG"_s, u"a.tga"_s, u"b c.bmp"_s, u"b c.PNG"_s}));
}

// Said in one message, and nothing starts: no question, no host call, no pointer.
void tst_ProcessRun::noFileSelected()
{
    touchInputs({u"a.tga"_s});
    openFolder(in());
    pickFormat(u"PNG"_s);
    for (bool destination : {true, false}) {
        ui(m_form).Check1->setChecked(destination);
        ModalScript messages({ModalScript::press(QMessageBox::Ok)});
        clickProcess();
        QCOMPARE(messages.texts(), QStringList{u"No files are selected."_s});
        QCOMPARE(runCalls(), QStringList());
        QVERIFY(!QApplication::overrideCursor());
    }
}

// The third of five files would be written over itself: the first two are converted, the
// rest are not touched, and the two messages come in order, the hourglass still showing.
void tst_ProcessRun::clashInTheMiddleStopsTheRun()
{
    const QStringList names{u"a.tga"_s, u"b.tga"_s, u"c.PNG"_s, u"d.tga"_s, u"e.tga"_s};
    for (const QString &name : names)
        makeInputs({{name, name.endsWith(u"PNG") ? u"PNG"_s : u"TGA"_s, {8, 6}}});
    openFolder(in());
    selectRange(names.first(), names.last());
    pickFormat(u"PNG"_s);
    ui(m_form).Check2->setChecked(false); // one at a time: the files before the clash are converted
    const TreeSnapshot before = snapshotTree(m_root->path());
    const QStringList listed = ui(m_form).file1->names();

    ModalScript messages({ModalScript::press(QMessageBox::Yes), ModalScript::press(QMessageBox::Ok),
                          ModalScript::press(QMessageBox::Ok)});
    clickProcess();

    QCOMPARE(messages.texts(), (QStringList{Question, ClashMessage, ErrorMessage}));
    for (const SeenModal &message : messages.seen().mid(1)) {
        QCOMPARE(message.buttons, QMessageBox::Ok);
        QCOMPARE(message.title, u"Pictomill"_s);
        QVERIFY(message.busyPointer);
    }
    QCOMPARE(runCalls(),
             (QStringList{openCall(), printCall(loggedLine(in(u"a.tga"_s), {}, u"PNG"_s, in(u"a"_s))),
                          statusCall("0"), printCall(loggedLine(in(u"b.tga"_s), {}, u"PNG"_s, in(u"b"_s))),
                          statusCall("20"), closeCall()}));
    QStringList changes = treeChanges(before, snapshotTree(m_root->path()));
    QCOMPARE(changes, (QStringList{u"+ in/a.PNG"_s, u"+ in/b.PNG"_s}));
    QCOMPARE(ui(m_form).file1->names(), listed); // not read again on the error path
    QVERIFY(!QApplication::overrideCursor());
}

void tst_ProcessRun::noConverterOnPath()
{
    makeInputs({{u"a.tga"_s, u"TGA"_s, {8, 6}}, {u"b.tga"_s, u"TGA"_s, {8, 6}}});
    setUpRun({u"a.tga"_s, u"b.tga"_s});
    const TreeSnapshot before = snapshotTree(m_root->path());

    ModalScript messages({ModalScript::press(QMessageBox::Ok)});
    {
        ScopedEnvironment nowhere;
        nowhere.putFirstOnPath(m_root->filePath(u"tmp"_s), false);
        clickProcess();
    }
    QCOMPARE(messages.texts(), QStringList{ErrorMessage});
    QCOMPARE(
        runCalls(),
        (QStringList{openCall(), printCall(loggedLine(in(u"a.tga"_s), {}, u"PNG"_s, out(u"a"_s))),
                     printCall(u"a.tga was not converted: Cannot start convert: No such file or directory"_s),
                     closeCall()}));
    QCOMPARE(treeChanges(before, snapshotTree(m_root->path())), QStringList());
}

// ImageMagick 7 installed without its "convert" link: the run takes "magick" and says so.
void tst_ProcessRun::magickWhereNoConvertIs()
{
    const QString magick = QStandardPaths::findExecutable(u"magick"_s);
    if (magick.isEmpty())
        QSKIP("no ImageMagick 7 here: its magick is not on PATH");
    makeInputs({{u"a b.png"_s, u"PNG"_s, {8, 6}}});
    setUpRun({u"a b.png"_s}, u"BMP"_s);
    ModalScript messages;
    {
        ScopedEnvironment onlyMagick;
        QVERIFY(QFile::link(magick, m_root->filePath(u"tmp/magick"_s)));
        onlyMagick.putFirstOnPath(m_root->filePath(u"tmp"_s), false);
        clickProcess();
        QFile::remove(m_root->filePath(u"tmp/magick"_s));
    }
    QCOMPARE(messages.texts(), QStringList());
    QCOMPARE(printedLines(*theHost).value(0).toString(),
             u"magick"_s + loggedLine(in(u"a b.png"_s), {}, u"BMP"_s, out(u"a b"_s)).mid(7));
    QCOMPARE(m_tools->identify(out(u"a b.BMP"_s), u"%m %w %h"_s), u"BMP 8 6"_s);
}

void tst_ProcessRun::failedConversionsAreReported_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QStringList>("broken"); // inputs that are no images
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QString>("why"); // a pattern of the Error Console's line right after the failure

    const QString both = u"2 of the 2 selected files could not be converted. The Error Console lists why."_s;
    // A policy refuses them (Debian 12's own refuses PostScript and PDF, Debian 13's does not):
    // the test's policy does, whatever the installed one allows. ImageMagick 6 quotes a name
    // `so', 7 'so' in some messages.
    QTest::newRow("PDF, refused") << u"PDF"_s << QStringList() << both
                                  << u"not allowed by the security policy [`']PDF'"_s;
    QTest::newRow("EPS, refused") << u"EPS"_s << QStringList() << both
                                  << u"not allowed by the security policy [`']EPS'"_s;
    QTest::newRow("SFW, no encoder") << u"SFW"_s << QStringList() << both
                                     << u"no encode delegate for this image format [`']SFW'"_s;
    QTest::newRow("one input no image") << u"PNG"_s << QStringList{u"b [x].tga"_s}
                                        << u"1 of the 2 selected files could not be converted. The Error "
                                           u"Console lists why."_s
                                        << u"convert"_s;
}

void tst_ProcessRun::failedConversionsAreReported()
{
    QFETCH(QString, format);
    QFETCH(QStringList, broken);
    QFETCH(QString, summary);
    QFETCH(QString, why);
    makeInputs({{u"a.tga"_s, u"TGA"_s, {8, 6}}});
    if (broken.isEmpty())
        makeInputs({{u"b [x].tga"_s, u"TGA"_s, {8, 6}}});
    else
        touchInputs(broken);
    setUpRun({u"a.tga"_s, u"b [x].tga"_s}, format);
    QFile policy(m_scratch->filePath(u"policy.xml"_s));
    QVERIFY(policy.open(QIODevice::WriteOnly));
    policy.write(
        "<policymap><policy domain=\"coder\" rights=\"none\" pattern=\"{PDF,EPS}\" /></policymap>\n");
    policy.close();
    ScopedEnvironment environment;
    environment.set("MAGICK_CONFIGURE_PATH", QFile::encodeName(m_scratch->path()));

    ModalScript messages({ModalScript::press(QMessageBox::Ok)});
    clickProcess();

    QCOMPARE(messages.texts(), QStringList{summary});
    QCOMPARE(messages.seen().first().title, u"Pictomill"_s);
    const QStringList calls = runCalls();
    QCOMPARE(calls.first(), openCall());
    QCOMPARE(calls.last(), closeCall());
    QCOMPARE(theHost->firstArguments(u"Crv_status"_s), (QVariantList{0.0, 50.0}));
    const QStringList lines = calls.filter(u"crv_printerror("_s);
    for (const QString &name : {u"a.tga"_s, u"b [x].tga"_s}) {
        const qsizetype failure =
            lines.indexOf(printCall(name + u" was not converted: convert exited with status 1"_s));
        QCOMPARE(failure >= 0, broken.isEmpty() || broken.contains(name));
        // ImageMagick's own line, after the plain one where the file is no image.
        const qsizetype own = failure + (lines.value(failure + 1) == printCall(notAnImageLine(name)) ? 2 : 1);
        if (failure >= 0)
            QVERIFY2(lines.value(own).contains(QRegularExpression(why)), qPrintable(lines.value(own)));
    }
    // What was not converted left no image behind (the converter may leave an empty file).
    for (const QFileInfo &file : QDir(out()).entryInfoList(QDir::Files | QDir::Hidden)) {
        if (!broken.isEmpty() && file.fileName() == u"a.PNG")
            continue;
        QVERIFY2(file.size() == 0, qPrintable(file.fileName()));
    }
    QCOMPARE(QDir(m_root->filePath(u"tmp"_s)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList());
}

void tst_ProcessRun::destinationFolderThatDoesNotExist_data()
{
    QTest::addColumn<QString>("folder"); // under the test's root
    QTest::addColumn<bool>("made");
    QTest::newRow("two levels deep") << u"missing/deeper"_s << true;
    QTest::newRow("under a file") << u"a file/deeper"_s << false;
}

// Made with its parents before the run, which the console says first; one that cannot be made
// is one message, and nothing starts.
void tst_ProcessRun::destinationFolderThatDoesNotExist()
{
    QFETCH(QString, folder);
    QFETCH(bool, made);
    makeInputs({{u"a.tga"_s, u"TGA"_s, {8, 6}}, {u"b%.tga"_s, u"TGA"_s, {8, 6}}});
    QFile file(m_root->filePath(u"a file"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    openFolder(in());
    selectFiles({u"a.tga"_s, u"b%.tga"_s});
    pickFormat(u"PNG"_s);
    const QString missing = m_root->filePath(folder);
    useDestination(missing);
    const TreeSnapshot before = snapshotTree(m_root->path());

    ModalScript messages({ModalScript::press(QMessageBox::Ok)});
    clickProcess();

    if (!made) {
        QCOMPARE(messages.texts(),
                 QStringList{u"The destination folder \"%1\" cannot be made: Not a directory. "
                             u"Nothing was converted."_s.arg(missing)});
        QCOMPARE(runCalls(), QStringList());
        QCOMPARE(treeChanges(before, snapshotTree(m_root->path())), QStringList());
        return;
    }
    QCOMPARE(messages.texts(), QStringList());
    const QStringList calls = runCalls();
    QCOMPARE(calls.mid(0, 3),
             (QStringList{openCall(), printCall(u"Made the destination folder \"%1\""_s.arg(missing)),
                          printCall(loggedLine(in(u"a.tga"_s), {}, u"PNG"_s, missing + u"/a"_s))}));
    QCOMPARE(calls.last(), closeCall());
    QCOMPARE(m_tools->identify(missing + u"/a.PNG"_s, u"%m %w %h"_s), u"PNG 8 6"_s);
    QCOMPARE(m_tools->identify(missing + u"/b%.PNG"_s, u"%m %w %h"_s), u"PNG 8 6"_s);
}

void tst_ProcessRun::sharedOutputsAreRefused_data()
{
    QTest::addColumn<QByteArray>("stem");
    QTest::newRow("plain name") << "photo"_ba;
    QTest::newRow("name not UTF-8, shown readable") << "ph\xf6to"_ba;
}

void tst_ProcessRun::sharedOutputsAreRefused()
{
    QFETCH(QByteArray, stem);
    const QString tga = decodeFileName(stem + ".tga");
    const QString bmp = decodeFileName(stem + ".bmp");
    makeInputs({{tga, u"TGA"_s, {8, 6}}, {bmp, u"BMP"_s, {8, 6}}});
    setUpRun({bmp, tga});
    const TreeSnapshot before = snapshotTree(m_root->path());

    ModalScript messages({ModalScript::press(QMessageBox::Ok)});
    clickProcess();

    QCOMPARE(messages.seen().size(), 1);
    const SeenModal refusal = messages.seen().first();
    QCOMPARE(refusal.title, u"Pictomill"_s);
    QVERIFY2(refusal.text.contains(displayFileName(out(decodeFileName(stem + ".PNG"))))
                 && refusal.text.contains(displayFileName(bmp))
                 && refusal.text.contains(displayFileName(tga)),
             qPrintable(refusal.text));
    QCOMPARE(theHost->calls().size(), 0);
    QCOMPARE(treeChanges(before, snapshotTree(m_root->path())), QStringList());
    QVERIFY(!QApplication::overrideCursor());
}

// The host fails before the run has begun: that failure is the program's to handle (it ends
// the program), and the run leaves nothing behind: no pointer, no blocked window.
void tst_ProcessRun::failingStatusOpenLeavesNothingHalfDone()
{
    touchInputs({u"a.tga"_s});
    setUpRun({u"a.tga"_s});
    const TreeSnapshot before = snapshotTree(m_root->path());

    theHost->throwOn(u"Crv_StatusOpen"_s);
    theHost->clear();
    ModalScript messages;
    // Called as the click calls it: an exception that leaves the handler through Qt's event
    // delivery ends the program (the application's notify()), which a test cannot follow.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, m_form->zq_button1_Click());
    QCOMPARE(runCalls(), QStringList{openCall()});
    QCOMPARE(messages.seen().size(), 0);
    QVERIFY(!QApplication::overrideCursor());
    QCOMPARE(treeChanges(before, snapshotTree(m_root->path())), QStringList());
    ui(m_form).Text2->setFocus();
    QTest::keyClicks(ui(m_form).Text2, u"/more"_s); // the window takes input again
    QCOMPARE(ui(m_form).Text2->text(), out() + u"/more"_s);
}

// A folder box naming a folder that cannot be listed: the list shows none of the files it
// showed before, and Process refuses with the reason before anything starts.
void tst_ProcessRun::folderThatCannotBeListedRefusesTheRun_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << u"not there"_s << u"it does not exist."_s;
    QTest::newRow("a file") << u"in/a.tga"_s << u"it is not a folder."_s;
}

void tst_ProcessRun::folderThatCannotBeListedRefusesTheRun()
{
    QFETCH(QString, name);
    QFETCH(QString, reason);
    touchInputs({u"a.tga"_s});
    openFolder(in());
    selectFiles({u"a.tga"_s});
    const QString elsewhere = m_root->filePath(name);
    ui(m_form).Text1->setText(elsewhere);
    QCOMPARE(ui(m_form).file1->count(), 0);
    pickFormat(u"PNG"_s);
    useDestination(out());

    ModalScript messages({ModalScript::press(QMessageBox::Ok)});
    clickProcess();
    QCOMPARE(messages.texts(),
             QStringList{u"Nothing was converted.\n\nNo folder \"%1\": %2"_s.arg(elsewhere, reason)});
    QCOMPARE(runCalls(), QStringList());
}

void tst_ProcessRun::progressFigures_data()
{
    QTest::addColumn<int>("files");
    QTest::addColumn<QList<int>>("selected"); // rows
    QTest::addColumn<QStringList>("figures");
    QTest::newRow("three of three") << 3 << QList<int>{0, 1, 2}
                                    << QStringList{u"0"_s, u"33.333333333333336"_s, u"66.66666666666667"_s};
    QTest::newRow("rows 2 and 5 of six") << 6 << QList<int>{2, 5} << QStringList{u"100"_s, u"250"_s};
}

void tst_ProcessRun::progressFigures()
{
    QFETCH(int, files);
    QFETCH(QList<int>, selected);
    QFETCH(QStringList, figures);
    QStringList names;
    for (int i = 0; i < files; ++i)
        names << u"file%1.tga"_s.arg(i);
    touchInputs(names);
    openFolder(in());
    QStringList picked;
    for (int row : selected)
        picked << names.at(row);
    pickFormat(u"PNG"_s);
    useDestination(out());

    ScopedEnvironment fake;
    fake.putFirstOnPath(QStringLiteral(FAKECONVERT_DIR));
    ModalScript messages;
    for (int run = 0; run < 2; ++run) { // a second run starts afresh
        // The stand-in converter rewrites the same few bytes faster than file times change:
        // the second run would not see its outputs as written.
        for (const QString &output : QDir(out()).entryList(QDir::Files))
            QVERIFY(QFile::remove(out(output)));
        ui(m_form).file1->clearSelection(); // picked anew: the folder read again at the end drops it
        selectFiles(picked);
        clickProcess();
        QStringList seen;
        for (const QVariant &figure : theHost->firstArguments(u"Crv_status"_s))
            seen << QString::number(figure.toDouble(), 'g', QLocale::FloatingPointShortest);
        QCOMPARE(seen, figures);
    }
    QCOMPARE(messages.texts(), QStringList());
}

void tst_ProcessRun::busyPointerOnEveryPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("messages");
    QTest::newRow("normal end") << u"normal"_s << 0;
    QTest::newRow("error path") << u"no converter"_s << 1;
    QTest::newRow("refused") << u"shared output"_s << 1;
    QTest::newRow("nothing selected") << u"nothing"_s << 1;
}

void tst_ProcessRun::busyPointerOnEveryPath()
{
    QFETCH(QString, path);
    QFETCH(int, messages);
    touchInputs({u"a.tga"_s, u"a.bmp"_s});
    openFolder(in());
    if (path == u"shared output")
        selectFiles({u"a.tga"_s, u"a.bmp"_s});
    else if (path != u"nothing")
        selectFiles({u"a.tga"_s});
    pickFormat(u"PNG"_s);
    useDestination(out());

    ScopedEnvironment environment;
    environment.putFirstOnPath(
        path == u"no converter" ? m_root->filePath(u"tmp"_s) : QStringLiteral(FAKECONVERT_DIR), false);
    QList<bool> busyAtCalls;
    RecordingHost *host = theHost;
    host->onCall = [&](const HostCall &) { busyAtCalls << busyPointer(); };
    ModalScript answers({ModalScript::press(QMessageBox::Ok)});
    clickProcess();
    host->onCall = nullptr;

    QCOMPARE(answers.seen().size(), messages);
    for (const SeenModal &message : answers.seen())
        QVERIFY(message.busyPointer);
    QCOMPARE(busyAtCalls, QList<bool>(busyAtCalls.size(), true));
    QVERIFY(!QApplication::overrideCursor());
}

void tst_ProcessRun::inputDuringARunIsDiscarded_data()
{
    QTest::addColumn<QString>("input");
    QTest::newRow("click on Process") << u"click"_s;
    QTest::newRow("keys into the destination box") << u"keys"_s;
    QTest::newRow("text from an input method") << u"input method"_s;
    QTest::newRow("text dropped on the destination box") << u"drop"_s;
    QTest::newRow("the window closed by the window manager") << u"close"_s;
}

// A converter that takes its time while the user clicks "Process" again and types: nothing of
// it reaches the window, neither during the run nor after it.
void tst_ProcessRun::inputDuringARunIsDiscarded()
{
    QFETCH(QString, input);
    touchInputs({u"a.tga"_s});
    setUpRun({u"a.tga"_s});
    const QString destination = ui(m_form).Text2->text();

    ScopedEnvironment slow;
    slow.putFirstOnPath(QStringLiteral(FAKECONVERT_DIR));
    ConverterGate gate(slow, m_root->filePath(u"gate"_s)); // opened once the input is in
    ModalScript messages;
    startProcess();
    // On every core the converter may start once the sources' sizes are known.
    QTRY_COMPARE(ui(m_form).runController->convertersRunning(), 1);
    const bool sent = theHost->callsNamed(u"Crv_StatusOpen"_s).size() == 1
                      && theHost->callsNamed(u"Crv_status"_s).isEmpty();
    {
        QWindow *window = m_form->windowHandle();
        ui(m_form).Text2->setFocus();
        if (input == u"click") {
            const QPoint centre =
                ui(m_form).zq_button1->mapTo(m_form, ui(m_form).zq_button1->rect().center());
            QTest::mouseClick(window, Qt::LeftButton, {}, centre);
        } else if (input == u"keys") {
            QTest::keyClicks(ui(m_form).Text2, u"typed"_s);
            QTest::keyClick(window, Qt::Key_X);
        } else if (input == u"input method") {
            QInputMethodEvent composed;
            composed.setCommitString(u"typed"_s);
            QApplication::sendEvent(ui(m_form).Text2, &composed);
        } else if (input == u"close") {
            window->close(); // as the title bar's close button does
        } else {
            QMimeData text;
            text.setText(u"dropped"_s);
            const QPointF inside = ui(m_form).Text2->rect().center();
            QDragEnterEvent enter(inside.toPoint(), Qt::CopyAction, &text, Qt::LeftButton, {});
            QApplication::sendEvent(ui(m_form).Text2, &enter);
            QDropEvent drop(inside, Qt::CopyAction, &text, Qt::LeftButton, {});
            QApplication::sendEvent(ui(m_form).Text2, &drop);
        }
    }
    QVERIFY(gate.open());
    waitForRunEnd();
    QVERIFY(sent);                        // during the run
    QCoreApplication::sendPostedEvents(); // anything queued would arrive now
    QCoreApplication::processEvents();
    QCOMPARE(theHost->callsNamed(u"Crv_StatusOpen"_s).size(), 1);
    QCOMPARE(ui(m_form).Text2->text(), destination);
    QVERIFY(m_form->isVisible());
    QCOMPARE(messages.seen().size(), 0);
}

// The window keeps painting while a converter works: a repaint asked for during the wait
// happens during the wait.
void tst_ProcessRun::windowRepaintsDuringALongWait()
{
    touchInputs({u"a.tga"_s});
    setUpRun({u"a.tga"_s});

    ScopedEnvironment slow;
    slow.putFirstOnPath(QStringLiteral(FAKECONVERT_DIR));
    ConverterGate gate(slow, m_root->filePath(u"gate"_s)); // opened once the window has painted
    PaintCounter counter(ui(m_form).List2->viewport());
    int paintsWhileWaiting = -1;
    startProcess();
    QTRY_COMPARE(ui(m_form).runController->convertersRunning(), 1);
    counter.paints = 0;
    ui(m_form).List2->viewport()->update();
    QTRY_VERIFY_WITH_TIMEOUT(counter.paints > 0, 30000);
    if (theHost->callsNamed(u"Crv_status"_s).isEmpty())
        paintsWhileWaiting = counter.paints;
    QVERIFY(gate.open());
    waitForRunEnd();
    QVERIFY(paintsWhileWaiting > 0);
}

// Operations checked through their real prompts, whose effect shows in the converted file;
// a prompt cancelled leaves its row unchecked and applies nothing.
void tst_ProcessRun::checkedOperationsShowInTheOutput()
{
    makeInputs({{u"photo 1.png"_s, u"PNG"_s, {16, 8}}});
    openFolder(in());
    selectFiles({u"photo 1.png"_s});
    {
        ModalScript prompts({ModalScript::slideTo(90), ModalScript::slideTo(2), ModalScript::type(u"200"_s),
                             ModalScript::type(u"300"_s), ModalScript::type(u"two words 100%"_s),
                             ModalScript::cancelValue(), ModalScript::closeValue(), ModalScript::type(u"4"_s),
                             ModalScript::cancelInput()});
        for (const char *row : {"-rotate", "-colors", "-density", "-comment", "-blur", "-emboss", "-sample"})
            checkOperation(QString::fromLatin1(row));
        QCOMPARE(prompts.unexpected(), 0);
        QCOMPARE(prompts.seen().size(), 9);
        QCOMPARE(prompts.seen().at(2).title, u"Density: vertical density"_s);
    }
    QStringList checked;
    for (int row = 0; row < ui(m_form).List1->count(); ++row)
        if (ui(m_form).List1->item(row)->checkState() == Qt::Checked)
            checked << ui(m_form).List1->item(row)->text();
    QCOMPARE(checked, (QStringList{u"-colors"_s, u"-comment"_s, u"-density"_s, u"-rotate"_s}));
    pickFormat(u"PNG"_s);
    useDestination(out());

    ModalScript messages;
    clickProcess();
    QCOMPARE(messages.texts(), QStringList());
    const QString logged = loggedLine(in(u"photo 1.png"_s),
                                      u"-colors 2 -set comment two words 100% "
                                      u" -units PixelsPerInch -density 300x200 -rotate 90 "_s,
                                      u"PNG"_s, out(u"photo 1"_s));
    QCOMPARE(printedLines(*theHost), QVariantList{logged});
    const QString output = out(u"photo 1.PNG"_s);
    // Turned a quarter, so width and height change places; the density leaves the size alone.
    QCOMPARE(m_tools->identify(output, u"%w %h %x %y"_s, {u"-units"_s, u"PixelsPerInch"_s}),
             u"8 16 300 200"_s);
    QVERIFY(m_tools->identify(output, u"%k"_s).toInt() <= 2);
    QCOMPARE(m_tools->identify(output, u"%c"_s), u"two words 100%"_s);
}

void tst_ProcessRun::stopInTheWindow_data()
{
    QTest::addColumn<bool>("severalAtOnce");
    QTest::addColumn<bool>("keyboard"); // Enter on Process, Escape for Stop
    QTest::newRow("one at a time") << false << false;
    QTest::newRow("all cores") << true << false;
    QTest::newRow("keyboard") << false << true;
}

// The first file converts, the next hang: Stop, enabled only while the run lasts, ends them,
// and the window takes input again.
void tst_ProcessRun::stopInTheWindow()
{
    QFETCH(bool, severalAtOnce);
    QFETCH(bool, keyboard);
    touchInputs({u"a.tga"_s, u"slow b.tga"_s, u"slow c.tga"_s});
    setUpRun({u"a.tga"_s, u"slow b.tga"_s, u"slow c.tga"_s});
    if (ui(m_form).Check2->isChecked() != severalAtOnce)
        QTest::mouseClick(ui(m_form).Check2, Qt::LeftButton);
    QCOMPARE(ui(m_form).Check2->isChecked(), severalAtOnce);
    QVERIFY(!ui(m_form).zq_button4->isEnabled());

    ScopedEnvironment hanging;
    hanging.putFirstOnPath(QStringLiteral(FAKECONVERT_DIR));
    hanging.set("FAKECONVERT_HANG", "slow");
    ModalScript messages;
    theHost->clear();
    if (keyboard) {
        ui(m_form).zq_button1->setFocus();
        QTest::keyClick(ui(m_form).zq_button1, Qt::Key_Return);
    } else {
        QTest::mouseClick(ui(m_form).zq_button1, Qt::LeftButton);
    }
    QTRY_VERIFY(theHost->callsNamed(u"Crv_status"_s).size() == 1
                && ui(m_form).runController->convertersRunning() == (severalAtOnce ? 2 : 1));
    QVERIFY(ui(m_form).zq_button4->isEnabled());
    QCOMPARE(m_form->focusWidget(), ui(m_form).zq_button4); // the keyboard's way out
    if (keyboard) {
        QTest::keyClick(m_form->windowHandle(), Qt::Key_Tab); // stays on Stop
        QCOMPARE(m_form->focusWidget(), ui(m_form).zq_button4);
        QTest::keyClick(m_form->windowHandle(), Qt::Key_Escape);
    } else {
        QTest::mouseClick(ui(m_form).zq_button4, Qt::LeftButton);
    }
    QTRY_VERIFY(!ui(m_form).runController->isRunning());
    if (keyboard)
        QCOMPARE(m_form->focusWidget(), ui(m_form).zq_button1); // back where the run began

    QCOMPARE(messages.seen().size(), 0);
    const QStringList calls = runCalls();
    QCOMPARE(calls.last(), closeCall());
    QCOMPARE(calls.at(calls.size() - 2),
             printCall(u"Stopped: 1 of the 3 selected files was converted; the rest were not."_s));
    QVERIFY(!ui(m_form).zq_button4->isEnabled());
    QVERIFY(!QApplication::overrideCursor());
    QCOMPARE(QDir(out()).entryList(QDir::Files | QDir::Hidden), QStringList{u"a.PNG"_s});
    QCOMPARE(QDir(m_root->filePath(u"tmp"_s)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList());
    QCOMPARE(ui(m_form).file1->selectionModel()->selectedRows().size(), 3); // read again, still selected
    ui(m_form).Text2->setFocus();
    QTest::keyClicks(ui(m_form).Text2, u"/more"_s);
    QCOMPARE(ui(m_form).Text2->text(), out() + u"/more"_s);
}

// With the real converter, one run at a time and one on every core write the same files and
// tell the host the same: on every core small files go several to a converter, and the group
// with the file it cannot read is converted alone again.
void tst_ProcessRun::allCoresReportAsOneAtATime()
{
    QList<Input> inputs;
    for (int i = 0; i < 40; ++i)
        inputs += {u"image %1 [%2].png"_s.arg(i).arg(i % 3), u"PNG"_s, {8 + i, 6}};
    makeInputs(inputs);
    touchInputs({u"image 5 broken.tga"_s});
    openFolder(in());
    selectRange(ui(m_form).file1->names().first(), ui(m_form).file1->names().last());
    checkOperation(u"-flip"_s);
    pickFormat(u"BMP"_s);
    useDestination(out());
    QList<QStringList> heard;
    for (bool severalAtOnce : {false, true}) {
        for (const QString &output : QDir(out()).entryList(QDir::Files))
            QVERIFY(QFile::remove(out(output)));
        ui(m_form).Check2->setChecked(severalAtOnce);
        ui(m_form).file1->clearSelection();
        selectRange(ui(m_form).file1->names().first(), ui(m_form).file1->names().last());
        ModalScript messages({ModalScript::press(QMessageBox::Ok)});
        clickProcess();
        QCOMPARE(messages.texts(),
                 QStringList{
                     u"1 of the 41 selected files could not be converted. The Error Console lists why."_s});
        static const QRegularExpression random(u"pictomill-[0-9A-Za-z_-]+"_s);
        heard += runCalls().replaceInStrings(random, u"pictomill-*"_s);
        for (const Input &input : inputs)
            QCOMPARE(m_tools->identify(out(input.name.chopped(4) + u".BMP"_s), u"%m %w %h"_s),
                     u"BMP %1 6"_s.arg(input.size.width()));
        const RunRecord *record = ui(m_form).runController->lastRunRecord();
        QVERIFY(record);
        const bool grouped = std::any_of(record->files.cbegin(), record->files.cend(), launchedInAGroup);
        QCOMPARE(grouped, severalAtOnce && record->convertersAtOnce > 1);
    }
    QCOMPARE(heard.at(1), heard.at(0));
    QCOMPARE(QDir(out()).entryList(QDir::Files | QDir::Hidden).size(), inputs.size());
}

void tst_ProcessRun::existingFilesQuestion_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QByteArray>("aHolds"); // how a.PNG begins after the run
    QTest::addColumn<bool>("bConverted");
    QTest::newRow("Replace") << int(QMessageBox::Yes) << QByteArray("\x89PNG") << true;
    QTest::newRow("Skip") << int(QMessageBox::No) << QByteArray("older") << true;
    QTest::newRow("Cancel") << int(QMessageBox::Cancel) << QByteArray("older") << false;
}

void tst_ProcessRun::existingFilesQuestion()
{
    QFETCH(int, button);
    QFETCH(QByteArray, aHolds);
    QFETCH(bool, bConverted);
    makeInputs({{u"a.tga"_s, u"TGA"_s, {8, 6}}, {u"b.tga"_s, u"TGA"_s, {8, 6}}});
    QFile older(out(u"a.PNG"_s));
    QVERIFY(older.open(QIODevice::WriteOnly) && older.write("older") > 0);
    older.close();
    setUpRun({u"a.tga"_s, u"b.tga"_s});

    ModalScript messages({ModalScript::press(QMessageBox::StandardButton(button))});
    clickProcess();
    QCOMPARE(messages.seen().size(), 1);
    const SeenModal asked = messages.seen().first();
    QCOMPARE(asked.text,
             u"An output of this run would replace a file that exists already:\n%1\n\nReplace them, "
             u"skip the files whose outputs exist, or cancel the run?"_s.arg(out(u"a.PNG"_s)));
    QCOMPARE(asked.buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    QCOMPARE(asked.defaultButton, QMessageBox::No);
    QVERIFY(older.open(QIODevice::ReadOnly));
    QVERIFY(older.readAll().startsWith(aHolds));
    QCOMPARE(QFile::exists(out(u"b.PNG"_s)), bConverted);
    QCOMPARE(runCalls().isEmpty(), !bConverted);
    if (QMessageBox::StandardButton(button) == QMessageBox::No)
        QVERIFY(runCalls().contains(printCall(
            u"a.tga was not converted: \"%1\" exists, and you chose to keep it"_s.arg(out(u"a.PNG"_s)))));
}

void tst_ProcessRun::closeWhileConvertersRun_data()
{
    QTest::addColumn<bool>("wait");
    QTest::addColumn<bool>("stopWhileWaiting"); // Stop pressed while the close waits
    QTest::addColumn<bool>("fails");            // the converter fails once the close waits
    QTest::newRow("Wait") << true << false << false;
    QTest::newRow("Wait, then Stop") << true << true << false;
    QTest::newRow("Stop them") << false << false << false;
    QTest::newRow("Wait, and it fails") << true << false << true;
}

// A converter outlives its run's wait; closing the window then asks, and leaves nothing behind
// either way.
void tst_ProcessRun::closeWhileConvertersRun()
{
    QFETCH(bool, wait);
    QFETCH(bool, stopWhileWaiting);
    QFETCH(bool, fails);
    touchInputs({u"slow [a].tga"_s});
    setUpRun({u"slow [a].tga"_s});
    ui(m_form).runController->setTuning({300, 2000});

    ScopedEnvironment slow;
    slow.putFirstOnPath(QStringLiteral(FAKECONVERT_DIR));
    // The converter ends only when the test lets it: after the wait and the question.
    ConverterGate gate(slow, m_root->filePath(u"gate"_s));
    if (fails)
        slow.set("FAKECONVERT_FAIL_ON", "slow");
    {
        ModalScript messages({ModalScript::press(QMessageBox::Ok)});
        clickProcess();
        QCOMPARE(messages.texts(),
                 QStringList{u"The selected file is still being converted. The Error Console "
                             u"will say how they end."_s});
    }
    QCOMPARE(ui(m_form).runController->convertersRunning(), 1);
    ModalScript question(
        {ModalScript::press(wait ? QMessageBox::Yes : QMessageBox::No), ModalScript::press(QMessageBox::Ok)});
    QTest::mouseClick(ui(m_form).zq_button2, Qt::LeftButton);
    const bool converted = wait && !stopWhileWaiting && !fails;
    if (wait) {
        QVERIFY(Form1::isLoaded());                  // until the converter ends
        QVERIFY(ui(m_form).zq_button4->isEnabled()); // the way out of one that hangs
        if (stopWhileWaiting)
            QTest::mouseClick(ui(m_form).zq_button4, Qt::LeftButton);
        else
            QVERIFY(gate.open());
    }
    QTRY_VERIFY_WITH_TIMEOUT(!Form1::isLoaded(), 10000);
    m_form = nullptr;
    QStringList asked{u"A converter is still running. Wait for it to end, or stop it?"_s};
    // The window is the console's only home without a host: the failure is said before it goes.
    if (fails)
        asked += u"Not every file was converted while the window waited to close:\nslow [a].tga was not "
                 u"converted: convert exited with status 1"_s;
    QCOMPARE(question.texts(), asked);
    QCOMPARE(QFile::exists(out(u"slow [a].PNG"_s)), converted);
    QCOMPARE(QDir(out()).entryList(QDir::Files | QDir::Hidden).size(), converted ? 1 : 0);
    QCOMPARE(QDir(m_root->filePath(u"tmp"_s)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList());
}

// The host's window is closed while a run still has files to convert: the question says that
// Wait finishes the run, not one converter; Stop it ends the run and then the window.
void tst_ProcessRun::closeMidRunSaysWhatWaitWaitsFor()
{
    touchInputs({u"a.tga"_s, u"slow b.tga"_s, u"slow c.tga"_s});
    setUpRun({u"a.tga"_s, u"slow b.tga"_s, u"slow c.tga"_s});
    ScopedEnvironment hanging;
    hanging.putFirstOnPath(QStringLiteral(FAKECONVERT_DIR));
    hanging.set("FAKECONVERT_HANG", "slow");
    theHost->clear();
    QTest::mouseClick(ui(m_form).zq_button1, Qt::LeftButton);
    // One converter hangs, or both slow ones on every core.
    QTRY_VERIFY(theHost->callsNamed(u"Crv_status"_s).size() == 1
                && ui(m_form).runController->convertersRunning() > 0);
    ModalScript question({ModalScript::press(QMessageBox::No)});
    m_form->zq_button2_Click(); // as the host's window does when it is closed
    QTRY_VERIFY_WITH_TIMEOUT(!Form1::isLoaded(), 10000);
    m_form = nullptr;
    QCOMPARE(question.texts(),
             QStringList{u"The run is still going: 2 of the 3 selected files are not done yet. "
                         u"Wait for the run to finish them, or stop it?"_s});
    QCOMPARE(QDir(out()).entryList(QDir::Files | QDir::Hidden), QStringList{u"a.PNG"_s});
}

// The destination fills up: the older file of the output's name stays whole, and nothing of
// the new one is left.
void tst_ProcessRun::fullDisk()
{
    const QString small = m_root->filePath(u"small"_s);
    QVERIFY(QDir().mkdir(small));
    if (QProcess::execute(u"mount"_s, {u"-t"_s, u"tmpfs"_s, u"-o"_s, u"size=256k"_s, u"tmpfs"_s, small}) != 0)
        QSKIP("cannot mount a small file system here (needs root)");
    const auto unmount = qScopeGuard([&] { QProcess::execute(u"umount"_s, {small}); });
    QVERIFY(m_tools->make(in(u"big.png"_s), u"PNG"_s, {1024, 768}));
    QFile older(small + u"/big.BMP"_s);
    QVERIFY(older.open(QIODevice::WriteOnly) && older.write(QByteArray(100000, 'o')) > 0);
    older.close();
    openFolder(in());
    selectFiles({u"big.png"_s});
    pickFormat(u"BMP"_s);
    useDestination(small);

    ModalScript messages({ModalScript::press(QMessageBox::Yes), ModalScript::press(QMessageBox::Ok)});
    clickProcess();
    QCOMPARE(messages.texts().last(),
             u"The selected file could not be converted. The Error Console lists why."_s);
    QVERIFY(runCalls().contains(printCall(u"big.png was not converted: convert exited with status 1"_s)));
    QVERIFY(older.open(QIODevice::ReadOnly));
    QCOMPARE(older.readAll(), QByteArray(100000, 'o'));
    QCOMPARE(QDir(small).entryList(QDir::Files | QDir::Hidden), QStringList{u"big.BMP"_s});
}

QTEST_MAIN(tst_ProcessRun)
#include "tst_processrun.moc"
