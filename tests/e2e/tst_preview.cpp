// "Preview..." end to end: the real window loaded by a recording host, the preview opened from
// it and following it, the real ImageMagick rendering real images, and a stand-in converter
// held at a gate where a render must still be running.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QListWidget>
#include <QScopeGuard>
#include <QScreen>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <atomic>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/commands/setupchecks.h"
#include "engine/files/filechecks.h"
#include "engine/files/nativename.h"
#include "engine/preview/previewrenderer.h"
#include "support/convertergate.h"
#include "support/exiforientation.h"
#include "support/formcontrols.h"
#include "support/modalscript.h"
#include "support/nativefiles.h"
#include "support/processes.h"
#include "support/recordinghost.h"
#include "ui/controls/zqbutton3.h"
#include "ui/mainwindow/filelistbox.h"
#include "ui/mainwindow/form1.h"
#include "ui/preview/previewpane.h"
#include "ui/preview/previewwindow.h"
#include "windowfixture.h"

using namespace Qt::StringLiterals;

namespace {

RecordingHost *theHost = nullptr;

int childProcesses()
{
    return static_cast<int>(childrenOfThisProcess().size());
}

// Two parts of a 2400 x 1800 image in view around the same spot, to the pixel (a view of an
// odd width has its centre half a pixel off).
bool sameSpot(const QRectF &a, const QRectF &b)
{
    return qAbs(a.center().x() - b.center().x()) <= 1.0 / 2400
           && qAbs(a.center().y() - b.center().y()) <= 1.0 / 1800;
}

QStringList filesUnder(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files += it.next();
    return files;
}

} // namespace

class tst_Preview : public QObject, public WindowFixture {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void previewIsWhatTheRunWrites_data();
    void previewIsWhatTheRunWrites();
    void buttonNeedsFileAndFormat();
    void stepsThroughTheSelection();
    void actualSizeShowsTheSameSpot();
    void formatQtCannotReadShowsItsCopy();
    void magickAloneMakesTheCopies();
    void originalQtRefusesIsShownThroughACopy_data();
    void originalQtRefusesIsShownThroughACopy();
    void originalIsShownUpright();
    void newFileShowsRenderingMeanwhile();
    void framesOfTheResultAreCounted();
    void fifoSwappedInNeverBlocksTheWindow();
    void failureNamesTheRunsOutput();
    void opensBesideTheMainWindowWithinTheScreen();
    void failingFileShowsTheConverterMessage();
    void warningsShowUnderTheResult();
    void singleChangeRendersAtOnceBurstRendersOnce();
    void newerRenderEndsTheSlowOne();
    void closingMidRenderLeavesNothing();
    void programEndMidRenderLeavesNothing();
    void nothingStartsWhileARunLasts();
    void aRunStopsTheRenderUnderWay();

private:
    void setUp(const QStringList &names, const QString &format);
    PreviewWindow *openPreview();
    PreviewResult firstRender(PreviewWindow *preview);
    PreviewResult waitForRender(QSignalSpy &spy);
    void useStandIn(ScopedEnvironment &environment);
    bool onePngOnTheStandIn(ScopedEnvironment &environment, const QString &format = u"PNG"_s);
    PreviewWindow *openRendered();
    PreviewWindow *openOnTwoPngs(ScopedEnvironment &environment);
};

void tst_Preview::initTestCase()
{
    registerRecordingHost([](RecordingHost &host) { theHost = &host; });
}

void tst_Preview::init()
{
    openWindow();
}

void tst_Preview::cleanup()
{
    closeWindow();
    theHost = nullptr;
    QTRY_COMPARE(childProcesses(), 0);
    removeTree(m_root->path());
}

void tst_Preview::setUp(const QStringList &names, const QString &format)
{
    openFolder(in());
    selectFiles(names);
    if (!format.isEmpty())
        pickFormat(format);
    useDestination(out());
}

PreviewWindow *tst_Preview::openPreview()
{
    if (!ui(m_form).zq_button6->isEnabled())
        return nullptr;
    QTest::mouseClick(ui(m_form).zq_button6, Qt::LeftButton);
    PreviewWindow *preview = ui(m_form).previewWindow;
    if (preview && !QTest::qWaitForWindowExposed(preview))
        return nullptr;
    return preview;
}

// The render that opening the preview started: it may end before a spy could be set on it.
PreviewResult tst_Preview::firstRender(PreviewWindow *preview)
{
    PreviewRenderer &renderer = preview->renderer();
    if (!QTest::qWaitFor([&] { return renderer.shown() && !renderer.isRendering(); }, 60000))
        return {};
    return *renderer.shown();
}

