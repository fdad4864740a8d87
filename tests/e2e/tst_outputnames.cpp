// Output names chosen by a template and trees of folders, converted by the real ImageMagick
// through the engine's run, and again by the run's saved script under dash.
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>

#include <unistd.h>

#include "engine/files/nativename.h"
#include "engine/listing/filelisting.h"
#include "engine/listing/treewalk.h"
#include "engine/listing/wildcard.h"
#include "engine/run/conversionrun.h"
#include "engine/run/runscript.h"
#include "imagetools.h"
#include "support/nativefiles.h"
#include "support/recordinghost.h"
#include "support/recordingview.h"
#include "support/shellrun.h"
#include "support/unreadablefolder.h"

using namespace Qt::StringLiterals;

namespace {

// Blanks, "%", "[", a leading "-" and bytes that are not UTF-8.
QString hostileName()
{
    // The "." ends the \xe9 escape; a hexadecimal digit in its place would be read as part of it.
    return decodeFileName("-a 100% [0] caf\xe9.png");
}

// The order matters: the expected outputs are matched by position, and {counter} numbers the files
// in this order. "a.b.c.png" shows that only the last extension is dropped.
QStringList sampleNames()
{
    return {u"photo.tga"_s, u"scan.jpeg"_s, u"x.tiff"_s, u"a.b.c.png"_s, hostileName()};
}

// The format an input is created in. The comparison is case-sensitive, and any other ending, the
// hostile name's included, counts as PNG.
const char *formatOf(const QString &name)
{
    if (name.endsWith(u".tga"))
        return "TGA";
    if (name.endsWith(u".jpeg") || name.endsWith(u".jpg"))
        return "JPEG";
    if (name.endsWith(u".tiff"))
        return "TIFF";
    return "PNG";
}

} // namespace

// Each test, and each data row, gets a fresh root with in, out and scratch folders. Inputs are
// made under in/, inputsFor() describes the run, run() plans and carries it out, and the tests
// compare the record, the console lines and the files on disk.
class tst_OutputNames : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void everyTemplateOnEveryName_data();
    void everyTemplateOnEveryName();
    void framesAreNumberedOnTheChosenName();
    void oneNameForTwoFilesIsRefused();
    void treeIsMirroredUnderTheDestination();

private:
    // Without a name this ends in a slash, which is why callers that need the folder itself use
    // chopped(1).
    QString in(const QString &name = {}) const { return m_root->filePath(u"in/"_s + name); }
    QString out(const QString &name = {}) const { return m_root->filePath(u"out/"_s + name); }
    void makeInputs(const QStringList &names);
    RunInputs inputsFor(const QStringList &names, const QString &nameTemplate, const QString &format);
    // Empty if planRun gives no plan or if the run is not over after 60 seconds.
    std::optional<RunRecord> run(const RunInputs &inputs, RecordingView &view,
                                 QStringList *printed = nullptr);

    std::unique_ptr<QTemporaryDir> m_root;
    std::unique_ptr<ImageTools> m_tools;
};

void tst_OutputNames::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    QVERIFY(m_root->isValid());
    for (const char *folder : {"in", "out", "scratch"})
        QVERIFY(QDir(m_root->path()).mkdir(QString::fromLatin1(folder)));
    m_tools = std::make_unique<ImageTools>(m_root->filePath(u"scratch"_s));
}

void tst_OutputNames::cleanup()
{
    // Must come before the reset, which ends the object that supplies the path.
    removeTree(m_root->path());
    m_root.reset();
}

void tst_OutputNames::makeInputs(const QStringList &names)
{
    for (const QString &name : names) {
        // Names may contain subfolders, such as "2024/trip/scan.jpeg". A failed check here returns
        // from this helper only, though the test is still marked as failed.
        QVERIFY(QDir().mkpath(QFileInfo(in(name)).path()));
        QVERIFY(m_tools->make(in(name), QString::fromLatin1(formatOf(name)), QSize(12, 8)));
    }
}

