/*
 * Runs conversions on files whose names ImageMagick would take for patterns or number templates,
 * and checks that exactly the named file is read and written. The helpers make and inspect images
 * by way of plain-named links, so the checks don't trip over such names themselves. Each
 * conversion goes through runToEnd with a host and a view that record what happens, and the
 * folders are then compared with their state before or with an expected listing. TMPDIR points at
 * a folder of the test's own from initTestCase to cleanupTestCase. The programs convert and
 * identify must be on the PATH.
 */
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "engine/files/standins.h"
#include "engine/run/conversionrun.h"
#include "support/recordinghost.h"
#include "support/recordingview.h"
#include "support/runtoend.h"

// Converts files whose names ImageMagick would misread, with the real converter.
namespace {

// Runs ImageMagick on plain names only: a link with a plain name in a folder of its own.
QString magick(const QString &program, QStringList arguments, const QString &file, const QString &suffix,
               const QString &prefix = {})
{
    // The link and its folder go when this function returns, so the program has to finish first.
    // Removing the link leaves the real file in place.
    QTemporaryDir plain;
    const QString link = plain.filePath(QStringLiteral("file.") + suffix);
    if (!QFileInfo::exists(file))
        QFile(file).open(QIODevice::WriteOnly); // the link needs a target to write through
    QFile::link(file, link);
    arguments += prefix + link;
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished();
    // Both output channels are joined, so for convert, which prints nothing when it succeeds, any
    // text means trouble.
    return QString::fromLocal8Bit(process.readAllStandardOutput() + process.readAllStandardError()).trimmed();
}

// Format, size and the colour of the top-left pixel.
QString identify(const QString &file)
{
    // The link ends in .img whatever the real file is called, so the format reported by %m can't
    // come from the real extension.
    return magick(QStringLiteral("identify"),
                  {QStringLiteral("-format"), QStringLiteral("%m %wx%h %[pixel:p{0,0}]")}, file,
                  QStringLiteral("img"));
}

// An image of width by height, red on top and blue at the bottom, so that -flip shows.
void makeImage(const QString &file, const QString &size, const QString &format)
{
    // Starting from a missing file leaves nothing of an earlier image; magick then creates an
    // empty target for its link.
    QFile::remove(file);
    const QString made = magick(QStringLiteral("convert"),
                                {QStringLiteral("-size"), size, QStringLiteral("gradient:red-blue")}, file,
                                QStringLiteral("img"), format + u':');
    QVERIFY2(made.isEmpty(), qPrintable(made));
}

QByteArray digest(const QString &file)
{
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1);
}

// Maps names to digests, so that comparing two such maps finds added, missing and changed files at
// once. Hidden files are included, since a misnamed output could start with a dot.
QMap<QString, QByteArray> contents(const QString &folder)
{
    QMap<QString, QByteArray> all;
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        all.insert(name, digest(folder + u'/' + name));
    return all;
}

QStringList privateFolders()
{
    return QDir(QDir::tempPath()).entryList({QStringLiteral("pictomill-??????")}, QDir::Dirs | QDir::Hidden);
}

} // namespace

class tst_StandIns : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void interpretedCharacters_data();
    void interpretedCharacters();
    void hostileNamesAreConvertedExactly_data();
    void hostileNamesAreConvertedExactly();
    void existingLookalikeIsLeftAlone();
    void framesKeepTheirRealName();

private:
    std::unique_ptr<QTemporaryDir> m_temp;
    // TMPDIR as it was before the tests. It is empty also when the variable wasn't set, and
    // cleanup then unsets it.
    QByteArray m_savedTemp;
};

void tst_StandIns::initTestCase()
{
    // The program's private folders go here, where no other test makes any.
    m_temp = std::make_unique<QTemporaryDir>();
    QVERIFY(m_temp->isValid());
    m_savedTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(m_temp->path()));
}

void tst_StandIns::cleanupTestCase()
{
    qputenv("TMPDIR", m_savedTemp);
    if (m_savedTemp.isEmpty())
        qunsetenv("TMPDIR");
}

