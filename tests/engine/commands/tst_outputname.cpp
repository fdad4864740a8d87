/*
 * Checks how a name template turns a source name, its folder, the save format and a counter into
 * an output name, and how that name ends up in paths and commands. The first tests ask
 * NameTemplate directly, the later ones go through the settings check and CommandComposer, so a
 * template has to mean the same at each level. The last pair covers the numbers put into the names
 * of an output's frames.
 */
#include <QTest>

#include "engine/commands/commandline.h"
#include "engine/commands/outputname.h"
#include "engine/commands/setupchecks.h"
#include "engine/files/outputfiles.h"
#include "support/hostilenames.h"

class tst_OutputName : public QObject {
    Q_OBJECT

private slots:
    void templates_data();
    void templates();
    void hostileNamesStayWhole();
    void refusedTemplates_data();
    void refusedTemplates();
    void subfoldersAndCounterInTheComposer();
    void designedNamingComposesAsBefore();
    void framesAreNumberedBeforeTheExtension_data();
    void framesAreNumberedBeforeTheExtension();
};

void tst_OutputName::templates_data()
{
    QTest::addColumn<QString>("nameTemplate");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("expected");
    // Template, source name, save format, expected name. In these rows {name} drops .tga and .png
    // but keeps .jpeg and .tiff, while {base} drops the last extension whatever it is; the leading
    // dot of ".hidden" starts no extension. {ext} is the usual extension of the format, not its
    // lower case: JPEG gives jpg and PS2 gives ps, where {format} and {FORMAT} spell the format
    // itself.
    const char *rows[][4] = {
        {"{name}.{FORMAT}", "photo.tga", "PNG", "photo.PNG"},
        {"{name}.{FORMAT}", "scan.jpeg", "JPEG", "scan.jpeg.JPEG"},
        {"{name}.{FORMAT}", "x.tiff", "TIFF", "x.tiff.TIFF"},
        {"{name}.{FORMAT}", "a.b.c.png", "PNG", "a.b.c.PNG"},
        {"{base}.{ext}", "photo.tga", "JPEG", "photo.jpg"},
        {"{base}.{ext}", "scan.jpeg", "JPEG", "scan.jpg"},
        {"{base}.{ext}", "x.tiff", "TIFF", "x.tif"},
        {"{base}.{ext}", "a.b.c.png", "WEBP", "a.b.c.webp"},
        {"{base}.{ext}", "noextension", "PNG", "noextension.png"},
        {"{base}.{ext}", ".hidden", "PNG", ".hidden.png"},
        {"{base}_web.{ext}", "scan.jpeg", "JPEG", "scan_web.jpg"},
        {"{base}_web.{ext}", "a.b.c.png", "PS2", "a.b.c_web.ps"},
        {"{base}-{counter}.{ext}", "x.tiff", "PNG", "x-7.png"},
        {"{counter:3}.{format}", "x.tiff", "GIF", "007.gif"},
        {"{folder}-{base}.{ext}", "photo.tga", "PNG", "trip-photo.png"},
        {"{base}.{ext}", "photo.tga", "", "photo."},
        {"a}b.{ext}", "photo.tga", "PNG", "a}b.png"},
    };
    for (const auto &r : rows)
        QTest::addRow("%s %s %s", r[0], r[1], r[2]) << QString::fromUtf8(r[0]) << QString::fromUtf8(r[1])
                                                    << QString::fromUtf8(r[2]) << QString::fromUtf8(r[3]);
}

void tst_OutputName::templates()
{
    QFETCH(QString, nameTemplate);
    QFETCH(QString, fileName);
    QFETCH(QString, format);
    QFETCH(QString, expected);
    const NameTemplate parsed(nameTemplate);
    QVERIFY2(parsed.problem().isEmpty(), qPrintable(parsed.problem()));
    // The folder and the counter are the same for every row: 7 comes out as "7" from {counter} and
    // as "007" from {counter:3}.
    QCOMPARE(parsed.outputName({fileName, u"trip", format, 7}), expected);
}

// Blanks, "%", "[", a leading "-" and bytes that are not UTF-8 are the name's own: no token
// reads them.
void tst_OutputName::hostileNamesStayWhole()
{
    const NameTemplate parsed(QStringLiteral("{base}_web.{ext}"));
    for (const QString &name : hostileFileNames() + nonUtf8FileNames()) {
        const QString base = withoutExtension(name).toString();
        QCOMPARE(parsed.outputName({name, u"in", u"JPEG", 1}), base + QStringLiteral("_web.jpg"));
    }
}

void tst_OutputName::refusedTemplates_data()
{
    QTest::addColumn<QString>("nameTemplate");
    QTest::addColumn<QString>("named"); // in the problem
    QTest::newRow("unknown token") << QStringLiteral("{base}.{extension}") << QStringLiteral("{extension}");
    // A token runs from its "{" to the next "}", so the second "{" falls inside it and the problem
    // quotes "{b.{ext}" whole. A "}" with no "{" before it is plain text, as "a}b.{ext}" among the
    // accepted templates shows.
    QTest::newRow("brace in a token") << QStringLiteral("a{b.{ext}") << QStringLiteral("{b.{ext}");
    QTest::newRow("empty token") << QStringLiteral("{}.png") << QStringLiteral("{}");
    QTest::newRow("counter width 0") << QStringLiteral("{counter:0}.png") << QStringLiteral("{counter:0}");
    QTest::newRow("token case") << QStringLiteral("{Base}.png") << QStringLiteral("{Base}");
    QTest::newRow("a folder") << QStringLiteral("../{base}.{ext}") << QStringLiteral("\"/\"");
    QTest::newRow("absolute") << QStringLiteral("/tmp/{base}") << QStringLiteral("\"/\"");
    QTest::newRow("empty") << QString() << QStringLiteral("empty");
}

