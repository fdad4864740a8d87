/*
 * Checks how one file's conversion is put together: the output name, the logged command line, the
 * argument vector for the converter, and whether output and input are the same file.
 * CommandComposer joins folders, format and operations into a FileCommand, whose paths then go to
 * sameFile(). Text cases run with both separators, so backslash paths are covered on Linux too,
 * while the clash cases use real files, a link, a name that is not UTF-8 and, where the machine
 * allows it, a mounted FAT image. sameFile_data() makes files in m_dir that its rows refer to, and
 * cleanupTestCase() removes the one m_dir cannot.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

#include "engine/commands/commandline.h"
#include "engine/files/nativename.h"

using namespace Qt::StringLiterals;

namespace {

// Command lines as the tables write them: "␣" for a blank, "⟨q⟩" for a double quote.
QString fromTable(const char *text)
{
    // The marks make the count of blanks readable, which matters as the expected lines contain
    // double blanks, and spare the tables escaped quotes.
    return QString::fromUtf8(text)
        .replace(QStringLiteral("␣"), QStringLiteral(" "))
        .replace(QStringLiteral("⟨q⟩"), QStringLiteral("\""));
}

// Text and arguments are given separately and nothing here ties them together, so a test can tell
// which of the two a function used.
OperationArgument row(const char *text, QStringList arguments)
{
    return {QString::fromUtf8(text), arguments};
}

const QList<OperationArgument> blurAndFlip{row("-blur 2", {QStringLiteral("-blur"), QStringLiteral("2")}),
                                           row("-flip", {QStringLiteral("-flip")})};
const QList<OperationArgument> flipOnly{row("-flip", {QStringLiteral("-flip")})};

// Paths in this style are compared without regard to case, so these rules can be tested on a
// system whose own paths use a slash.
PathStyle backslashStyle()
{
    return {QLatin1Char('\\'), Qt::CaseInsensitive};
}

QString withSlashes(QString text)
{
    return text.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

} // namespace

class tst_CommandLine : public QObject {
    Q_OBJECT

private slots:
    void stripExtension_data();
    void stripExtension();
    void operationTextJoinsCheckedRows();
    void commandLine_data();
    void commandLine();
    void argumentsKeepEachPieceWhole();
    void sameFile_data();
    void sameFile();
    void sameFileOnADiskThatIgnoresCase();
    void cleanupTestCase();

private:
    // A member and not a local of sameFile_data(), because the rows hold paths into it and run
    // after that function has returned.
    QTemporaryDir m_dir;
    QByteArray m_strayName; // QTemporaryDir removes only names that are UTF-8
};

void tst_CommandLine::stripExtension_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    // The last four characters go when they start with a dot and something is left in front. So
    // "a.bmp" gives "a" and "file.a.b" loses ".a.b", while "scan.jpeg" has its dot one place too
    // early and ".tga" and "a.bm" are just four long. Length counts characters, not bytes, as
    // "ü.png" shows.
    const char *rows[][2] = {
        {"photo.tga", "photo"}, {"scan.jpeg", "scan.jpeg"},
        {"x.tiff", "x.tiff"},   {"file.a.b", "file"},
        {".tga", ".tga"},       {"a.bm", "a.bm"},
        {"abcd", "abcd"},       {"", ""},
        {"a.bmp", "a"},         {"photo", "photo"},
        {"ü.png", "ü"},         {"my photo.TGA", "my photo"},
    };
    for (const auto &r : rows)
        QTest::newRow(r[0]) << QString::fromUtf8(r[0]) << QString::fromUtf8(r[1]);
}

void tst_CommandLine::stripExtension()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(StripExtension(name), expected);
}

void tst_CommandLine::operationTextJoinsCheckedRows()
{
    QCOMPARE(operationText({}), QString());
    // Each row is followed by a blank, the last one too. That trailing blank is one of the two
    // before the format in the expected command lines.
    QCOMPARE(operationText(blurAndFlip), QStringLiteral("-blur 2 -flip "));
    // An empty argument text (the "-solarize" row) still adds its blank.
    QCOMPARE(operationText({row("", {}), row("-flip", {QStringLiteral("-flip")})}),
             QStringLiteral(" -flip "));
}

void tst_CommandLine::commandLine_data()
{
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<QString>("sourceFolder");
    QTest::addColumn<QString>("destinationFolder");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QList<OperationArgument>>("operations");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("expected");

    // One case in backslash form; the loop below derives the slash form from it.
    struct Case {
        const char *name;
        const char *source;
        const char *destination;
        const char *file;
        QList<OperationArgument> operations;
        const char *format;
        const char *line;
    };
    // The line is the quoted source, a blank, the operation text, another blank, then the format,
    // a colon and the quoted destination; without operations the two blanks simply meet. Folder
    // and name are joined by a separator with no tidying, so "C:\" gives "C:\\a.bmp" and an empty
    // destination gives "\a.PNG". A missing format leaves its colon and dot in place, and a
    // format's trailing blank is trimmed in both spots. An extension that is not stripped stays,
    // hence "scan.jpeg.TGA".
    const Case cases[] = {
        {"two operations", "C:\\in", "C:\\out", "photo.tga", blurAndFlip, "PNG",
         "convert␣⟨q⟩C:\\in\\photo.tga⟨q⟩␣-blur␣2␣-flip␣␣PNG:⟨q⟩C:\\out\\photo.PNG⟨q⟩"},
        {"no operation",
         "C:\\in",
         "C:\\out",
         "photo.tga",
         {},
         "PNG",
         "convert␣⟨q⟩C:\\in\\photo.tga⟨q⟩␣␣PNG:⟨q⟩C:\\out\\photo.PNG⟨q⟩"},
        {"dest folder unchecked", "C:\\in", "C:\\in", "photo.tga", flipOnly, "PNG",
         "convert␣⟨q⟩C:\\in\\photo.tga⟨q⟩␣-flip␣␣PNG:⟨q⟩C:\\in\\photo.PNG⟨q⟩"},
        {"four-letter extension",
         "C:\\in",
         "C:\\out",
         "scan.jpeg",
         {},
         "TGA",
         "convert␣⟨q⟩C:\\in\\scan.jpeg⟨q⟩␣␣TGA:⟨q⟩C:\\out\\scan.jpeg.TGA⟨q⟩"},
        {"no format",
         "C:\\in",
         "C:\\out",
         "photo.tga",
         {},
         "",
         "convert␣⟨q⟩C:\\in\\photo.tga⟨q⟩␣␣:⟨q⟩C:\\out\\photo.⟨q⟩"},
        {"folder ends in separator",
         "C:\\",
         "C:\\out",
         "a.bmp",
         {},
         "PNG",
         "convert␣⟨q⟩C:\\\\a.bmp⟨q⟩␣␣PNG:⟨q⟩C:\\out\\a.PNG⟨q⟩"},
        {"empty destination",
         "C:\\in",
         "",
         "a.bmp",
         {},
         "PNG",
         "convert␣⟨q⟩C:\\in\\a.bmp⟨q⟩␣␣PNG:⟨q⟩\\a.PNG⟨q⟩"},
        {"format with a trailing blank",
         "C:\\in",
         "C:\\out",
         "photo.tga",
         {},
         "TIFF ",
         "convert␣⟨q⟩C:\\in\\photo.tga⟨q⟩␣␣TIFF:⟨q⟩C:\\out\\photo.TIFF⟨q⟩"},
    };
    for (const Case &c : cases) {
        const QString source = QString::fromUtf8(c.source);
        const QString destination = QString::fromUtf8(c.destination);
        const QString file = QString::fromUtf8(c.file);
        const QString format = QString::fromUtf8(c.format);
        const QString line = fromTable(c.line);
        QTest::addRow("%s, \\", c.name)
            << QChar(u'\\') << source << destination << file << c.operations << format << line;
        // The expected line is converted as a whole, which works because the backslashes in it are
        // all path separators. An operation text holding a backslash would be changed as well.
        QTest::addRow("%s, /", c.name) << QChar(u'/') << withSlashes(source) << withSlashes(destination)
                                       << file << c.operations << format << withSlashes(line);
    }
}

void tst_CommandLine::commandLine()
{
    QFETCH(QChar, separator);
    QFETCH(QString, sourceFolder);
    QFETCH(QString, destinationFolder);
    QFETCH(QString, fileName);
    QFETCH(QList<OperationArgument>, operations);
    QFETCH(QString, format);
    QFETCH(QString, expected);

    const CommandComposer composer({sourceFolder, destinationFolder, format, operations},
                                   {separator, Qt::CaseSensitive});
    const FileCommand command = composer.compose(fileName);
    QCOMPARE(command.commandLine, expected);

    // The launched vector is built from the same pieces as the logged line.
    const QString trimmed = format.trimmed();
    // Built here by plain joining, so any cleaning up of the paths in the composer would show as a
    // difference.
    QCOMPARE(command.sourcePath, sourceFolder + separator + fileName);
    QCOMPARE(command.destinationPath,
             destinationFolder + separator + StripExtension(fileName) + u'.' + trimmed);
    // The vector starts with the program's name. Paths carry no quotes here, unlike in the logged
    // line, and format and destination form one last argument such as "PNG:/out/photo.PNG".
    QStringList arguments{QStringLiteral("convert"), command.sourcePath};
    for (const OperationArgument &operation : operations)
        arguments += operation.arguments;
    arguments += trimmed + u':' + command.destinationPath;
    QCOMPARE(command.arguments, arguments);
}

void tst_CommandLine::argumentsKeepEachPieceWhole()
{
    // A typed answer stays inside its own argument: the converter rejects "10 -write x"
    // instead of writing a file elsewhere.
    const QList<OperationArgument> rows{
        row("-comment 10 -write x", {QStringLiteral("-comment"), QStringLiteral("10 -write x")}),
        row(" -units PixelsPerInch -density 300x200 -geometry 300x200",
            {QStringLiteral("-units"), QStringLiteral("PixelsPerInch"), QStringLiteral("-density"),
             QStringLiteral("300x200"), QStringLiteral("-geometry"), QStringLiteral("300x200")}),
    };
    // The name has a leading dash, a blank, quotes and a dollar sign, all of which must arrive
    // unchanged, as each argument is passed whole.
    const QString source = QStringLiteral("/in/-a \"b\" $c.tga");
    const QString destination = QStringLiteral("/out dir/-a \"b\" $c.PNG");
    // The result holds the rows' arguments in row order and nothing of their texts: the second
    // row's leading blank, for one, leaves no trace.
    QCOMPARE(
        converterArguments(QStringLiteral("convert"), source, rows, QStringLiteral("PNG"), destination),
        QStringList({QStringLiteral("convert"), source, QStringLiteral("-comment"),
                     QStringLiteral("10 -write x"), QStringLiteral("-units"), QStringLiteral("PixelsPerInch"),
                     QStringLiteral("-density"), QStringLiteral("300x200"), QStringLiteral("-geometry"),
                     QStringLiteral("300x200"), QStringLiteral("PNG:/out dir/-a \"b\" $c.PNG")}));
}

void tst_CommandLine::sameFile_data()
{
    QTest::addColumn<bool>("windowsStyle");
    QTest::addColumn<QString>("sourceFolder");
    QTest::addColumn<QString>("destinationFolder");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("clash");

    // These rows use made-up paths, so the answer comes from comparing names. "photo.png"
    // converted to PNG is written to "photo.PNG", the same file when case is ignored, whereas
    // "scan.jpeg" becomes "scan.jpeg.JPEG" and clashes with nothing.
    const auto w = [](const char *name, const char *source, const char *destination, const char *file,
                      const char *format, bool clash) {
        QTest::newRow(name) << true << QString::fromUtf8(source) << QString::fromUtf8(destination)
                            << QString::fromUtf8(file) << QString::fromUtf8(format) << clash;
    };
    w("\\ same name, other case", "C:\\in", "C:\\in", "photo.png", "PNG", true);
    w("\\ mixed case name", "C:\\in", "C:\\in", "Photo.Png", "PNG", true);
    w("\\ same extension", "C:\\in", "C:\\in", "photo.tga", "TGA", true);
    w("\\ four-letter extension", "C:\\in", "C:\\in", "scan.jpeg", "JPEG", false);
    w("\\ four-character name", "C:\\in", "C:\\in", ".tga", "TGA", false);
    w("\\ doubled separator", "C:\\in\\", "C:\\in", "photo.tga", "TGA", true);
    w("\\ other folder", "C:\\in", "C:\\out", "photo.tga", "TGA", false);

    // On Linux, on real files in a case-sensitive folder.
    QVERIFY(m_dir.isValid());
    const QString in = m_dir.filePath(QStringLiteral("in"));
    const QString other = m_dir.filePath(QStringLiteral("other"));
    const QString link = m_dir.filePath(QStringLiteral("link"));
    // The folder "sub" has to exist for "in/sub/.." to lead back to "in" on disk.
    QVERIFY(QDir().mkpath(in + QStringLiteral("/sub")) && QDir().mkpath(other));
    QVERIFY(QFile::link(in, link));
    // "photo.png" and "photo.PNG" must be two separate files, so the temporary folder has to be
    // case-sensitive. "photo.TGA" is left out on purpose of the list: one row needs an output that
    // does not exist yet.
    for (const char *name : {"photo.png", "photo.PNG", "photo.tga", "scan.jpeg"}) {
        QFile file(in + u'/' + QString::fromUtf8(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    const auto l = [](const char *name, const QString &source, const QString &destination, const char *file,
                      const char *format, bool clash) {
        QTest::newRow(name) << false << source << destination << QString::fromUtf8(file)
                            << QString::fromUtf8(format) << clash;
    };
    l("/ other case is another file", in, in, "photo.png", "PNG", false);
    l("/ other case, no such file", in, in, "photo.tga", "TGA", false);
    l("/ same name", in, in, "photo.PNG", "PNG", true);
    l("/ four-letter extension", in, in, "scan.jpeg", "JPEG", false);
    l("/ doubled separator", in + u'/', in, "photo.PNG", "PNG", true);
    l("/ dot folder", in + QStringLiteral("/."), in, "photo.PNG", "PNG", true);
    l("/ dot-dot folder", in + QStringLiteral("/sub/.."), in, "photo.PNG", "PNG", true);
    l("/ through a link", link, in, "photo.PNG", "PNG", true);
    l("/ other folder", in, other, "photo.PNG", "PNG", false);
    // Found through the link only by its own bytes: its look-alike "\uFFFD.PNG" is not there.
    m_strayName = QFile::encodeName(in) + "/\xff.PNG";
    const int fd = ::open(m_strayName.constData(), O_CREAT | O_WRONLY, 0644);
    QVERIFY(fd >= 0 && ::close(fd) == 0);
    QTest::newRow("/ through a link, name not UTF-8")
        << false << link << in << decodeFileName("\xff.PNG") << QStringLiteral("PNG") << true;
}

void tst_CommandLine::sameFile()
{
    QFETCH(bool, windowsStyle);
    QFETCH(QString, sourceFolder);
    QFETCH(QString, destinationFolder);
    QFETCH(QString, fileName);
    QFETCH(QString, format);
    QFETCH(bool, clash);

    const PathStyle style = windowsStyle ? backslashStyle() : platformPathStyle();
    // Operations play no part in the two paths, so none are given.
    const FileCommand command =
        CommandComposer({sourceFolder, destinationFolder, format, {}}, style).compose(fileName);
    // The :: is needed: inside the class, sameFile alone means the test slot of that name.
    QCOMPARE(::sameFile(command.destinationPath, command.sourcePath, style), clash);
}

namespace {

// The blanks on both sides match the mount point as a whole field, so a mount at "/tmp/cards" does
// not count for "/tmp/card".
bool mounted(const QString &folder)
{
    QFile mounts(QStringLiteral("/proc/mounts"));
    return mounts.open(QIODevice::ReadOnly)
           && mounts.readAll().contains(" " + QFile::encodeName(folder) + " ");
}

// True just for a program that started, ended by itself within 30 seconds and returned 0. One that
// cannot be started gives false as well, because waitForFinished() then fails.
bool run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit
           && process.exitCode() == 0;
}

} // namespace

// A FAT image through FUSE gives one file's two spellings different inode numbers: the
// folder answering the other spelling is what tells the output is the input.
void tst_CommandLine::sameFileOnADiskThatIgnoresCase()
{
    // mkfs.fat is looked for a second time in the sbin folders, which are often not in an ordinary
    // user's PATH.
    if (QStandardPaths::findExecutable(u"fusefat"_s).isEmpty()
        || QStandardPaths::findExecutable(u"mkfs.fat"_s, {u"/usr/sbin"_s, u"/sbin"_s}).isEmpty())
        QSKIP("needs Debian's fusefat and dosfstools");
    if (!QFileInfo(u"/dev/fuse"_s).isWritable())
        QSKIP("FUSE is not available here");
    QTemporaryDir scratch;
    const QString image = scratch.filePath(u"card.fat"_s), card = scratch.filePath(u"card"_s);
    QVERIFY(QDir().mkdir(card));
    // With -C the tool creates the image file itself, so the file must not be there beforehand.
    QVERIFY(run(QStandardPaths::findExecutable(u"mkfs.fat"_s, {u"/usr/sbin"_s, u"/sbin"_s}),
                {u"-C"_s, image, u"2048"_s}));
    // An exit code of 0 is not taken as proof, so the mount table is asked too. Failing to mount
    // is put down to the machine and skips the test, while failing to make the image above fails
    // it.
    if (!run(u"fusefat"_s, {u"-o"_s, u"rw+"_s, image, card}) || !mounted(card))
        QSKIP("the FAT image could not be mounted through FUSE");
    // Declared after scratch and so run before scratch is destroyed: the card must be unmounted
    // before its folder is removed. It also runs when a check below returns early.
    const auto unmount = qScopeGuard([&] { run(u"fusermount"_s, {u"-u"_s, card}); });
    for (const QString &name : {u"logo.png"_s, u"other.gif"_s}) {
        QFile file(card + u'/' + name);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("x") == 1);
    }

    // Source and destination are the same folder, so "logo.png" is to be written as "logo.PNG",
    // another spelling of a file already on the card.
    const CommandComposer composer({card, card, u"PNG"_s, {}});
    const FileCommand logo = composer.compose(u"logo.png"_s);
    QCOMPARE(QFileInfo(logo.destinationPath).fileName(), u"logo.PNG"_s);
    QVERIFY(QFileInfo::exists(logo.destinationPath)); // the disk answers the other spelling
    QVERIFY(::sameFile(logo.destinationPath, logo.sourcePath));
    // The counterpart: "other.gif" would become "other.PNG", which the card does not have in any
    // spelling, so a disk that ignores case is not enough for a clash.
    const FileCommand other = composer.compose(u"other.gif"_s);
    QVERIFY(!::sameFile(other.destinationPath, other.sourcePath));
}

// Runs after the last test and before m_dir is destroyed, so the folder is free of the odd name
// when QTemporaryDir removes it.
void tst_CommandLine::cleanupTestCase()
{
    ::unlink(m_strayName.constData());
}

// Provides a QCoreApplication for QProcess but no GUI, so the tests run without a display.
QTEST_GUILESS_MAIN(tst_CommandLine)
#include "tst_commandline.moc"