void tst_StandIns::interpretedCharacters_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("needed");
    QTest::newRow("plain") << QStringLiteral("/in/my photo, 'best' $1 ~@:!#.tga") << false;
    // The character goes in through "%s" because addRow takes a printf format, in which a bare %
    // would not stand for itself.
    for (const char *c : {"%", "[", "]", "{", "}", "*", "?"})
        QTest::addRow("%s", c) << QStringLiteral("/in/a%1b.tga").arg(QLatin1String(c)) << true;
    // A relative path can begin with - or @, which ImageMagick takes for an option or for a file
    // that lists names. An absolute path begins with a slash, so these characters do no harm
    // there.
    QTest::newRow("relative, leading dash") << QStringLiteral("-in/a.tga") << true;
    QTest::newRow("relative, leading at") << QStringLiteral("@in/a.tga") << true;
}

void tst_StandIns::interpretedCharacters()
{
    QFETCH(QString, source);
    QFETCH(bool, needed);
    QCOMPARE(needsStandIns(source, QStringLiteral("/out/a.PNG")), needed);
    if (source.startsWith(u'/'))
        QCOMPARE(needsStandIns(QStringLiteral("/in/a.tga"), source), needed);
}

void tst_StandIns::hostileNamesAreConvertedExactly_data()
{
    QTest::addColumn<QString>("name");       // of the input
    QTest::addColumn<QStringList>("decoys"); // files the converter would read or write instead
    QTest::addColumn<bool>("standIns");
    const auto row = [](const char *name, QStringList decoys, bool standIns = true) {
        QTest::newRow(name) << QString::fromUtf8(name) << decoys << standIns;
    };
    // As an output name, c%d.PNG is a template: the image number 0 would turn it into c0.PNG, so a
    // decoy lies there.
    row("c%d.tga", {QStringLiteral("out/c0.PNG")});
    row("x%%y %o.tga", {QStringLiteral("out/x%y 0.PNG")});
    row("v%[w].tga", {QStringLiteral("out/v[w].PNG")});
    // In a pattern, [1] matches the single character 1, so b[1].tga can mean b1.tga; decoys wait
    // on both the input and the output side.
    row("b[1].tga", {QStringLiteral("out/b1.PNG"), QStringLiteral("in/b1.tga")});
    row("r{1,2}.tga",
        {QStringLiteral("out/r1.PNG"), QStringLiteral("out/r2.PNG"), QStringLiteral("in/r1.tga")});
    row("s*.tga", {QStringLiteral("out/sx.PNG"), QStringLiteral("in/sx.tga")});
    row("q?.tga", {QStringLiteral("out/qx.PNG"), QStringLiteral("in/qx.tga")});
    row("-dash 'quote' \"dq\" $x `y`; Grüße.tga", {}, false);
}