RunInputs tst_OutputNames::inputsFor(const QStringList &names, const QString &nameTemplate,
                                     const QString &format)
{
    RunInputs inputs;
    inputs.settings = {in().chopped(1), out().chopped(1), format, {}};
    inputs.settings.nameTemplate = nameTemplate;
    // The first member numbers the rows from 0, being the count of files gathered before this one.
    for (const QString &name : names)
        inputs.files += FileRow{int(inputs.files.size()), name, true};
    return inputs;
}

// The run's record; and the console's lines in printed.
std::optional<RunRecord> tst_OutputNames::run(const RunInputs &inputs, RecordingView &view,
                                              QStringList *printed)
{
    // Declared before the conversion that uses it, so it is destroyed after it.
    RecordingHost host;
    std::optional<RunPlan> plan = planRun(inputs, view);
    if (!plan)
        return std::nullopt;
    ConversionRun conversion(std::move(*plan), host, view);
    // The spy has to exist before start(), or a signal sent during that call would be missed.
    QSignalSpy finished(&conversion, &ConversionRun::finished);
    conversion.start();
    // wait() looks for a new signal, so calling it for a run that already ended inside start()
    // would only time out.
    if (conversion.isRunning() && !finished.wait(60000))
        return std::nullopt;
    for (const HostCall &call : host.callsNamed(u"crv_printerror"_s))
        if (printed)
            *printed += call.arguments.value(0).toString();
    return conversion.record();
}

void tst_OutputNames::everyTemplateOnEveryName_data()
{
    QTest::addColumn<QString>("nameTemplate");
    QTest::addColumn<QStringList>("outputs"); // in the order of sampleNames()
    const QString hostile = withoutExtension(hostileName()).toString();
    // As these outputs show, {name} drops ".tga" and ".png" but keeps ".jpeg" and ".tiff":
    // scan.jpeg becomes scan.jpeg.JPEG. {base} in the rows below drops all of them.
    QTest::newRow("{name}.{FORMAT}") << u"{name}.{FORMAT}"_s
                                     << QStringList{u"photo.JPEG"_s, u"scan.jpeg.JPEG"_s, u"x.tiff.JPEG"_s,
                                                    u"a.b.c.JPEG"_s, hostile + u".JPEG"_s};
    QTest::newRow("{base}.{ext}") << u"{base}.{ext}"_s
                                  << QStringList{u"photo.jpg"_s, u"scan.jpg"_s, u"x.jpg"_s, u"a.b.c.jpg"_s,
                                                 hostile + u".jpg"_s};
    QTest::newRow("{base}_web.{ext}") << u"{base}_web.{ext}"_s
                                      << QStringList{u"photo_web.jpg"_s, u"scan_web.jpg"_s, u"x_web.jpg"_s,
                                                     u"a.b.c_web.jpg"_s, hostile + u"_web.jpg"_s};
    // The counter starts at 1 and follows the list, without padding for five files.
    QTest::newRow("{base}-{counter}.{ext}") << u"{base}-{counter}.{ext}"_s
                                            << QStringList{u"photo-1.jpg"_s, u"scan-2.jpg"_s, u"x-3.jpg"_s,
                                                           u"a.b.c-4.jpg"_s, hostile + u"-5.jpg"_s};
}