void tst_OutputName::refusedTemplates()
{
    QFETCH(QString, nameTemplate);
    QFETCH(QString, named);
    const NameTemplate parsed(nameTemplate);
    QVERIFY2(parsed.problem().contains(named), qPrintable(parsed.problem()));
    ConversionSettings settings{QStringLiteral("/in"), QStringLiteral("/out"), QStringLiteral("PNG"), {}};
    settings.nameTemplate = nameTemplate;
    // The whole list is compared: the settings check passes on the template's own words and adds
    // no second problem, not even about the folders.
    QCOMPARE(setupProblems(settings), QStringList{parsed.problem()});
}

void tst_OutputName::subfoldersAndCounterInTheComposer()
{
    ConversionSettings settings{QStringLiteral("/in"), QStringLiteral("/out"), QStringLiteral("JPEG"), {}};
    settings.nameTemplate = QStringLiteral("{folder}_{base}-{counter:2}.{ext}");
    CommandComposer composer(settings);
    // The counter is a file's place in this list, from 1: b.png gets 01 and the photo 02. The
    // numbers have to be given before a name that uses {counter} is composed.
    composer.numberFiles({QStringLiteral("b.png"), QStringLiteral("2023/trip/IMG_0001.JPG")});
    const FileCommand command = composer.compose(QStringLiteral("2023/trip/IMG_0001.JPG"));
    QCOMPARE(command.sourcePath, QStringLiteral("/in/2023/trip/IMG_0001.JPG"));
    // The file keeps its subfolders below /out, and the template makes only the last part:
    // {folder} is "trip", the nearest folder, {base} is "IMG_0001", and {counter:2} pads 2 to
    // "02".
    QCOMPARE(command.destinationPath, QStringLiteral("/out/2023/trip/trip_IMG_0001-02.jpg"));
    QCOMPARE(command.arguments.last(), QStringLiteral("JPEG:/out/2023/trip/trip_IMG_0001-02.jpg"));
    // The vector holds the path bare, while the line for reading puts it in quotes after the
    // format's prefix.
    QVERIFY(command.commandLine.endsWith(QStringLiteral("JPEG:\"/out/2023/trip/trip_IMG_0001-02.jpg\"")));
    QCOMPARE(composer.relativeOutput(command.destinationPath),
             QStringLiteral("2023/trip/trip_IMG_0001-02.jpg"));
    // A file with no subfolder takes {folder} from the source folder itself, so /in gives "in".
    QCOMPARE(composer.destinationPath(QStringLiteral("b.png")), QStringLiteral("/out/in_b-01.jpg"));
}

// The chosen row at start names and logs exactly as the designed naming: a tree's file too.
void tst_OutputName::designedNamingComposesAsBefore()
{
    const ConversionSettings settings{
        QStringLiteral("/in"), QStringLiteral("/out"), QStringLiteral("TGA"), {}};
    const CommandComposer composer(settings);
    // The program is read from a composed command, so the comparison below holds whichever program
    // the composer puts first; the file name used here does not matter.
    const QString program = composer.compose(QStringLiteral("a.b")).arguments.first();
    QCOMPARE(composer.compose(QStringLiteral("scan.jpeg")).commandLine,
             commandLine(program, QStringLiteral("/in/scan.jpeg"), {}, QStringLiteral("TGA"),
                         QStringLiteral("/out/scan.jpeg")));
    QCOMPARE(composer.destinationPath(QStringLiteral("sub/photo.tga")), QStringLiteral("/out/sub/photo.TGA"));
}

void tst_OutputName::framesAreNumberedBeforeTheExtension_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("frame1");
    QTest::newRow("designed") << QStringLiteral("/o/a.jpeg.PNG") << QStringLiteral("PNG")
                              << QStringLiteral("/o/a.jpeg-1.PNG");
    QTest::newRow("usual extension") << QStringLiteral("/o/IMG_0001.gif") << QStringLiteral("GIF")
                                     << QStringLiteral("/o/IMG_0001-1.gif");
    // The dot in "/o.d" belongs to the folder and must not be taken for the start of an extension;
    // the name has none, so the number goes at its end.
    QTest::newRow("no extension") << QStringLiteral("/o.d/IMG") << QStringLiteral("GIF")
                                  << QStringLiteral("/o.d/IMG-1");
}

void tst_OutputName::framesAreNumberedBeforeTheExtension()
{
    QFETCH(QString, output);
    QFETCH(QString, format);
    QFETCH(QString, frame1);
    QCOMPARE(numberedOutputPath(output, format, 1), frame1);
}

QTEST_GUILESS_MAIN(tst_OutputName)
#include "tst_outputname.moc"