void tst_StandIns::hostileNamesAreConvertedExactly()
{
    QFETCH(QString, name);
    QFETCH(QStringList, decoys);
    QFETCH(bool, standIns);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("in")) && QDir(dir.path()).mkpath(QStringLiteral("out")));
    const QString in = dir.filePath(QStringLiteral("in"));
    const QString out = dir.filePath(QStringLiteral("out"));
    // The input is 8x6 and the decoys are 2x2, so a decoy read by mistake would show in the size
    // of the output.
    makeImage(in + u'/' + name, QStringLiteral("8x6"), QStringLiteral("TGA"));
    for (const QString &decoy : decoys)
        makeImage(dir.filePath(decoy), QStringLiteral("2x2"),
                  decoy.endsWith(QStringLiteral(".PNG")) ? QStringLiteral("PNG") : QStringLiteral("TGA"));
    const auto inputsBefore = contents(in);
    const auto outputsBefore = contents(out);
    const QStringList foldersBefore = privateFolders();

    RecordingHost host;
    RecordingView window;
    const QList<OperationArgument> flip{{QStringLiteral("-flip"), {QStringLiteral("-flip")}}};
    const RunInputs run{{in, out, QStringLiteral("PNG"), flip}, {{0, name, true}}};
    QCOMPARE(runToEnd(run, host, window), RunOutcome::Finished);

    const QString output = StripExtension(name) + QStringLiteral(".PNG");
    // Written under its own name, flipped (blue now on top), and nothing else touched.
    QCOMPARE(identify(out + u'/' + output), QStringLiteral("PNG 8x6 srgb(0,0,255)"));
    auto outputsAfter = contents(out);
    // The new file is taken out of the second snapshot and the rest must equal the first, so an
    // overwritten decoy or an extra file fails the comparison.
    QVERIFY(outputsAfter.remove(output) == 1);
    QCOMPARE(outputsAfter, outputsBefore);
    QCOMPARE(contents(in), inputsBefore);
    QCOMPARE(privateFolders(), foldersBefore);

    const QVariantList printed = host.firstArguments(QStringLiteral("crv_printerror"));
    QCOMPARE(printed.size(), standIns ? 2 : 1);
    QCOMPARE(printed.at(0).toString(), CommandComposer(run.settings).compose(name).commandLine);
    if (standIns)
        QVERIFY(printed.at(1).toString().startsWith(QStringLiteral("Stand-in names used")));
}

void tst_StandIns::existingLookalikeIsLeftAlone()
{
    // Converting "a[1].tga" to JPEG once overwrote an unrelated "a1.JPG" and never wrote "a[1].JPG".
    QTemporaryDir dir;
    makeImage(dir.filePath(QStringLiteral("a[1].tga")), QStringLiteral("8x6"), QStringLiteral("TGA"));
    makeImage(dir.filePath(QStringLiteral("a1.JPG")), QStringLiteral("3x3"), QStringLiteral("JPEG"));
    const QByteArray lookalike = digest(dir.filePath(QStringLiteral("a1.JPG")));

    RecordingHost host;
    RecordingView window;
    const RunInputs run{{dir.path(), dir.path(), QStringLiteral("JPG"), {}},
                        {{0, QStringLiteral("a[1].tga"), true}}};
    QCOMPARE(runToEnd(run, host, window), RunOutcome::Finished);
    QCOMPARE(digest(dir.filePath(QStringLiteral("a1.JPG"))), lookalike);
    // Only format and size are compared, because JPEG is lossy and the colour of a pixel need not
    // come back exactly.
    QCOMPARE(identify(dir.filePath(QStringLiteral("a[1].JPG"))).section(u' ', 0, 1),
             QStringLiteral("JPEG 8x6"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList({QStringLiteral("a1.JPG"), QStringLiteral("a[1].JPG"), QStringLiteral("a[1].tga")}));
}

void tst_StandIns::framesKeepTheirRealName()
{
    // Two frames to a single-image format come out numbered, each under the real name.
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("m[0].gif"));
    const QString made = magick(
        QStringLiteral("convert"),
        {QStringLiteral("-size"), QStringLiteral("4x4"), QStringLiteral("xc:red"), QStringLiteral("xc:blue")},
        input, QStringLiteral("gif"), QStringLiteral("GIF:"));
    QVERIFY2(made.isEmpty(), qPrintable(made));

    RecordingHost host;
    RecordingView window;
    const RunInputs run{{dir.path(), dir.path(), QStringLiteral("PNG"), {}},
                        {{0, QStringLiteral("m[0].gif"), true}}};
    QCOMPARE(runToEnd(run, host, window), RunOutcome::Finished);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList(
                 {QStringLiteral("m[0]-0.PNG"), QStringLiteral("m[0]-1.PNG"), QStringLiteral("m[0].gif")}));
    // The second frame was made blue, so this shows that the numbers in the output names follow
    // the order of the frames.
    QCOMPARE(identify(dir.filePath(QStringLiteral("m[0]-1.PNG"))), QStringLiteral("PNG 4x4 srgb(0,0,255)"));
}

QTEST_GUILESS_MAIN(tst_StandIns)
#include "tst_standins.moc"