PreviewResult tst_Preview::waitForRender(QSignalSpy &spy)
{
    if (spy.isEmpty() && !spy.wait(60000))
        return {};
    return spy.takeFirst().at(0).value<PreviewResult>();
}

void tst_Preview::useStandIn(ScopedEnvironment &environment)
{
    environment.putFirstOnPath(QStringLiteral(FAKECONVERT_DIR));
    environment.set("FAKECONVERT_LOG", QFile::encodeName(m_scratch->filePath(u"calls"_s)));
}

// What most tests of the preview's workings start from: an 8x8 "a.png" in the source folder,
// selected to be saved as format by the stand-in.
bool tst_Preview::onePngOnTheStandIn(ScopedEnvironment &environment, const QString &format)
{
    if (!m_tools->make(in(u"a.png"_s), u"PNG"_s, QSize(8, 8)))
        return false;
    useStandIn(environment);
    setUp({u"a.png"_s}, format);
    return !QTest::currentTestFailed();
}

// The preview opened, with the render that opening it started finished; null when either fails.
PreviewWindow *tst_Preview::openRendered()
{
    PreviewWindow *preview = openPreview();
    return preview && !firstRender(preview).fileName.isEmpty() ? preview : nullptr;
}

// a.png (8 x 8) and b.png (16 x 8) selected, to PNG by the stand-in; the preview opened on the first.
PreviewWindow *tst_Preview::openOnTwoPngs(ScopedEnvironment &environment)
{
    if (!m_tools->make(in(u"a.png"_s), u"PNG"_s, QSize(8, 8))
        || !m_tools->make(in(u"b.png"_s), u"PNG"_s, QSize(16, 8)))
        return nullptr;
    useStandIn(environment);
    setUp({u"a.png"_s, u"b.png"_s}, u"PNG"_s);
    return QTest::currentTestFailed() ? nullptr : openRendered();
}

// The preview's command line is the run's logged line, and its result has the pixels the run
// writes for the same settings.
void tst_Preview::previewIsWhatTheRunWrites_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("operations");
    QTest::addColumn<QString>("format");
    QTest::newRow("plain name") << u"photo.png"_s << QStringList{u"-flip"_s} << u"JPEG"_s;
    QTest::newRow("name read as a pattern") << u"a%d [1].png"_s << QStringList{u"-negate"_s} << u"PNG"_s;
    QTest::newRow("no operation") << u"plain.png"_s << QStringList{} << u"BMP"_s;
    QTest::newRow("several operations")
        << u"multi.png"_s << QStringList{u"-flip"_s, u"-flop"_s, u"-negate"_s} << u"GIF"_s;
}