// Each output under its chosen name, a JPEG whatever its name says; and the saved script, run
// on a clean destination, writes the same files byte for byte.
void tst_OutputNames::everyTemplateOnEveryName()
{
    QFETCH(QString, nameTemplate);
    QFETCH(QStringList, outputs);
    makeInputs(sampleNames());
    RecordingView view;
    QStringList printed;
    const std::optional<RunRecord> record =
        run(inputsFor(sampleNames(), nameTemplate, u"JPEG"_s), view, &printed);
    QVERIFY2(record, qPrintable(view.messages.join(u'\n')));
    QCOMPARE(record->count(FileRecord::End::Converted), 5);
    for (int i = 0; i < outputs.size(); ++i) { // the console's command line and the record
        // Each input holds a single image, so each record has exactly one output.
        QCOMPARE(record->files.value(i).outputs, QStringList{out(outputs.at(i))});
        QVERIFY2(printed.value(i).endsWith(u"JPEG:\"%1\""_s.arg(out(outputs.at(i)))),
                 qPrintable(printed.value(i)));
    }
    QStringList written = nativeEntries(out().chopped(1));
    QStringList expected = outputs;
    // The expected names are in the order of the inputs, so both lists are sorted before they are
    // compared.
    written.sort();
    expected.sort();
    QCOMPARE(written, expected);
    // identify reports the format found in the contents, which matters for names such as
    // scan.jpeg.JPEG.
    for (const QString &output : outputs)
        QCOMPARE(m_tools->identify(out(output), u"%m"_s), u"JPEG"_s);

    const TreeSnapshot byTheWindow = snapshotTree(out().chopped(1));
    // The snapshot is already taken; emptying the folder ensures that what is compared next was
    // written by the script.
    removeTree(out().chopped(1));
    QVERIFY(QDir().mkdir(out().chopped(1)));
    const QString script = m_root->filePath(u"run.sh"_s);
    QVERIFY(writeNativeFile(script, runScript(*record)));
    const ShellRun ended = runUnderDash(script, {}, m_root->path());
    QVERIFY2(ended.status == 0, ended.err.constData());
    QCOMPARE(snapshotTree(out().chopped(1)), byTheWindow);
}

void tst_OutputNames::framesAreNumberedOnTheChosenName()
{
    // Two frames, red and blue. A PNG file holds one image, so convert numbers its outputs:
    // anim.png becomes anim-0.png and anim-1.png.
    QVERIFY(
        ImageTools::run(u"convert"_s, {u"-size"_s, u"8x8"_s, u"xc:red"_s, u"xc:blue"_s, in(u"anim.gif"_s)})
        != "<failed>");
    RecordingView view;
    const std::optional<RunRecord> record =
        run(inputsFor({u"anim.gif"_s}, u"{base}.{ext}"_s, u"PNG"_s), view);
    QVERIFY(record);
    // The record must list the files really written, not the single name the template gives.
    QCOMPARE(record->files.value(0).outputs, (QStringList{out(u"anim-0.png"_s), out(u"anim-1.png"_s)}));
    QCOMPARE(QDir(out()).entryList(QDir::Files | QDir::Hidden),
             (QStringList{u"anim-0.png"_s, u"anim-1.png"_s}));
}