void tst_Preview::previewIsWhatTheRunWrites()
{
    QFETCH(QString, name);
    QFETCH(QStringList, operations);
    QFETCH(QString, format);
    QVERIFY(m_tools->make(in(name), u"PNG"_s, QSize(64, 48)));
    setUp({name}, format);
    for (const QString &operation : operations)
        checkOperation(operation);
    PreviewWindow *preview = openPreview();
    QVERIFY(preview);
    const PreviewResult shown = firstRender(preview);
    QVERIFY(!shown.fileName.isEmpty());
    QVERIFY2(!shown.failed, qPrintable(shown.reason));
    QCOMPARE(preview->commandLine->text(), shown.commandLine);
    QTRY_COMPARE(preview->result->imageSize(), QSize(64, 48));
    const QString previewPixels = m_tools->identify(shown.resultPath, u"%#"_s);
    QVERIFY(!previewPixels.isEmpty());

    ModalScript answers;
    theHost->clear();
    QTest::mouseClick(ui(m_form).zq_button1, Qt::LeftButton);
    QTRY_VERIFY(!ui(m_form).runController->isRunning());
    const QVariantList logged = printedLines(*theHost);
    QVERIFY(!logged.isEmpty());
    QCOMPARE(logged.first().toString(), shown.commandLine);
    const QString output = out(QString(name).chopped(4) + u'.' + format);
    QCOMPARE(m_tools->identify(output, u"%#"_s), previewPixels);
    QCOMPARE(QFileInfo(output).size(), shown.resultBytes);
    // Its output went into a private folder, never into the destination.
    QCOMPARE(QDir(out()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

void tst_Preview::buttonNeedsFileAndFormat()
{
    QVERIFY(m_tools->make(in(u"a.png"_s), u"PNG"_s, QSize(8, 8)));
    QCOMPARE(ui(m_form).zq_button6->text(), u"Pre&view..."_s);
    QVERIFY(!ui(m_form).zq_button6->isEnabled());
    setUp({u"a.png"_s}, {});
    QVERIFY(!ui(m_form).zq_button6->isEnabled());
    pickFormat(u"PNG"_s);
    QVERIFY(ui(m_form).zq_button6->isEnabled());
    QTest::keyClick(m_form, Qt::Key_V, Qt::AltModifier); // its mnemonic
    QTRY_VERIFY(ui(m_form).previewWindow && ui(m_form).previewWindow->isVisible());
    PreviewWindow *preview = ui(m_form).previewWindow;
    QVERIFY(!preview->isModal());
    // Without a save format the preview says what is missing, and starts nothing.
    ui(m_form).List2->clearSelection();
    QVERIFY(!ui(m_form).zq_button6->isEnabled());
    QTRY_COMPARE(preview->status->text(), NoFormatProblem.toString());
    // The render started with PNG may still be on its way out; nothing new renders.
    QVERIFY(!preview->renderer().isRendering());
    QTRY_COMPARE(preview->renderer().convertersRunning(), 0);
}

void tst_Preview::stepsThroughTheSelection()
{
    for (const char *name : {"a.png", "b.png", "c.png"})
        QVERIFY(m_tools->make(in(QString::fromLatin1(name)), u"PNG"_s, QSize(8, 8)));
    setUp({u"a.png"_s, u"b.png"_s, u"c.png"_s}, u"PNG"_s);
    PreviewWindow *preview = openPreview();
    QVERIFY(preview);
    QCOMPARE(firstRender(preview).fileName, u"a.png"_s);
    QSignalSpy spy(&preview->renderer(), &PreviewRenderer::rendered);
    QCOMPARE(preview->position->text(), u"1 of 3"_s);
    QVERIFY(!preview->previousButton->isEnabled());
    QTest::keyClick(preview, Qt::Key_Right);
    QCOMPARE(preview->position->text(), u"2 of 3"_s);
    QCOMPARE(waitForRender(spy).fileName, u"b.png"_s);
    QTest::keyClick(preview, Qt::Key_PageDown);
    QCOMPARE(waitForRender(spy).fileName, u"c.png"_s);
    QVERIFY(!preview->nextButton->isEnabled());
    QTest::keyClick(preview, Qt::Key_PageUp);
    QTest::keyClick(preview, Qt::Key_Left);
    QCOMPARE(preview->position->text(), u"1 of 3"_s);
    QCOMPARE(waitForRender(spy).fileName, u"a.png"_s);
    QTest::mouseClick(preview->nextButton, Qt::LeftButton);
    QCOMPARE(waitForRender(spy).fileName, u"b.png"_s);
}

// Fitted, neither side is enlarged or read beyond what shows; at 100% both sides show the same
// part, and a drag on either moves both.
void tst_Preview::actualSizeShowsTheSameSpot()
{
    QVERIFY(m_tools->make(in(u"large.png"_s), u"PNG"_s, QSize(2400, 1800)));
    QVERIFY(m_tools->make(in(u"large2.png"_s), u"PNG"_s, QSize(2400, 1800)));
    QVERIFY(m_tools->make(in(u"small.png"_s), u"PNG"_s, QSize(20, 10)));
    setUp({u"large.png"_s, u"large2.png"_s, u"small.png"_s}, u"JPEG"_s);
    checkOperation(u"-flip"_s);
    PreviewWindow *preview = openRendered();
    QVERIFY(preview);
    const QSize pane = preview->result->size();
    for (PreviewPane *side : {preview->original, preview->result}) {
        QTRY_COMPARE(side->imageSize(), QSize(2400, 1800));
        QTRY_VERIFY(!side->shownImage().isNull());
        QVERIFY(side->shownImage().width() <= pane.width() && side->shownImage().height() <= pane.height());
    }
    QTest::mouseClick(preview->actualSize, Qt::LeftButton);
    QVERIFY(preview->actualSize->isChecked());
    const QPointF before = preview->result->centre();
    QTest::mousePress(preview->result, Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseMove(preview->result, QPoint(40, 70));
    QTest::mouseRelease(preview->result, Qt::LeftButton, {}, QPoint(40, 70));
    QCOMPARE(preview->original->centre(), preview->result->centre());
    QVERIFY(preview->result->centre().x() > before.x());
    // Only the part in view and a margin around it is read.
    QTRY_VERIFY(preview->original->shownImage().width() > preview->original->fittedSize().width());
    QVERIFY(preview->original->shownImage().width() < 2400
            && preview->original->shownImage().height() < 1800);
    const QRectF spot = preview->original->shownPart();
    QVERIFY(sameSpot(preview->result->shownPart(), spot));

    // A resize and a step keep both sides on the same spot.
    preview->resize(preview->size() + QSize(120, 80));
    QTRY_VERIFY(preview->original->shownPart() != spot);
    QVERIFY(sameSpot(preview->original->shownPart(), spot));
    QVERIFY(sameSpot(preview->result->shownPart(), spot));
    QSignalSpy spy(&preview->renderer(), &PreviewRenderer::rendered);
    QTest::keyClick(preview, Qt::Key_Right);
    QCOMPARE(waitForRender(spy).fileName, u"large2.png"_s);
    QTRY_COMPARE(preview->result->imageSize(), QSize(2400, 1800));
    QTRY_COMPARE(preview->original->imageSize(), QSize(2400, 1800));
    QVERIFY(sameSpot(preview->original->shownPart(), spot));
    QVERIFY(sameSpot(preview->result->shownPart(), spot));

    QTest::keyClick(preview, Qt::Key_Right);
    QCOMPARE(waitForRender(spy).fileName, u"small.png"_s);
    QTRY_COMPARE(preview->result->shownImage().size(), QSize(20, 10)); // never beyond 100%
}

// AVIF: shown through its PNG copy, with the size the AVIF itself has.
void tst_Preview::formatQtCannotReadShowsItsCopy()
{
    QVERIFY(m_tools->make(in(u"photo.png"_s), u"PNG"_s, QSize(40, 30)));
    setUp({u"photo.png"_s}, u"AVIF"_s);
    PreviewWindow *preview = openPreview();
    QVERIFY(preview);
    const PreviewResult shown = firstRender(preview);
    QVERIFY(!shown.fileName.isEmpty());
    QVERIFY2(!shown.failed, qPrintable(shown.reason));
    QVERIFY(shown.resultPath.endsWith(u".AVIF"_s));
    QVERIFY(shown.displayPath.endsWith(u".png"_s));
    QCOMPARE(shown.resultBytes, QFileInfo(shown.resultPath).size());
    QCOMPARE(preview->result->path(), shown.displayPath);
    QTRY_COMPARE(preview->result->imageSize(), QSize(40, 30));
    QVERIFY(!preview->result->shownImage().isNull());
    QTRY_VERIFY(preview->resultInfo->text().contains(fileSizeText(shown.resultBytes)));
}

// Where ImageMagick 7 comes without "convert", the copy Qt can read is made by "magick" too.
void tst_Preview::magickAloneMakesTheCopies()
{
    QVERIFY(m_tools->make(in(u"a.png"_s), u"PNG"_s, QSize(8, 8)));
    QVERIFY(QDir(m_scratch->path()).mkdir(u"bin"_s));
    QVERIFY(QFile::link(QStringLiteral(FAKECONVERT_DIR "/convert"), m_scratch->filePath(u"bin/magick"_s)));
    ScopedEnvironment fake;
    fake.putFirstOnPath(m_scratch->filePath(u"bin"_s), false);
    fake.set("FAKECONVERT_LOG", QFile::encodeName(m_scratch->filePath(u"calls"_s)));
    setUp({u"a.png"_s}, u"AVIF"_s);
    PreviewWindow *preview = openPreview();
    QVERIFY(preview);
    const PreviewResult shown = firstRender(preview);
    QVERIFY(!shown.fileName.isEmpty());
    QVERIFY2(!shown.failed, qPrintable(shown.reason));
    QVERIFY2(shown.displayProblem.isEmpty(), qPrintable(shown.displayProblem));
    QVERIFY(shown.displayPath.endsWith(u".png"_s));
    const QList<QStringList> calls = readArgumentLog(m_scratch->filePath(u"calls"_s));
    QCOMPARE(calls.size(), 2); // the conversion and its copy
    for (const QStringList &call : calls)
        QCOMPARE(QFileInfo(call.value(0)).fileName(), u"magick"_s);
}

// A source Qt cannot read is shown through ImageMagick's copy, whatever bytes its name holds;
// so is one Qt refuses for its size (here under a limit lowered for the test). The copy goes
// when the preview closes.
void tst_Preview::originalQtRefusesIsShownThroughACopy_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("allocationLimitMb");
    QTest::newRow("format Qt cannot read") << decodeFileName("caf\xe9.miff") << u"MIFF"_s << 0;
    QTest::newRow("larger than Qt's limit") << u"large.png"_s << u"PNG"_s << 8;
}

void tst_Preview::originalQtRefusesIsShownThroughACopy()
{
    QFETCH(QString, name);
    QFETCH(QString, format);
    QFETCH(int, allocationLimitMb);
    const int limit = QImageReader::allocationLimit();
    const auto restore = qScopeGuard([limit] { QImageReader::setAllocationLimit(limit); });
    if (allocationLimitMb > 0)
        QImageReader::setAllocationLimit(allocationLimitMb);
    const QSize size = allocationLimitMb > 0 ? QSize(2000, 1500) : QSize(12, 8);
    QVERIFY(m_tools->make(in(name), format, size));
    setUp({name}, u"PNG"_s);
    checkOperation(u"-flip"_s);
    PreviewWindow *preview = openRendered();
    QVERIFY(preview);
    QTRY_VERIFY(preview->original->isRefused());
    QTRY_COMPARE(preview->original->imageSize(), size);
    QTRY_VERIFY(!preview->original->shownImage().isNull());
    // At the size shown, never larger.
    QVERIFY(preview->original->shownImage().width() <= preview->original->width());
    QVERIFY(preview->original->shownImage().height() <= preview->original->height());
    QTRY_VERIFY(
        preview->originalInfo->text().startsWith(u"%1 × %2 pixels"_s.arg(size.width()).arg(size.height())));
    if (allocationLimitMb > 0) { // the result is as large: it too comes through a copy
        QTRY_VERIFY(!preview->result->shownImage().isNull());
        QCOMPARE(preview->result->imageSize(), size);
        // A pane grown past its copy gets a larger one.
        const int copied = preview->original->shownImage().width();
        const QSize windowSize = preview->size();
        preview->resize(windowSize * 2);
        QTRY_VERIFY(preview->original->shownImage().width() > copied * 5 / 4);
        QVERIFY(preview->original->shownImage().width() <= preview->original->width());
        preview->resize(windowSize); // the part in view stays under the lowered limit
        // At 100%, the part in view and a margin, copied anew where the view goes.
        QTest::mouseClick(preview->actualSize, Qt::LeftButton);
        for (PreviewPane *side : {preview->original, preview->result}) {
            QTRY_VERIFY(side->shownImage().width() > side->fittedSize().width());
            QVERIFY(side->shownImage().width() < size.width() || side->shownImage().height() < size.height());
        }
        const QImage before = preview->original->shownImage();
        preview->original->setCentre(QPointF(1, 1));
        QTRY_VERIFY(preview->original->shownImage() != before);
        QCOMPARE(preview->original->shownPart().bottomRight(), QPointF(1, 1));
    }
    preview->close();
    QTRY_COMPARE(filesUnder(m_root->filePath(u"tmp"_s)), QStringList());
}

void tst_Preview::failingFileShowsTheConverterMessage()
{
    QFile broken(in(u"broken.png"_s));
    QVERIFY(broken.open(QIODevice::WriteOnly) && broken.write("not an image") > 0);
    broken.close();
    setUp({u"broken.png"_s}, u"PNG"_s);
    PreviewWindow *preview = openPreview();
    QVERIFY(preview);
    const PreviewResult shown = firstRender(preview);
    QVERIFY(!shown.fileName.isEmpty());
    QVERIFY(shown.failed);
    QCOMPARE(shown.reason, u"broken.png was not converted: convert exited with status 1"_s);
    QVERIFY(!shown.messageLines.isEmpty());
    QVERIFY(preview->result->message().startsWith(shown.reason + u'\n' + shown.messageLines.first()));
    QCOMPARE(preview->status->text(), shown.reason);
}

void tst_Preview::warningsShowUnderTheResult()
{
    ScopedEnvironment fake;
    QVERIFY(onePngOnTheStandIn(fake, u"BMP"_s));
    fake.set("FAKECONVERT_STDERR", "convert: a warning of some kind\n");
    PreviewWindow *preview = openPreview();
    QVERIFY(preview);
    const PreviewResult shown = firstRender(preview);
    QVERIFY(!shown.fileName.isEmpty());
    QVERIFY(!shown.failed);
    QCOMPARE(preview->status->text(), u"convert warned:\nconvert: a warning of some kind"_s);
}

// A single change renders at once, whatever the pause; typing and picking in a burst start no
// converter per change: one render follows the last.
void tst_Preview::singleChangeRendersAtOnceBurstRendersOnce()
{
    ScopedEnvironment fake;
    QVERIFY(onePngOnTheStandIn(fake));
    PreviewWindow *preview = openRendered();
    QVERIFY(preview);
    QSignalSpy spy(&preview->renderer(), &PreviewRenderer::rendered);
    QFile::remove(m_scratch->filePath(u"calls"_s));
    preview->setPause(24 * 3600 * 1000); // every later change is part of the burst, however slow

    pickFormat(u"BMP"_s);
    QVERIFY(waitForRender(spy).commandLine.endsWith(u".BMP\""_s));
    for (const QString &format : {u"GIF"_s, u"TGA"_s, u"PPM"_s})
        pickFormat(format);
    QTest::keyClicks(ui(m_form).Text2, u"/sub"_s);
    QTRY_COMPARE(preview->settings().destinationFolder, out(u"sub"_s));
    QVERIFY(preview->renderPending());
    QCOMPARE(readArgumentLog(m_scratch->filePath(u"calls"_s)).size(), 1);
    preview->setPause(0); // restarts the pause, which now ends at once
    const PreviewResult shown = waitForRender(spy);
    QVERIFY(shown.commandLine.endsWith(u"PPM:\"%1/sub/a.PPM\""_s.arg(out())));
    QVERIFY(!preview->renderPending()); // nothing more follows
    QCOMPARE(spy.size(), 0);
    const QList<QStringList> calls = readArgumentLog(m_scratch->filePath(u"calls"_s));
    QCOMPARE(calls.size(), 2);
    QVERIFY(calls.last().last().startsWith(u"PPM:"_s));
}

void tst_Preview::newerRenderEndsTheSlowOne()
{
    ScopedEnvironment fake;
    QVERIFY(onePngOnTheStandIn(fake));
    ConverterGate gate(fake, m_scratch->filePath(u"gate"_s));
    PreviewWindow *preview = openPreview();
    QVERIFY(preview);
    QTRY_COMPARE(preview->renderer().convertersRunning(), 1);
    QCOMPARE(preview->status->text(), u"Rendering…"_s);
    QTRY_COMPARE(childProcesses(), 1);

    pickFormat(u"BMP"_s);
    // The first got SIGTERM and is gone; the newer one waits at the gate.
    QTRY_COMPARE(readArgumentLog(m_scratch->filePath(u"calls"_s)).size(), 2);
    QTRY_COMPARE(preview->renderer().convertersRunning(), 1);
    QTRY_COMPARE(childProcesses(), 1);
    QSignalSpy spy(&preview->renderer(), &PreviewRenderer::rendered);
    QVERIFY(gate.open());
    const PreviewResult shown = waitForRender(spy);
    QVERIFY(shown.commandLine.endsWith(u".BMP\""_s));
    QCOMPARE(childProcesses(), 0);
    // Only the shown result stays, until the preview closes.
    preview->close();
    QTRY_COMPARE(filesUnder(m_root->filePath(u"tmp"_s)), QStringList());
}

void tst_Preview::closingMidRenderLeavesNothing()
{
    ScopedEnvironment fake;
    QVERIFY(onePngOnTheStandIn(fake));
    ConverterGate gate(fake, m_scratch->filePath(u"gate"_s));
    PreviewWindow *preview = openPreview();
    QVERIFY(preview);
    QTRY_COMPARE(childProcesses(), 1);
    QVERIFY(!filesUnder(m_root->filePath(u"tmp"_s)).isEmpty());
    preview->close();
    QTRY_COMPARE(childProcesses(), 0);
    QTRY_COMPARE(filesUnder(m_root->filePath(u"tmp"_s)), QStringList());
    QCOMPARE(filesUnder(out()), QStringList());
}

void tst_Preview::programEndMidRenderLeavesNothing()
{
    ScopedEnvironment fake;
    QVERIFY(onePngOnTheStandIn(fake));
    ConverterGate gate(fake, m_scratch->filePath(u"gate"_s));
    QVERIFY(openPreview());
    QTRY_COMPARE(childProcesses(), 1);
    Form1::unload(); // as Close does, with the preview open
    m_form = nullptr;
    QCOMPARE(childProcesses(), 0);
    QCOMPARE(filesUnder(m_root->filePath(u"tmp"_s)), QStringList());
}

// The run's converters come first: the preview keeps what it shows and renders once the run ends.
void tst_Preview::nothingStartsWhileARunLasts()
{
    ScopedEnvironment fake;
    QVERIFY(onePngOnTheStandIn(fake));
    PreviewWindow *preview = openRendered();
    QVERIFY(preview);
    QSignalSpy spy(&preview->renderer(), &PreviewRenderer::rendered);
    ConverterGate gate(fake, m_scratch->filePath(u"gate"_s));
    QFile::remove(m_scratch->filePath(u"calls"_s));
    ModalScript answers;
    QTest::mouseClick(ui(m_form).zq_button1, Qt::LeftButton);
    QTRY_VERIFY(ui(m_form).runController->isRunning());
    ui(m_form).List2->findItems(u"BMP"_s, Qt::MatchExactly).first()->setSelected(true);
    QTRY_COMPARE(preview->settings().saveFormat, u"BMP"_s);
    QTRY_VERIFY(!preview->renderPending());
    QCOMPARE(preview->renderer().convertersRunning(), 0);
    QTRY_COMPARE(readArgumentLog(m_scratch->filePath(u"calls"_s)).size(), 1); // the run's alone
    QVERIFY(gate.open());
    QTRY_VERIFY(!ui(m_form).runController->isRunning());
    ui(m_form).file1->clearSelection(); // the run's re-read kept it
    QTRY_COMPARE(preview->status->text(), u"No file is selected."_s);
    QVERIFY(!ui(m_form).zq_button6->isEnabled());
    spy.clear();
    selectFiles({u"a.png"_s});
    const PreviewResult shown = waitForRender(spy);
    QVERIFY(shown.commandLine.endsWith(u".BMP\""_s));
}

void tst_Preview::aRunStopsTheRenderUnderWay()
{
    ScopedEnvironment fake;
    QVERIFY(onePngOnTheStandIn(fake));
    ConverterGate gate(fake, m_scratch->filePath(u"gate"_s));
    PreviewWindow *preview = openPreview();
    QVERIFY(preview);
    QTRY_COMPARE(preview->renderer().convertersRunning(), 1);
    ModalScript answers;
    QTest::mouseClick(ui(m_form).zq_button1, Qt::LeftButton);
    QTRY_VERIFY(ui(m_form).runController->isRunning());
    QTRY_COMPARE(preview->renderer().convertersRunning(), 0);
    QTRY_COMPARE(childProcesses(), 1); // the run's own
    QSignalSpy spy(&preview->renderer(), &PreviewRenderer::rendered);
    QVERIFY(gate.open());
    QTRY_VERIFY(!ui(m_form).runController->isRunning());
    ui(m_form).file1->clearSelection(); // the run's re-read kept it
    QTRY_COMPARE(preview->status->text(), u"No file is selected."_s);
    selectFiles({u"a.png"_s});
    const PreviewResult shown = waitForRender(spy);
    QCOMPARE(shown.fileName, u"a.png"_s);
    QVERIFY(!shown.failed);
}

namespace {

// Gives a JPEG an EXIF orientation tag, as a camera held upright writes it.
bool setExifOrientation(const QString &path, int orientation)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray jpeg = file.readAll();
    file.close();
    return file.open(QIODevice::WriteOnly) && file.write(withExifOrientation(jpeg, orientation)) > 0;
}

} // namespace

// As a viewer shows it: turned by its orientation tag, the size line saying both.
void tst_Preview::originalIsShownUpright()
{
    QVERIFY(m_tools->make(in(u"portrait.jpg"_s), u"JPEG"_s, QSize(40, 30)));
    QVERIFY(setExifOrientation(in(u"portrait.jpg"_s), 6));
    setUp({u"portrait.jpg"_s}, u"PNG"_s);
    checkOperation(u"-auto-orient"_s);
    PreviewWindow *preview = openRendered();
    QVERIFY(preview);
    QTRY_COMPARE(preview->original->imageSize(), QSize(30, 40));
    QCOMPARE(preview->original->storedSize(), QSize(40, 30));
    QTRY_VERIFY(
        preview->originalInfo->text().startsWith(u"30 × 40 pixels (40 × 30 stored, shown upright), "_s));
    QTRY_COMPARE(preview->result->imageSize(), QSize(30, 40));
    // Both sides the same way up: the gradient runs from red at the right to blue at the left.
    QTRY_VERIFY(!preview->original->shownImage().isNull() && !preview->result->shownImage().isNull());
    for (PreviewPane *side : {preview->original, preview->result}) {
        const QImage image = side->shownImage();
        QVERIFY(qRed(image.pixel(image.width() - 1, 0)) > qBlue(image.pixel(image.width() - 1, 0)));
        QVERIFY(qBlue(image.pixel(0, 0)) > qRed(image.pixel(0, 0)));
    }
}

// Stepping to a file whose render is held: neither side shows the file before.
void tst_Preview::newFileShowsRenderingMeanwhile()
{
    ScopedEnvironment fake;
    PreviewWindow *preview = openOnTwoPngs(fake);
    QVERIFY(preview);
    QTRY_VERIFY(!preview->resultInfo->text().isEmpty());
    ConverterGate gate(fake, m_scratch->filePath(u"gate"_s));
    QTest::keyClick(preview, Qt::Key_Right);
    QCOMPARE(preview->result->message(), u"Rendering…"_s);
    QVERIFY(preview->result->shownImage().isNull());
    QCOMPARE(preview->resultInfo->text(), QString());
    QCOMPARE(preview->status->text(), u"Rendering…"_s);
    QTRY_COMPARE(preview->original->imageSize(), QSize(16, 8)); // the new original, read meanwhile
    QSignalSpy spy(&preview->renderer(), &PreviewRenderer::rendered);
    QVERIFY(gate.open());
    QCOMPARE(waitForRender(spy).fileName, u"b.png"_s);
    QTRY_VERIFY(!preview->resultInfo->text().isEmpty());
}

void tst_Preview::framesOfTheResultAreCounted()
{
    const QString plain = m_scratch->filePath(u"anim.gif"_s);
    QVERIFY(
        ImageTools::run(u"convert"_s, {u"-size"_s, u"8x8"_s, u"xc:red"_s, u"xc:lime"_s, u"xc:blue"_s, plain})
        != "<failed>");
    QVERIFY(QFile::copy(plain, in(u"anim.gif"_s)));
    setUp({u"anim.gif"_s}, u"GIF"_s);
    PreviewWindow *preview = openRendered();
    QVERIFY(preview);
    QTRY_COMPARE(preview->result->frames(), 3);
    QTRY_VERIFY2(preview->resultInfo->text().endsWith(u", frame 1 of 3 shown"_s),
                 qPrintable(preview->resultInfo->text()));
}

// A source swapped for a FIFO after the listing: refused before it is opened, in the run's
// words, the window going on. Should a thread of the program be held opening it, a writer
// lets it go so that the test ends, and the test fails.
void tst_Preview::fifoSwappedInNeverBlocksTheWindow()
{
    ScopedEnvironment fake;
    PreviewWindow *preview = openOnTwoPngs(fake);
    QVERIFY(preview);
    const QByteArray fifo = encodeFileName(in(u"b.png"_s));
    QVERIFY(QFile::remove(in(u"b.png"_s)) && ::mkfifo(fifo.constData(), 0600) == 0);
    QSemaphore done;
    std::atomic<bool> released = false;
    QThread *writer = QThread::create([&] {
        while (!done.tryAcquire(1, 5)) { // looks at the threads every few milliseconds
            if (!threadOpeningFifo())
                continue;
            released = true;
            const int fd = ::open(fifo.constData(), O_WRONLY);
            if (fd >= 0)
                ::close(fd);
        }
    });
    writer->start();
    const auto stopWriter = qScopeGuard([&] {
        done.release();
        writer->wait();
        delete writer;
    });
    QSignalSpy spy(&preview->renderer(), &PreviewRenderer::rendered);
    QTest::keyClick(preview, Qt::Key_Right);
    const QString reason = sourceProblem(in(u"b.png"_s));
    QVERIFY(reason.endsWith(u"is no longer a regular file but a FIFO"_s));
    QTRY_COMPARE(preview->original->message(), reason);
    const PreviewResult shown = waitForRender(spy);
    QVERIFY(shown.failed);
    QCOMPARE(shown.reason, u"b.png was not converted: "_s + reason);
    QTest::keyClick(preview, Qt::Key_Left); // and the window still answers
    QCOMPARE(preview->position->text(), u"1 of 2"_s);
    QVERIFY(!released);
}

// The words name the output the run would write, never the preview's private one.
void tst_Preview::failureNamesTheRunsOutput()
{
    ScopedEnvironment fake;
    QVERIFY(onePngOnTheStandIn(fake));
    fake.set("FAKECONVERT_WRITE", "0");
    fake.set("FAKECONVERT_WARN_OUTPUT", "1");
    PreviewWindow *preview = openPreview();
    QVERIFY(preview);
    const PreviewResult shown = firstRender(preview);
    QVERIFY(shown.failed);
    QVERIFY2(shown.reason.contains(out(u"a.PNG"_s)), qPrintable(shown.reason));
    QVERIFY(!shown.messageLines.isEmpty());
    QVERIFY2(shown.messageLines.first().contains(out(u"a.PNG"_s)), qPrintable(shown.messageLines.first()));
    for (const QString &text : QStringList{shown.reason} + shown.messageLines
                                   + QStringList{preview->status->text(), preview->result->message()})
        QVERIFY2(!text.contains(u"pictomill-preview"_s), qPrintable(text));
}

void tst_Preview::opensBesideTheMainWindowWithinTheScreen()
{
    ScopedEnvironment fake;
    QVERIFY(onePngOnTheStandIn(fake));
    PreviewWindow *preview = openPreview();
    QVERIFY(preview);
    const QRect screen = m_form->screen()->availableGeometry();
    QVERIFY2(
        screen.contains(preview->frameGeometry()),
        qPrintable(u"%1 %2"_s.arg(QDebug::toString(screen), QDebug::toString(preview->frameGeometry()))));
}

QTEST_MAIN(tst_Preview)
#include "tst_preview.moc"