// Under {base}.{ext} the first two inputs both become IMG_0001.jpg. The third has no clash, yet it
// is not converted either: the run is refused as a whole.
void tst_OutputNames::oneNameForTwoFilesIsRefused()
{
    makeInputs({u"IMG_0001.jpg"_s, u"IMG_0001.jpeg"_s, u"IMG_0002.jpg"_s});
    RecordingView view;
    QVERIFY(!run(
        inputsFor({u"IMG_0001.jpg"_s, u"IMG_0001.jpeg"_s, u"IMG_0002.jpg"_s}, u"{base}.{ext}"_s, u"JPEG"_s),
        view));
    QCOMPARE(view.messages.size(), 1);
    QVERIFY2(view.messages.first().contains(u"IMG_0001.jpg, IMG_0001.jpeg"),
             qPrintable(view.messages.first()));
    // Hidden files are listed too, so a temporary file with a leading dot would also be noticed.
    QCOMPARE(QDir(out()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// Two subfolders each with an IMG_0001.jpg (no clash: their outputs go to folders of their
// own), a link back to the top and the destination inside the source, both left out, and a
// folder that cannot be read, named once; the saved script, run on a clean destination, makes
// the same tree with the same bytes; run again, the question names the outputs in their folders.
void tst_OutputNames::treeIsMirroredUnderTheDestination()
{
    const QStringList names{u"top.png"_s, u"2023/IMG_0001.jpg"_s, u"2023/IMG_0002.jpeg"_s,
                            u"2024/trip/IMG_0001.jpg"_s, u"2024/trip/scan.jpeg"_s};
    makeInputs(names);
    // The target is relative to the link's own folder, so 2023/loop leads back to in/; a walk that
    // followed it would go round in circles.
    QCOMPARE(::symlink("..", QFile::encodeName(in(u"2023/loop"_s)).constData()), 0);
    const QString destination = in(u"web"_s);
    // These two must not be listed: old.png lies in the destination, hidden.png in the folder
    // about to be locked.
    makeInputs({u"web/old.png"_s, u"2024/locked/hidden.png"_s});

    std::shared_ptr<const FolderListing> listed;
    QStringList skipped;
    {
        const UnreadableFolder locked(in(u"2024/locked"_s));
        const std::atomic<bool> cancelled = false;
        // Each listing delivered replaces the one before, so the last one is what gets checked.
        // The flag stays false, so the walk is never cancelled.
        walkTree(in().chopped(1), destination,
                 {[&](std::shared_ptr<const FolderListing> found, bool) { listed = std::move(found); },
                  [&](const QString &line) { skipped += line; }},
                 cancelled);
        // Asked while the lock is still in force; if the folder could be read after all, the
        // checks on the skipped line would have no basis.
        QVERIFY(locked.isUnreadable());
    }
    QVERIFY(listed);
    QCOMPARE(listed->names(listed->matching(WildcardPattern(u"*.*"_s))),
             (QStringList{u"top.png"_s, u"2023/IMG_0001.jpg"_s, u"2023/IMG_0002.jpeg"_s,
                          u"2024/trip/IMG_0001.jpg"_s, u"2024/trip/scan.jpeg"_s}));
    QCOMPARE(skipped.size(), 1);
    QVERIFY2(skipped.first().startsWith(u"Left out: the folder \"%1\""_s.arg(in(u"2024/locked"_s))),
             qPrintable(skipped.first()));

    RunInputs inputs = inputsFor(names, u"{base}.{ext}"_s, u"JPEG"_s);
    // Replaces the out/ folder set by inputsFor() with the one inside the source.
    inputs.settings.destinationFolder = destination;
    RecordingView view;
    QStringList printed;
    const std::optional<RunRecord> record = run(inputs, view, &printed);
    QVERIFY2(record, qPrintable(view.messages.join(u'\n')));
    QCOMPARE(record->count(FileRecord::End::Converted), 5);
    // The three are 2023, 2024 and 2024/trip.
    QVERIFY2(printed.contains(u"Made 3 folders for the outputs of the subfolders' files"_s), // 2024 too
             qPrintable(printed.join(u'\n')));
    TreeSnapshot byTheWindow = snapshotTree(destination);
    // Folders appear with a trailing slash. old.png was there before the run and must survive it.
    QCOMPARE(byTheWindow.keys(), (QStringList{u"2023/"_s, u"2023/IMG_0001.jpg"_s, u"2023/IMG_0002.jpg"_s,
                                              u"2024/"_s, u"2024/trip/"_s, u"2024/trip/IMG_0001.jpg"_s,
                                              u"2024/trip/scan.jpg"_s, u"old.png"_s, u"top.jpg"_s}));

    removeTree(destination);
    QVERIFY(QDir().mkdir(destination));
    const QString script = m_root->filePath(u"run.sh"_s);
    QVERIFY(writeNativeFile(script, runScript(*record)));
    const ShellRun ended = runUnderDash(script, u"-j 3"_s, m_root->path());
    QVERIFY2(ended.status == 0, ended.err.constData());
    // old.png went with the folder removed above, and the script has no reason to make it, so it
    // leaves the expected tree.
    byTheWindow.remove(u"old.png"_s);
    QCOMPARE(snapshotTree(destination), byTheWindow);

    // The script has just filled the destination, so all five outputs exist: one question is
    // expected, with five names in it.
    RecordingView again;
    again.answer = ExistingFiles::Skip;
    QVERIFY(run(inputs, again));
    QCOMPARE(again.asked.size(), 1);
    QCOMPARE(again.asked.first().size(), 5);
    // Two outputs are called IMG_0001.jpg, so only the path with its folder tells them apart.
    QVERIFY2(again.asked.first().contains(destination + u"/2024/trip/IMG_0001.jpg"_s),
             qPrintable(again.asked.first().join(u'\n')));
}

QTEST_GUILESS_MAIN(tst_OutputNames)
#include "tst_outputnames.moc"
