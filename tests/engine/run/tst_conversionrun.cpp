#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/commands/catalogue.h"
#include "engine/commands/setupchecks.h"
#include "engine/files/staletemporaries.h"
#include "engine/run/conversionrun.h"
#include "engine/run/runsummary.h"
#include "support/convertergate.h"
#include "support/environment.h"
#include "support/processes.h"
#include "support/recordinghost.h"
#include "support/recordingview.h"
#include "support/runcompare.h"
#include "support/runtoend.h"

namespace {

const QString Open = QStringLiteral("Crv_StatusOpen");
const QString Print = QStringLiteral("crv_printerror");
const QString Status = QStringLiteral("Crv_status");
const QString Close = QStringLiteral("crv_StatusClose");

} // namespace

class tst_ConversionRun : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void logsLaunchesAndReports();
    void progressFigures_data();
    void progressFigures();
    void noFileSelected();
    void clashStopsTheRun();
    void missingConverterTakesTheErrorPath();
    void temporaryFolderThatIsAFileIsNamed();
    void failedHostCallTakesTheErrorPath_data();
    void failedHostCallTakesTheErrorPath();
    void failingStatusOpenIsNotTrapped();
    void failuresAreReported_data();
    void failuresAreReported();
    void warningsOfAGoodConversionAreCountedApart();
    void converterProgramFromPath_data();
    void converterProgramFromPath();
    void converterLinesNameTheRealFiles_data();
    void converterLinesNameTheRealFiles();
    void setupProblemsRefuseTheRun_data();
    void setupProblemsRefuseTheRun();
    void durationLeavesOutQuestionsAndMessages();
    void endedCountGoesToTheReporter();
    void duplicateOutputsAreRefused();
    void eventLoopRunsDuringARun();
    void leftRunningIsReportedAndFinishedLater();

    void severalAtOnceReportAsOneAtATime_data();
    void severalAtOnceReportAsOneAtATime();
    void clashIsFoundBeforeAnythingStarts();
    void threadLimitOfEachConverter();
    void stopMidRun_data();
    void stopMidRun();
    void lateConvertersCountAgainstTheCap();
    void lateEndsAreReported_data();
    void lateEndsAreReported();
    void nothingIsLeftOfAFailedOutput_data();
    void nothingIsLeftOfAFailedOutput();
    void existingFilesAreReplacedOnlyWhenAsked_data();
    void existingFilesAreReplacedOnlyWhenAsked();
    void framesReplaceNothingUnasked_data();
    void framesReplaceNothingUnasked();
    void frameThatCannotTakeItsNameLeavesNothing();
    void staleTemporariesAreRemoved();
    void skipKeepsOnlyWhatExists();
    void fileThatAppearsMeanwhileIsKept_data();
    void fileThatAppearsMeanwhileIsKept();
    void sourceSwappedAfterListing_data();
    void sourceSwappedAfterListing();
    void noisyConverterIsCut();
    void recordTellsWhatHappened();
    void groupedFilesReportAsAlone_data();
    void groupedFilesReportAsAlone();
    void stopDuringGroupedWork();
    void stopAfterTheErrorPathStartsNothing();
    void groupPastTheWait_data();
    void groupPastTheWait();

private:
    void makeFiles(const QStringList &names);
    // A run started on its own, driven by the test's event loop.
    std::unique_ptr<ConversionRun> startRun(const RunInputs &run, const RunTuning &tuning = {});
    static bool ended(const ConversionRun &run) { return !run.isRunning(); }
    void verifyNothingLeft();
    QList<FileRow> rows(const QStringList &names, const QList<int> &selected = {}) const;
    RunInputs inputs(const QList<FileRow> &files, const QString &format = QStringLiteral("PNG")) const;
    QString in(const QString &name = {}) const { return m_dir->filePath(QStringLiteral("in/") + name); }
    QString out(const QString &name = {}) const { return m_dir->filePath(QStringLiteral("out/") + name); }
    QList<QStringList> launches() const { return readArgumentLog(m_log); }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ScopedEnvironment> m_environment;
    QString m_log;
    RecordingHost m_host;
    RecordingView m_window;
};

void tst_ConversionRun::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("in"))
            && QDir(m_dir->path()).mkpath(QStringLiteral("out"))
            && QDir(m_dir->path()).mkpath(QStringLiteral("tmp")));
    m_log = m_dir->filePath(QStringLiteral("launches"));
    m_environment = std::make_unique<ScopedEnvironment>();
    m_environment->putFirstOnPath(QStringLiteral(FAKECONVERT_DIR));
    m_environment->set("FAKECONVERT_LOG", QFile::encodeName(m_log));
    m_environment->set("TMPDIR", QFile::encodeName(m_dir->filePath(QStringLiteral("tmp"))));
    m_environment->unset("MAGICK_THREAD_LIMIT");
    m_host = RecordingHost();
    m_window = RecordingView();
}

void tst_ConversionRun::cleanup()
{
    m_environment.reset();
    QTRY_COMPARE(childrenOfThisProcess(), QList<qint64>()); // every converter reaped
}

// A TGA is a 1x1 picture, with "input" as its image identifier: its header says how many
// pixels it holds, as grouping asks.
void tst_ConversionRun::makeFiles(const QStringList &names)
{
    static const QByteArray tga =
        QByteArray::fromHex("050002000000000000000000010001001800") + "input" + QByteArray(3, '\0');
    for (const QString &name : names) {
        QFile file(in(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(name.endsWith(QLatin1String(".tga")) ? tga : QByteArray("input"));
    }
}

QList<FileRow> tst_ConversionRun::rows(const QStringList &names, const QList<int> &selected) const
{
    QList<FileRow> files;
    for (int row = 0; row < names.size(); ++row)
        files += FileRow{row, names.at(row), selected.isEmpty() || selected.contains(row)};
    return files;
}

RunInputs tst_ConversionRun::inputs(const QList<FileRow> &files, const QString &format) const
{
    const QList<OperationArgument> flip{{QStringLiteral("-flip"), {QStringLiteral("-flip")}}};
    return {{QDir::cleanPath(in()), QDir::cleanPath(out()), format, flip}, files};
}

void tst_ConversionRun::logsLaunchesAndReports()
{
    const QStringList names{QStringLiteral("photo.tga"), QStringLiteral("scan one.bmp")};
    makeFiles(names);
    const RunInputs run = inputs(rows(names));
    QCOMPARE(runToEnd(run, m_host, m_window), RunOutcome::Finished);

    QCOMPARE(m_host.callNames(), QStringList({Open, Print, Status, Print, Status, Close}));
    QCOMPARE(m_host.firstArguments(Open), QVariantList{QStringLiteral("Pictomilling...")});
    const QString src = QDir::cleanPath(in()), dst = QDir::cleanPath(out());
    QCOMPARE(
        m_host.firstArguments(Print),
        QVariantList(
            {QStringLiteral("convert \"%1/photo.tga\" -flip  PNG:\"%2/photo.PNG\"").arg(src, dst),
             QStringLiteral("convert \"%1/scan one.bmp\" -flip  PNG:\"%2/scan one.PNG\"").arg(src, dst)}));
    // What was launched is the argument vector of each logged line, each path one argument, but
    // for the output: a temporary name in the destination folder, renamed once the converter
    // has ended well.
    const QList<QStringList> expected{
        {QStringLiteral("convert"), src + QStringLiteral("/photo.tga"), QStringLiteral("-flip")},
        {QStringLiteral("convert"), src + QStringLiteral("/scan one.bmp"), QStringLiteral("-flip")}};
    const QList<QStringList> launched = launches();
    QCOMPARE(launched.size(), 2);
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(launched.at(i).mid(0, 3), expected.at(i));
        QCOMPARE(launched.at(i).size(), 4);
        QVERIFY2(
            launched.at(i).last().startsWith(QStringLiteral("PNG:") + dst + QStringLiteral("/.pictomill-")),
            qPrintable(launched.at(i).last()));
    }
    QCOMPARE(QDir(out()).entryList(QDir::Files | QDir::Hidden),
             QStringList({QStringLiteral("photo.PNG"), QStringLiteral("scan one.PNG")}));
    QVERIFY(QFile::exists(out(QStringLiteral("photo.PNG")))
            && QFile::exists(out(QStringLiteral("scan one.PNG"))));
    QCOMPARE(m_window.rereads, 1);
    QCOMPARE(m_window.messages, QStringList());
}

void tst_ConversionRun::progressFigures_data()
{
    QTest::addColumn<int>("files");
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<QList<double>>("figures");
    QTest::newRow("four, all") << 4 << QList<int>{} << QList<double>{0, 25, 50, 75};
    QTest::newRow("three, all") << 3 << QList<int>{}
                                << QList<double>{0, 33.333333333333336, 66.66666666666667};
    QTest::newRow("rows 2 and 5 of six") << 6 << QList<int>{2, 5} << QList<double>{100, 250};
}

void tst_ConversionRun::progressFigures()
{
    QFETCH(int, files);
    QFETCH(QList<int>, selected);
    QFETCH(QList<double>, figures);
    QStringList names;
    for (int i = 0; i < files; ++i)
        names += QStringLiteral("f%1.tga").arg(i);
    makeFiles(names);
    QCOMPARE(runToEnd(inputs(rows(names, selected)), m_host, m_window), RunOutcome::Finished);
    const QVariantList sent = m_host.firstArguments(Status);
    QCOMPARE(sent.size(), figures.size());
    for (qsizetype i = 0; i < figures.size(); ++i) // exactly, not within a tolerance
        QVERIFY2(sent.at(i).toDouble() == figures.at(i),
                 qPrintable(QString::number(sent.at(i).toDouble(), 'g', 17)));
}

void tst_ConversionRun::noFileSelected()
{
    const QStringList names{QStringLiteral("a.tga"), QStringLiteral("b.tga")};
    makeFiles(names);
    QList<FileRow> none = rows(names);
    for (FileRow &file : none)
        file.selected = false;
    // Said in one message; nothing starts, the host hears nothing.
    for (const QList<FileRow> &files : {none, QList<FileRow>{}}) {
        m_host.clear();
        m_window = RecordingView();
        QCOMPARE(runToEnd(inputs(files), m_host, m_window), RunOutcome::Refused);
        QCOMPARE(m_host.callNames(), QStringList());
        QCOMPARE(m_window.rereads, 0);
        QCOMPARE(m_window.messages, QStringList{QStringLiteral("No files are selected.")});
    }
    QCOMPARE(launches().size(), 0);
}

void tst_ConversionRun::clashStopsTheRun()
{
    // Into the source folder as PNG: the third file would be written over itself.
    const QStringList names{QStringLiteral("a.tga"), QStringLiteral("b.tga"), QStringLiteral("c.PNG"),
                            QStringLiteral("d.tga"), QStringLiteral("e.tga")};
    makeFiles(names);
    RunInputs run = inputs(rows(names));
    run.settings.destinationFolder = run.settings.sourceFolder;
    QCOMPARE(runToEnd(run, m_host, m_window), RunOutcome::Stopped);

    QCOMPARE(m_host.callNames(), QStringList({Open, Print, Status, Print, Status, Close}));
    QCOMPARE(m_window.messages,
             QStringList({QStringLiteral("New and old filenames are the same"),
                          QStringLiteral("An error occured an not all images may have been converted")}));
    QCOMPARE(m_window.rereads, 0);
    QCOMPARE(launches().size(), 2);
    QVERIFY(QFile::exists(in(QStringLiteral("a.PNG"))) && QFile::exists(in(QStringLiteral("b.PNG"))));
    QVERIFY(!QFile::exists(in(QStringLiteral("d.PNG"))));
    QFile clashing(in(QStringLiteral("c.PNG")));
    QVERIFY(clashing.open(QIODevice::ReadOnly));
    QCOMPARE(clashing.readAll(), QByteArray("input"));
}

void tst_ConversionRun::missingConverterTakesTheErrorPath()
{
    QTemporaryDir empty;
    m_environment->putFirstOnPath(empty.path(), false);
    const QStringList names{QStringLiteral("a.tga"), QStringLiteral("b.tga")};
    makeFiles(names);
    const RunInputs run = inputs(rows(names));
    QCOMPARE(runToEnd(run, m_host, m_window), RunOutcome::Stopped);
    // The command line, then why it could not start: the console tells what the message
    // box does not.
    QCOMPARE(m_host.callNames(), QStringList({Open, Print, Print, Close}));
    QCOMPARE(m_host.firstArguments(Print),
             QVariantList({CommandComposer(run.settings).compose(names.at(0)).commandLine,
                           QStringLiteral(
                               "a.tga was not converted: Cannot start convert: No such file or directory")}));
    QCOMPARE(m_window.messages,
             QStringList{QStringLiteral("An error occured an not all images may have been converted")});
    QCOMPARE(m_window.rereads, 0);
}

// TMPDIR names a file: no private folder for stand-in names can be made, and the console
// says so.
void tst_ConversionRun::temporaryFolderThatIsAFileIsNamed()
{
    makeFiles({QStringLiteral("a[1].tga")});
    const QString file = m_dir->filePath(QStringLiteral("a file"));
    QFile plain(file);
    QVERIFY(plain.open(QIODevice::WriteOnly));
    m_environment->set("TMPDIR", QFile::encodeName(file));
    QCOMPARE(runToEnd(inputs(rows({QStringLiteral("a[1].tga")})), m_host, m_window), RunOutcome::Stopped);
    const QVariantList printed = m_host.firstArguments(Print);
    QCOMPARE(printed.size(), 2);
    QVERIFY2(printed.at(1).toString().startsWith(
                 QStringLiteral("a[1].tga was not converted: Cannot make a temporary folder")),
             qPrintable(printed.at(1).toString()));
}

void tst_ConversionRun::failedHostCallTakesTheErrorPath_data()
{
    QTest::addColumn<QString>("failing");
    QTest::addColumn<int>("occurrence");
    QTest::addColumn<QStringList>("calls");
    QTest::newRow("first log line") << Print << 1 << QStringList({Open, Print, Close});
    QTest::newRow("second status") << Status << 2 << QStringList({Open, Print, Status, Print, Status, Close});
    QTest::newRow("final close") << Close << 1
                                 << QStringList({Open, Print, Status, Print, Status, Close, Close});
}

void tst_ConversionRun::failedHostCallTakesTheErrorPath()
{
    QFETCH(QString, failing);
    QFETCH(int, occurrence);
    QFETCH(QStringList, calls);
    const QStringList names{QStringLiteral("a.tga"), QStringLiteral("b.tga")};
    makeFiles(names);
    m_host.throwOn(failing, occurrence);
    QCOMPARE(runToEnd(inputs(rows(names)), m_host, m_window), RunOutcome::Stopped);
    QCOMPARE(m_host.callNames(), calls);
    QCOMPARE(m_window.messages,
             QStringList{QStringLiteral("An error occured an not all images may have been converted")});
    QCOMPARE(m_window.rereads, 0);
}

void tst_ConversionRun::failingStatusOpenIsNotTrapped()
{
    makeFiles({QStringLiteral("a.tga")});
    m_host.throwOn(Open);
    QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                             runToEnd(inputs(rows({QStringLiteral("a.tga")})), m_host, m_window));
    QCOMPARE(m_host.callNames(), QStringList{Open});
    QCOMPARE(m_window.messages, QStringList());
    QCOMPARE(launches().size(), 0);
}

void tst_ConversionRun::failuresAreReported_data()
{
    QTest::addColumn<QByteArray>("variable");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QStringList>("lines"); // what follows b.tga's command line

    const QString notConverted = QStringLiteral("b.tga was not converted: convert ");
    QTest::newRow("exit status") << QByteArray("FAKECONVERT_FAIL_ON") << QByteArray("b.tga")
                                 << QStringList({notConverted + QStringLiteral("exited with status 1"),
                                                 QStringLiteral("convert: unable to open image `{source}'")});
    QTest::newRow("killed") << QByteArray("FAKECONVERT_SIGNAL") << QByteArray("9")
                            << QStringList{notConverted + QStringLiteral("was killed by signal 9 (Killed)")};
    QTest::newRow("no output")
        << QByteArray("FAKECONVERT_WRITE") << QByteArray("0")
        << QStringList{notConverted + QStringLiteral("exited with status 0 but wrote no \"{destination}\"")};
}

void tst_ConversionRun::failuresAreReported()
{
    QFETCH(QByteArray, variable);
    QFETCH(QByteArray, value);
    QFETCH(QStringList, lines);
    const QStringList names{QStringLiteral("a.tga"), QStringLiteral("b.tga"), QStringLiteral("c.tga")};
    makeFiles(names);
    const RunInputs run = inputs(rows(names));
    const FileCommand b = CommandComposer(run.settings).compose(QStringLiteral("b.tga"));
    // Only b's converter misbehaves; an output left from an earlier run does not count.
    m_environment->set(variable.constData(), value);
    QFile earlier(b.destinationPath);
    QVERIFY(earlier.open(QIODevice::WriteOnly) && earlier.write("earlier run") > 0);
    earlier.close();
    if (variable != "FAKECONVERT_FAIL_ON") {
        m_host.onCall = [&](const HostCall &call) {
            if (call.name == Print
                && call.arguments.value(0).toString().startsWith(QStringLiteral("convert ")))
                qputenv(variable.constData(),
                        call.arguments.value(0) == b.commandLine ? value : QByteArray());
        };
    }

    QCOMPARE(runToEnd(run, m_host, m_window), RunOutcome::FinishedWithFailures);
    for (QString &line : lines)
        line.replace(QStringLiteral("{source}"), b.sourcePath)
            .replace(QStringLiteral("{destination}"), b.destinationPath);
    const QVariantList printed = m_host.firstArguments(Print);
    const qsizetype at = printed.indexOf(b.commandLine);
    QVERIFY(at >= 0);
    QCOMPARE(printed.mid(at + 1, lines.size() + 1),
             QVariantList(lines.cbegin(), lines.cend())
                 << CommandComposer(run.settings).compose(names.at(2)).commandLine);
    QCOMPARE(m_host.callsNamed(Status).size(), 3);
    QCOMPARE(m_host.callNames().last(), Close);
    QCOMPARE(m_window.rereads, 1);
    QCOMPARE(m_window.messages,
             QStringList{QStringLiteral(
                 "1 of the 3 selected files could not be converted. The Error Console lists why.")});
}

// A converter that ends well but complains: the file is converted, with warnings, its lines in
// the console after its command line, counted apart in the end message and the record.
void tst_ConversionRun::warningsOfAGoodConversionAreCountedApart()
{
    const QStringList names{QStringLiteral("a.tga"), QStringLiteral("b.tga")};
    makeFiles(names);
    m_environment->set("FAKECONVERT_STDERR", "convert: a warning\n\n  \nconvert: another\n");
    const auto conversion = startRun(inputs(rows({names.at(0)})));
    QTRY_VERIFY(ended(*conversion));
    QCOMPARE(conversion->outcome(), RunOutcome::Finished);
    const QVariantList printed = m_host.firstArguments(Print);
    QCOMPARE(printed.mid(1),
             QVariantList({QStringLiteral("convert: a warning"), QStringLiteral("convert: another")}));
    QCOMPARE(m_window.messages,
             QStringList{QStringLiteral("The selected file was converted, with warnings. The Error Console "
                                        "shows them after each command line; \"Last run...\" lists and "
                                        "selects them.")});
    const RunRecord &record = conversion->record();
    QCOMPARE(record.files.at(0).end, FileRecord::End::Converted);
    QVERIFY(record.files.at(0).warnings);
    QCOMPARE(record.countWithWarnings(), 1);
    QVERIFY(
        runSummary(record).endsWith(QStringLiteral(": 0 converted, 1 with warnings, 0 failed, 0 skipped, 0 "
                                                   "not started.")));
    QCOMPARE(fileReason(record.files.at(0)), QStringLiteral("converted, with warnings: convert: a warning"));
    QCOMPARE(filesWithWarnings(record).size(), 1);
    QCOMPARE(filesNotConverted(record).size(), 0);

    // Silence is no warning.
    m_environment->unset("FAKECONVERT_STDERR");
    m_window = RecordingView();
    const auto quiet = startRun(inputs(rows({names.at(1)})));
    QTRY_VERIFY(ended(*quiet));
    QVERIFY(!quiet->record().files.at(0).warnings);
    QCOMPARE(m_window.messages, QStringList());
}

void tst_ConversionRun::converterProgramFromPath_data()
{
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QString>("program");
    QTest::newRow("convert") << QStringList{QStringLiteral("convert")} << QStringLiteral("convert");
    QTest::newRow("magick alone") << QStringList{QStringLiteral("magick")} << QStringLiteral("magick");
    QTest::newRow("both") << QStringList{QStringLiteral("magick"), QStringLiteral("convert")}
                          << QStringLiteral("convert");
}

void tst_ConversionRun::converterProgramFromPath()
{
    // ImageMagick 7 without its legacy links has "magick" alone, which takes the same
    // arguments; its "convert" warns on every call that it is deprecated, and still converts.
    QFETCH(QStringList, installed);
    QFETCH(QString, program);
    QTemporaryDir bin;
    for (const QString &name : installed)
        QVERIFY(QFile::link(QStringLiteral(FAKECONVERT_DIR "/convert"), bin.filePath(name)));
    m_environment->putFirstOnPath(bin.path(), false);
    const QByteArray warning =
        "WARNING: The convert command is deprecated in IMv7, use \"magick\" instead of "
        "\"convert\" or \"magick convert\"\n";
    m_environment->set("FAKECONVERT_STDERR", warning);
    makeFiles({QStringLiteral("a.tga")});

    QCOMPARE(runToEnd(inputs(rows({QStringLiteral("a.tga")})), m_host, m_window), RunOutcome::Finished);
    const QString src = QDir::cleanPath(in()), dst = QDir::cleanPath(out());
    QCOMPARE(m_host.firstArguments(Print),
             QVariantList({QStringLiteral("%1 \"%2/a.tga\" -flip  PNG:\"%3/a.PNG\"").arg(program, src, dst),
                           QString::fromLatin1(warning.trimmed())}));
    QCOMPARE(launches().value(0).value(0), program);
    QVERIFY(QFile::exists(out(QStringLiteral("a.PNG"))));
    // The warning is shown as any warning is.
    QCOMPARE(m_window.messages.size(), 1);
    QVERIFY2(
        m_window.messages.at(0).startsWith(QStringLiteral("The selected file was converted, with warnings.")),
        qPrintable(m_window.messages.at(0)));
}

// The converter is handed hidden names (a temporary output, stand-ins); its lines name the
// files the user asked for.
void tst_ConversionRun::converterLinesNameTheRealFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("nameTemplate"); // empty: the designed naming
    QTest::addColumn<QString>("output");
    QTest::newRow("temporary output") << QStringLiteral("a.tga") << QString() << QStringLiteral("a.PNG");
    QTest::newRow("stand-ins") << QStringLiteral("c[1].tga") << QString() << QStringLiteral("c[1].PNG");
    // The converter names the output with the format's suffix; the real name has its own.
    QTest::newRow("lower-case extension")
        << QStringLiteral("d.tga") << QStringLiteral("{base}.{ext}") << QStringLiteral("d.png");
    QTest::newRow("stand-ins, lower-case extension")
        << QStringLiteral("e[1].tga") << QStringLiteral("{base}.{ext}") << QStringLiteral("e[1].png");
}

void tst_ConversionRun::converterLinesNameTheRealFiles()
{
    QFETCH(QString, name);
    QFETCH(QString, nameTemplate);
    QFETCH(QString, output);
    makeFiles({name});
    m_environment->set("FAKECONVERT_WARN_OUTPUT", "1");
    RunInputs given = inputs(rows({name}));
    if (!nameTemplate.isEmpty())
        given.settings.nameTemplate = nameTemplate;
    const auto conversion = startRun(given);
    QTRY_VERIFY(ended(*conversion));
    const QString line = QStringLiteral("convert: a warning about `PNG:%1'").arg(out(output));
    QCOMPARE(conversion->record().files.at(0).errorLines, QStringList{line});
    QVERIFY(m_host.firstArguments(Print).contains(line));
    for (const QVariant &printed : m_host.firstArguments(Print))
        QVERIFY2(!printed.toString().contains(QStringLiteral("a warning about `PNG:/"))
                     || printed.toString() == line,
                 qPrintable(printed.toString()));
}

// Settings that cannot give what was asked: refused with a message that says what to do, before
// the status display opens or any converter starts; valid sizes run.
void tst_ConversionRun::setupProblemsRefuseTheRun_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("row");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QString>("problem"); // empty: the run goes ahead

    QTest::newRow("no format") << QString() << QString() << QStringList() << NoFormatProblem.toString();
    QTest::newRow("blank format") << QStringLiteral(" ") << QString() << QStringList()
                                  << NoFormatProblem.toString();
    const QString sizeProblem = QStringLiteral("\"%1\" has no usable size (\"%2\")");
    for (const QString &row : {QStringLiteral("-sample"), QStringLiteral("-scale")}) {
        const auto add = [&](const char *tag, const QStringList &answers, bool refused) {
            QTest::newRow(qPrintable(row + u' ' + QLatin1String(tag)))
                << QStringLiteral("PNG") << row << answers
                << (refused ? sizeProblem.arg(row, answers.join(u'x')) : QString());
        };
        add("empty", {QString(), QString()}, true);
        add("zero", {QStringLiteral("0"), QStringLiteral("10")}, true);
        add("negative", {QStringLiteral("10"), QStringLiteral("-5")}, true);
        add("letters", {QStringLiteral("abc"), QStringLiteral("10")}, true);
        add("pixels", {QStringLiteral("50"), QStringLiteral("40")}, false);
        add("percent", {QStringLiteral("50%"), QStringLiteral("50%")}, false);
    }
}

void tst_ConversionRun::setupProblemsRefuseTheRun()
{
    QFETCH(QString, format);
    QFETCH(QString, row);
    QFETCH(QStringList, answers);
    QFETCH(QString, problem);
    makeFiles({QStringLiteral("a.tga")});
    RunInputs run = inputs(rows({QStringLiteral("a.tga")}), format);
    if (!row.isEmpty())
        run.settings.operations = {buildOperationArgument(*findCatalogueRow(row), answers)};
    const RunOutcome outcome = runToEnd(run, m_host, m_window);
    if (problem.isEmpty()) {
        QCOMPARE(outcome, RunOutcome::Finished);
        QCOMPARE(launches().size(), 1);
        QVERIFY(launches().at(0).contains(answers.join(u'x')));
        return;
    }
    QCOMPARE(outcome, RunOutcome::Refused);
    QCOMPARE(m_host.calls().size(), 0);
    QVERIFY(!QFile::exists(m_log));
    QCOMPARE(m_window.messages.size(), 1);
    QVERIFY2(m_window.messages.at(0).startsWith(QStringLiteral("Nothing was converted.\n\n") + problem),
             qPrintable(m_window.messages.at(0)));
}

namespace {

// A view whose every message and question keeps the user for a while, on the run's clock.
class SlowView : public RecordingView {
public:
    explicit SlowView(qint64 &clock)
        : m_clock(clock)
    {}
    void showMessage(const QString &text) override
    {
        m_clock += 30000;
        RecordingView::showMessage(text);
    }
    ExistingFiles askAboutExistingFiles(const ExistingOutputFiles &found) override
    {
        m_clock += 20000;
        return RecordingView::askAboutExistingFiles(found);
    }

private:
    qint64 &m_clock;
};

} // namespace

// From Process to the last file's end: the time of the question about existing files and of the
// end message are not the run's.
void tst_ConversionRun::durationLeavesOutQuestionsAndMessages()
{
    const QStringList names{QStringLiteral("a.tga"), QStringLiteral("b.tga")};
    makeFiles(names);
    QFile existing(out(QStringLiteral("a.PNG")));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.close();
    m_environment->set("FAKECONVERT_FAIL_ON", "b.tga"); // an end message
    qint64 clock = 1000;
    SlowView view(clock);
    m_host.onCall = [&clock](const HostCall &call) {
        if (call.name == Status)
            clock += 700; // each file takes its time
    };
    RunTuning tuning;
    tuning.clock = [&clock] { return clock; };
    std::optional<RunPlan> plan = planRun(inputs(rows(names)), view, tuning);
    QVERIFY(plan);
    ConversionRun conversion(std::move(*plan), m_host, view, tuning);
    conversion.start();
    QTRY_VERIFY(ended(conversion));
    QCOMPARE(view.asked.size(), 1);
    QCOMPARE(view.messages.size(), 1);
    QCOMPARE(conversion.record().elapsedMs, 1400);
    QCOMPARE(clock, 1000 + 20000 + 1400 + 30000);
}

namespace {

class CountingHost : public RecordingHost {
public:
    QList<QPair<int, int>> ended;
    QStringList summaries; // each with the number of host calls made before it
    void reportEnded(int done, int total) override { ended += {done, total}; }
    void reportSummary(const QString &summary) override
    {
        summaries += QString::number(calls().size()) + u' ' + summary;
    }
};

} // namespace

// Each file's end is counted as it comes, at any number at once; the host's calls stay as they are.
void tst_ConversionRun::endedCountGoesToTheReporter()
{
    const QStringList names{QStringLiteral("a.tga"), QStringLiteral("b.tga"), QStringLiteral("c.tga")};
    makeFiles(names);
    CountingHost host;
    RunInputs run = inputs(rows(names));
    run.convertersAtOnce = 2;
    QCOMPARE(runToEnd(run, host, m_window), RunOutcome::Finished);
    QCOMPARE(host.ended, (QList<QPair<int, int>>{{1, 3}, {2, 3}, {3, 3}}));
    QCOMPARE(host.callsNamed(Status).size(), 3);
    // What the run did, once, before the status closes (the host's last call).
    QCOMPARE(host.summaries.size(), 1);
    const QString expected = QString::number(host.calls().size() - 1) + QStringLiteral(" 3 converted in ");
    QVERIFY2(host.summaries.first().startsWith(expected), qPrintable(host.summaries.first()));
}

void tst_ConversionRun::duplicateOutputsAreRefused()
{
    const QStringList names{QStringLiteral("photo.tga"), QStringLiteral("other.tga"),
                            QStringLiteral("photo.bmp")};
    makeFiles(names);
    QCOMPARE(runToEnd(inputs(rows(names)), m_host, m_window), RunOutcome::Refused);
    QCOMPARE(m_host.calls().size(), 0);
    QCOMPARE(launches().size(), 0);
    QCOMPARE(m_window.rereads, 0);
    QCOMPARE(m_window.messages.size(), 1);
    const QString message = m_window.messages.first();
    QVERIFY2(message.contains(QDir::cleanPath(out(QStringLiteral("photo.PNG")))
                              + QStringLiteral(": photo.tga, photo.bmp")),
             qPrintable(message));
    QVERIFY(!message.contains(QStringLiteral("other.tga")));

    // Not selected, not counted.
    QCOMPARE(runToEnd(inputs(rows(names, {0, 1})), m_host, m_window), RunOutcome::Finished);
}

void tst_ConversionRun::eventLoopRunsDuringARun()
{
    makeFiles({QStringLiteral("a.tga")});
    // The converter ends once the test's timer has ticked during the run a few times.
    ConverterGate gate(*m_environment, m_dir->filePath(QStringLiteral("gate")));
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ticks += m_host.callsNamed(Status).isEmpty() ? 1 : 0;
        if (ticks >= 3)
            gate.open();
    });
    timer.start(20);
    QCOMPARE(runToEnd(inputs(rows({QStringLiteral("a.tga")})), m_host, m_window), RunOutcome::Finished);
    QVERIFY2(ticks >= 3, qPrintable(QString::number(ticks)));
}

void tst_ConversionRun::leftRunningIsReportedAndFinishedLater()
{
    // A name that needs stand-ins: its output gets its real name only once the converter ends.
    const QStringList names{QStringLiteral("slow[1].tga"), QStringLiteral("quick.tga")};
    makeFiles(names);
    // The slow one waits for the gate, made once the run has ended; the quick one, launched
    // after the slow one's progress figure, does not.
    ConverterGate gate(*m_environment, m_dir->filePath(QStringLiteral("gate")));
    m_host.onCall = [this](const HostCall &call) {
        if (call.name == Status)
            m_environment->unset("FAKECONVERT_WAIT_FOR");
    };
    // A wait the quick one ends well within, even on a loaded machine.
    QCOMPARE(runToEnd(inputs(rows(names)), m_host, m_window, {2000, 50}), RunOutcome::Finished);
    const QVariantList printed = m_host.firstArguments(Print);
    QCOMPARE(printed.size(), 4); // line, stand-in note, still running, line
    QVERIFY(printed.at(1).toString().startsWith(QStringLiteral("Stand-in names used")));
    QCOMPARE(printed.at(2).toString(), QStringLiteral("slow[1].tga: convert is still running after 2000 ms; "
                                                      "the run goes on without it"));
    QVERIFY(QFile::exists(out(QStringLiteral("quick.PNG"))));
    QVERIFY(!QFile::exists(out(QStringLiteral("slow[1].PNG"))));
    QCOMPARE(launches().at(0).at(1).endsWith(QStringLiteral("/in.tga")), true);

    QVERIFY(gate.open());
    QTRY_VERIFY(QFile::exists(out(QStringLiteral("slow[1].PNG"))));
    QCOMPARE(QDir(out()).entryList(QDir::Files | QDir::Hidden),
             QStringList({QStringLiteral("quick.PNG"), QStringLiteral("slow[1].PNG")}));
    const QString privateFolder = QFileInfo(launches().at(0).at(1)).path();
    QVERIFY(!QFileInfo::exists(privateFolder));
}

std::unique_ptr<ConversionRun> tst_ConversionRun::startRun(const RunInputs &run, const RunTuning &tuning)
{
    std::optional<RunPlan> plan = planRun(run, m_window, tuning);
    if (!plan)
        return {};
    auto conversion = std::make_unique<ConversionRun>(std::move(*plan), m_host, m_window, tuning);
    conversion->start();
    return conversion;
}

// No hidden temporary output beside the outputs, nothing in the temporary folder, no child
// process left, not even one that has ended and was never reaped.
void tst_ConversionRun::verifyNothingLeft()
{
    for (const QString &name : QDir(out()).entryList(QDir::Files | QDir::Hidden))
        QVERIFY2(!name.startsWith(QStringLiteral(".pictomill-")), qPrintable(name));
    QCOMPARE(QDir(m_dir->filePath(QStringLiteral("tmp")))
                 .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList());
    errno = 0;
    QCOMPARE(::waitpid(-1, nullptr, WNOHANG), -1);
    QCOMPARE(errno, ECHILD);
}

void tst_ConversionRun::severalAtOnceReportAsOneAtATime_data()
{
    QTest::addColumn<QByteArray>("failOn");
    QTest::newRow("all converted") << QByteArray();
    QTest::newRow("some fail") << QByteArray("c.tga");
    QTest::newRow("some fail at once") << QByteArray("e[1].tga");
}

// The files end in the opposite order: what the host hears is still the one-at-a-time run's.
void tst_ConversionRun::severalAtOnceReportAsOneAtATime()
{
    QFETCH(QByteArray, failOn);
    const QStringList names{QStringLiteral("a.tga"), QStringLiteral("b.tga"),    QStringLiteral("c.tga"),
                            QStringLiteral("d.tga"), QStringLiteral("e[1].tga"), QStringLiteral("f.tga")};
    makeFiles(names);
    m_environment->set("FAKECONVERT_SLEEP_ON", "a.tga=500,b.tga=400,c.tga=300,d.tga=200,in.tga=100");
    m_environment->set("FAKECONVERT_FAIL_ON", failOn);
    QList<QStringList> heard;
    QList<QStringList> messages;
    for (int atOnce : {1, 4}) {
        for (const QString &name : QDir(out()).entryList(QDir::Files))
            QVERIFY(QFile::remove(out(name)));
        m_host.clear();
        m_window = RecordingView();
        RunInputs run = inputs(rows(names));
        run.convertersAtOnce = atOnce;
        const auto conversion = startRun(run);
        int most = 0;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout,
                         [&] { most = std::max(most, conversion->convertersRunning()); });
        poll.start(5);
        QTRY_VERIFY_WITH_TIMEOUT(ended(*conversion), 20000);
        QVERIFY2(atOnce == 1 ? most == 1 : most > 1, qPrintable(QString::number(most)));
        heard += comparableCalls(m_host.calls());
        messages += m_window.messages;
        QCOMPARE(QFile::exists(out(QStringLiteral("c.PNG"))), failOn != "c.tga");
    }
    QCOMPARE(heard.at(1), heard.at(0));
    QCOMPARE(messages.at(1), messages.at(0));
    verifyNothingLeft();
}

void tst_ConversionRun::clashIsFoundBeforeAnythingStarts()
{
    const QStringList names{QStringLiteral("a.tga"), QStringLiteral("b.tga"), QStringLiteral("c.PNG")};
    makeFiles(names);
    RunInputs run = inputs(rows(names));
    run.settings.destinationFolder = run.settings.sourceFolder;
    run.convertersAtOnce = 4;
    QCOMPARE(runToEnd(run, m_host, m_window), RunOutcome::Stopped);
    QCOMPARE(m_host.callNames(), QStringList({Open, Close}));
    QCOMPARE(m_window.messages,
             QStringList({QStringLiteral("New and old filenames are the same"),
                          QStringLiteral("An error occured an not all images may have been converted")}));
    QCOMPARE(launches().size(), 0);
}

void tst_ConversionRun::threadLimitOfEachConverter()
{
    makeFiles({QStringLiteral("a.tga")});
    const auto written = [&](int atOnce) {
        RunInputs run = inputs(rows({QStringLiteral("a.tga")}));
        run.convertersAtOnce = atOnce;
        QFile::remove(out(QStringLiteral("a.PNG")));
        runToEnd(run, m_host, m_window);
        QFile output(out(QStringLiteral("a.PNG")));
        return output.open(QIODevice::ReadOnly) ? output.readAll() : QByteArray();
    };
    QVERIFY(!written(1).contains("MAGICK_THREAD_LIMIT"));
    QVERIFY(written(4).contains("MAGICK_THREAD_LIMIT=1\n"));
    m_environment->set("MAGICK_THREAD_LIMIT", "3"); // the user's own stays
    QVERIFY(written(4).contains("MAGICK_THREAD_LIMIT=3\n"));
}

void tst_ConversionRun::stopMidRun_data()
{
    QTest::addColumn<int>("atOnce");
    QTest::addColumn<bool>("ignoresTerm");
    QTest::newRow("one at a time") << 1 << false;
    QTest::newRow("four at once") << 4 << false;
    QTest::newRow("four at once, deaf to SIGTERM") << 4 << true;
}

// The first file converts, the others hang after writing their outputs: Stop ends them, and
// nothing of theirs stays.
void tst_ConversionRun::stopMidRun()
{
    QFETCH(int, atOnce);
    QFETCH(bool, ignoresTerm);
    const QStringList names{QStringLiteral("a.tga"), QStringLiteral("slow b.tga"),
                            QStringLiteral("slow c.tga"), QStringLiteral("slow d.tga"),
                            QStringLiteral("slow e.tga")};
    makeFiles(names);
    m_environment->set("FAKECONVERT_HANG", "slow");
    if (ignoresTerm)
        m_environment->set("FAKECONVERT_IGNORE_TERM", "1");
    RunInputs run = inputs(rows(names));
    run.convertersAtOnce = atOnce;
    const int fds = int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
    const auto conversion = startRun(run, {WaitTimeoutMs, 200});
    const int hanging = atOnce == 1 ? 1 : 4; // at four, e takes the place a leaves
    QTRY_VERIFY(m_host.callsNamed(Status).size() == 1 && conversion->convertersRunning() == hanging);
    conversion->stop();
    QTRY_VERIFY_WITH_TIMEOUT(ended(*conversion), 10000);

    QCOMPARE(conversion->outcome(), RunOutcome::StoppedByUser);
    QCOMPARE(m_window.messages, QStringList());
    QCOMPARE(m_window.rereads, 1);
    const QVariantList printed = m_host.firstArguments(Print);
    QCOMPARE(printed.last().toString(),
             QStringLiteral("Stopped: 1 of the 5 selected files was converted; the rest were not."));
    QCOMPARE(m_host.callNames().last(), Close);
    QStringList stoppedLines;
    for (const QVariant &line : printed)
        if (line.toString().endsWith(QStringLiteral("was not converted: the run was stopped")))
            stoppedLines += line.toString();
    QCOMPARE(stoppedLines.size(), hanging);
    QCOMPARE(QDir(out()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("a.PNG")});
    const RunRecord &record = conversion->record();
    QVERIFY(record.stopped);
    QCOMPARE(record.count(FileRecord::End::Converted), 1);
    QCOMPARE(record.count(FileRecord::End::Stopped), hanging);
    QCOMPARE(record.count(FileRecord::End::NotStarted), 4 - hanging);
    verifyNothingLeft();
    // Everything the run opened is closed again; the launcher keeps a few spare files at most.
    QVERIFY(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size() <= fds + 4);
}

// With a cap of two, converters still running after the wait keep their places: no third
// starts until one of them has ended.
void tst_ConversionRun::lateConvertersCountAgainstTheCap()
{
    const QStringList names{QStringLiteral("a.tga"), QStringLiteral("b.tga"), QStringLiteral("c.tga"),
                            QStringLiteral("d.tga")};
    makeFiles(names);
    ConverterGate gate(*m_environment, m_dir->filePath(QStringLiteral("gate")));
    RunInputs run = inputs(rows(names));
    run.convertersAtOnce = 2;
    run.lateConvertersCount = true;
    run.atOnceNote = QStringLiteral("2 of the 15 cores run a converter");
    const auto conversion = startRun(run, {100, 2000});
    const auto stillRunning = [this] {
        const QVariantList printed = m_host.firstArguments(Print);
        return std::count_if(printed.cbegin(), printed.cend(), [](const QVariant &line) {
            return line.toString().contains(u"is still running after");
        });
    };
    QTRY_COMPARE(stillRunning(), 2);
    QCOMPARE(conversion->convertersRunning(), 2);
    QCOMPARE(m_host.firstArguments(Print).first().toString(), run.atOnceNote);
    QVERIFY(gate.open());
    QTRY_VERIFY(ended(*conversion) && conversion->convertersRunning() == 0);
    for (const QString &name : names)
        QVERIFY(QFile::exists(out(name.chopped(4) + QStringLiteral(".PNG"))));
}

void tst_ConversionRun::lateEndsAreReported_data()
{
    QTest::addColumn<bool>("fails");
    QTest::newRow("converted after the wait") << false;
    QTest::newRow("failed after the wait") << true;
}

void tst_ConversionRun::lateEndsAreReported()
{
    QFETCH(bool, fails);
    makeFiles({QStringLiteral("a.tga")});
    ConverterGate gate(*m_environment, m_dir->filePath(QStringLiteral("gate")));
    if (fails)
        m_environment->set("FAKECONVERT_FAIL_ON", "a.tga");
    const auto conversion = startRun(inputs(rows({QStringLiteral("a.tga")})), {300, 2000});
    QSignalSpy late(conversion.get(), &ConversionRun::lateFileEnded);
    QTRY_VERIFY(ended(*conversion));
    QCOMPARE(m_window.messages,
             QStringList{QStringLiteral("The selected file is still being converted. The Error "
                                        "Console will say how they end.")});
    QCOMPARE(m_host.firstArguments(Print).last().toString(),
             QStringLiteral("a.tga: convert is still running after 300 ms; the run goes on without it"));
    QCOMPARE(conversion->record().files.at(0).end, FileRecord::End::StillRunning);
    QVERIFY(!QFile::exists(out(QStringLiteral("a.PNG"))));

    QVERIFY(gate.open());
    QVERIFY(late.wait(10000));
    const FileRecord &a = conversion->record().files.at(0);
    const QVariantList printed = m_host.firstArguments(Print);
    if (fails) {
        QCOMPARE(a.end, FileRecord::End::Failed);
        QCOMPARE(a.reason, QStringLiteral("convert exited with status 1"));
        QCOMPARE(printed.mid(printed.size() - 2),
                 QVariantList({notConvertedLine(a.fileName, a.reason),
                               QStringLiteral("convert: unable to open image `%1'").arg(a.sourcePath)}));
        QVERIFY(!QFile::exists(out(QStringLiteral("a.PNG"))));
    } else {
        QCOMPARE(a.end, FileRecord::End::Converted);
        QCOMPARE(
            printed.last().toString(),
            QStringLiteral("a.tga was converted after the wait: \"%1\"").arg(out(QStringLiteral("a.PNG"))));
        QVERIFY(QFile::exists(out(QStringLiteral("a.PNG"))));
    }
    verifyNothingLeft();
}

void tst_ConversionRun::nothingIsLeftOfAFailedOutput_data()
{
    QTest::addColumn<QByteArray>("variable");
    QTest::addColumn<QByteArray>("value");
    QTest::newRow("killed by a signal after writing") << QByteArray("FAKECONVERT_SIGNAL") << QByteArray("9");
    QTest::newRow("refused after writing") << QByteArray("FAKECONVERT_EXIT") << QByteArray("1");
    QTest::newRow("wrote nothing") << QByteArray("FAKECONVERT_WRITE") << QByteArray("0");
}

// An older file of the output's name stays as it was, and no part of the new one is left.
void tst_ConversionRun::nothingIsLeftOfAFailedOutput()
{
    QFETCH(QByteArray, variable);
    QFETCH(QByteArray, value);
    makeFiles({QStringLiteral("a.tga")});
    QFile older(out(QStringLiteral("a.PNG")));
    QVERIFY(older.open(QIODevice::WriteOnly) && older.write("older") > 0);
    older.close();
    m_environment->set(variable.constData(), value);
    QCOMPARE(runToEnd(inputs(rows({QStringLiteral("a.tga")})), m_host, m_window),
             RunOutcome::FinishedWithFailures);
    QVERIFY(older.open(QIODevice::ReadOnly));
    QCOMPARE(older.readAll(), QByteArray("older"));
    QCOMPARE(QDir(out()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("a.PNG")});
    verifyNothingLeft();
}

void tst_ConversionRun::existingFilesAreReplacedOnlyWhenAsked_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("Replace") << int(ExistingFiles::Replace);
    QTest::newRow("Skip") << int(ExistingFiles::Skip);
    QTest::newRow("Cancel") << int(ExistingFiles::Cancel);
}

// a's output name is a link to a file elsewhere, b's an older file, c's is free.
void tst_ConversionRun::existingFilesAreReplacedOnlyWhenAsked()
{
    QFETCH(int, answer);
    const QStringList names{QStringLiteral("a.tga"), QStringLiteral("b.tga"), QStringLiteral("c.tga")};
    makeFiles(names);
    const QString elsewhere = m_dir->filePath(QStringLiteral("elsewhere.PNG"));
    QFile target(elsewhere);
    QVERIFY(target.open(QIODevice::WriteOnly) && target.write("elsewhere") > 0);
    target.close();
    QVERIFY(QFile::link(elsewhere, out(QStringLiteral("a.PNG"))));
    QFile older(out(QStringLiteral("b.PNG")));
    QVERIFY(older.open(QIODevice::WriteOnly) && older.write("older") > 0);
    older.close();
    m_window.answer = ExistingFiles(answer);

    const RunOutcome outcome = runToEnd(inputs(rows(names)), m_host, m_window);
    const QStringList existing{out(QStringLiteral("a.PNG")), out(QStringLiteral("b.PNG"))};
    QCOMPARE(m_window.asked, QList<QStringList>{existing});
    QVERIFY(target.open(QIODevice::ReadOnly));
    QCOMPARE(target.readAll(), QByteArray("elsewhere")); // never written through the link
    QFile b(out(QStringLiteral("b.PNG")));
    QVERIFY(b.open(QIODevice::ReadOnly));
    const QByteArray bHolds = b.readAll();
    switch (ExistingFiles(answer)) {
    case ExistingFiles::Replace:
        QCOMPARE(outcome, RunOutcome::Finished);
        QVERIFY(!QFileInfo(out(QStringLiteral("a.PNG"))).isSymLink());
        QVERIFY(bHolds.startsWith("converted"));
        QCOMPARE(launches().size(), 3);
        break;
    case ExistingFiles::Skip:
        QCOMPARE(outcome, RunOutcome::Finished);
        QVERIFY(QFileInfo(out(QStringLiteral("a.PNG"))).isSymLink());
        QCOMPARE(bHolds, QByteArray("older"));
        QCOMPARE(launches().size(), 1);
        QCOMPARE(
            m_host.firstArguments(Print).mid(0, 2),
            QVariantList({QStringLiteral("a.tga was not converted: \"%1\" exists, and you chose to keep it")
                              .arg(out(QStringLiteral("a.PNG"))),
                          QStringLiteral("b.tga was not converted: \"%1\" exists, and you chose to keep it")
                              .arg(out(QStringLiteral("b.PNG")))}));
        QCOMPARE(m_host.callsNamed(Status).size(), 3);
        QCOMPARE(m_window.messages, QStringList());
        break;
    case ExistingFiles::Cancel:
        QCOMPARE(outcome, RunOutcome::Refused);
        QCOMPARE(m_host.calls().size(), 0);
        QCOMPARE(launches().size(), 0);
        QCOMPARE(bHolds, QByteArray("older"));
        break;
    }
    QVERIFY(QFile::exists(out(QStringLiteral("c.PNG"))) == (ExistingFiles(answer) != ExistingFiles::Cancel));
    verifyNothingLeft();
}

void tst_ConversionRun::framesReplaceNothingUnasked_data()
{
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<QStringList>("existing"); // in the destination folder before the run
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("why");       // anim.gif was not converted; empty: it was
    QTest::addColumn<QByteArray>("frame1"); // what anim-1.PNG holds after the run
    const int replace = int(ExistingFiles::Replace), skip = int(ExistingFiles::Skip);
    QTest::newRow("a later frame, kept")
        << QStringList{QStringLiteral("anim.gif")} << QStringList{QStringLiteral("anim-1.PNG")} << skip
        << QStringLiteral("which you chose to keep") << QByteArray("kept");
    QTest::newRow("a later frame, replaced")
        << QStringList{QStringLiteral("anim.gif")} << QStringList{QStringLiteral("anim-1.PNG")} << replace
        << QString() << QByteArray("converted");
    QTest::newRow("another output of the run")
        << QStringList{QStringLiteral("anim.gif"), QStringLiteral("anim-1.tga")} << QStringList() << replace
        << QStringLiteral("another output of this run") << QByteArray("converted");
    QTest::newRow("frames of an earlier run, Replace chosen")
        << QStringList{QStringLiteral("anim.gif")}
        << QStringList{QStringLiteral("anim-1.PNG"), QStringLiteral("anim-0.PNG"),
                       QStringLiteral("anim-7.PNG"), QStringLiteral("anim-07.PNG")}
        << replace << QString() << QByteArray("converted");
}

// anim.gif gives two numbered frames, anim-0.PNG and anim-1.PNG. The question lists every
// frame of it that exists, and only those.
void tst_ConversionRun::framesReplaceNothingUnasked()
{
    QFETCH(QStringList, selected);
    QFETCH(QStringList, existing);
    QFETCH(int, answer);
    QFETCH(QString, why);
    QFETCH(QByteArray, frame1);
    makeFiles(selected);
    for (const QString &name : existing) {
        QFile file(out(name));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("kept") > 0);
    }
    m_environment->set("FAKECONVERT_FRAMES_ON", "anim.gif=2");
    m_window.answer = ExistingFiles(answer);
    runToEnd(inputs(rows(selected)), m_host, m_window);
    QStringList listed;
    for (const QString &name : existing)
        if (name != QStringLiteral("anim-07.PNG"))
            listed += out(name);
    std::sort(listed.begin(), listed.end());
    QCOMPARE(m_window.asked, listed.isEmpty() ? QList<QStringList>() : QList<QStringList>{listed});
    const QString refused = QStringLiteral("anim.gif was not converted: its frame would replace \"%1\", %2")
                                .arg(out(QStringLiteral("anim-1.PNG")), why);
    QCOMPARE(m_host.firstArguments(Print).contains(refused), !why.isEmpty());
    QFile frame(out(QStringLiteral("anim-1.PNG")));
    QVERIFY(frame.open(QIODevice::ReadOnly));
    QVERIFY2(frame.readAll().startsWith(frame1), qPrintable(frame.fileName()));
    QCOMPARE(QFile::exists(out(QStringLiteral("anim-0.PNG"))), why.isEmpty());
    verifyNothingLeft();
}

// Only frames of single.tga's output exist: single.tga, whose header says it holds one image,
// writes none of them, so nothing is asked; it is converted, the frame is left as it was,
// and no reason names a file that is not there.
void tst_ConversionRun::skipKeepsOnlyWhatExists()
{
    makeFiles({QStringLiteral("single.tga")});
    QFile frame(out(QStringLiteral("single-0.PNG")));
    QVERIFY(frame.open(QIODevice::WriteOnly) && frame.write("kept") > 0);
    frame.close();
    m_window.answer = ExistingFiles::Skip;
    QCOMPARE(runToEnd(inputs(rows({QStringLiteral("single.tga")})), m_host, m_window), RunOutcome::Finished);
    QCOMPARE(m_window.asked, QList<QStringList>());
    QVERIFY(QFile::exists(out(QStringLiteral("single.PNG"))));
    QVERIFY(frame.open(QIODevice::ReadOnly));
    QCOMPARE(frame.readAll(), QByteArray("kept"));
    QCOMPARE(m_host.firstArguments(Print).size(), 1);
}

// Those of an ended process of this machine go; a living process's, and another machine's,
// stay: two programs may write into one folder.
void tst_ConversionRun::staleTemporariesAreRemoved()
{
    const pid_t ended = ::fork();
    if (ended == 0)
        ::_exit(0);
    QVERIFY(ended > 0 && ::waitpid(ended, nullptr, 0) == ended);
    const QString ours = temporaryNamePrefix();
    const QString machine = ours.section(QLatin1Char('-'), 1, 1);
    const QString hex = QStringLiteral("0123456789abcdef");
    const QString dead = QStringLiteral(".pictomill-%1-%2-%3").arg(machine).arg(ended).arg(hex);
    const QStringList kept{ours + hex + QStringLiteral(".PNG"),
                           QStringLiteral(".pictomill-%1-%2-%3.PNG").arg(machine).arg(::getppid()).arg(hex),
                           QStringLiteral(".pictomill-elsewhere-%1-%2.PNG").arg(ended).arg(hex)};
    for (const QString &name :
         kept + QStringList{dead + QStringLiteral(".PNG"), dead + QStringLiteral("-3.GIF")}) {
        QFile file(out(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    makeFiles({QStringLiteral("a.tga")});
    QCOMPARE(runToEnd(inputs(rows({QStringLiteral("a.tga")})), m_host, m_window), RunOutcome::Finished);
    QStringList left = QDir(out()).entryList({QStringLiteral(".pictomill-*")}, QDir::Files | QDir::Hidden);
    QStringList expected = kept;
    std::sort(expected.begin(), expected.end());
    QCOMPARE(left, expected);
    QCOMPARE(
        m_host.firstArguments(Print).first().toString(),
        QStringLiteral("Removed 2 temporary files of ended runs from \"%1\"").arg(QDir::cleanPath(out())));
    for (const QString &name : kept)
        QFile::remove(out(name));
}

void tst_ConversionRun::fileThatAppearsMeanwhileIsKept_data()
{
    QTest::addColumn<int>("atOnce");
    QTest::addColumn<QString>("made"); // made while the converters are held
    QTest::addColumn<QString>("why");
    const QString appeared = QStringLiteral("\"%1\" appeared while the run lasted, and was kept");
    const QString frame =
        QStringLiteral("its frame would replace \"%1\", which appeared while the run lasted");
    QTest::newRow("one at a time") << 1 << QStringLiteral("a.PNG") << appeared;
    QTest::newRow("several at once") << 2 << QStringLiteral("a.PNG") << appeared;
    QTest::newRow("an unlisted frame, Replace chosen") << 1 << QStringLiteral("anim-1.PNG") << frame;
}

// b.PNG exists and Replace is chosen for it; a name made while the converters are held at a
// gate was never listed, and keeps its file.
void tst_ConversionRun::fileThatAppearsMeanwhileIsKept()
{
    QFETCH(int, atOnce);
    QFETCH(QString, made);
    QFETCH(QString, why);
    const QStringList names{QStringLiteral("a.tga"), QStringLiteral("anim.gif"), QStringLiteral("b.tga")};
    makeFiles(names);
    QFile older(out(QStringLiteral("b.PNG")));
    QVERIFY(older.open(QIODevice::WriteOnly) && older.write("older") > 0);
    older.close();
    m_environment->set("FAKECONVERT_FRAMES_ON", "anim.gif=2");
    ConverterGate gate(*m_environment, m_dir->filePath(QStringLiteral("gate")));
    RunInputs run = inputs(rows(names));
    run.convertersAtOnce = atOnce;
    const auto conversion = startRun(run);
    QTRY_COMPARE(launches().size(), atOnce);
    QFile late(out(made));
    QVERIFY(late.open(QIODevice::WriteOnly) && late.write("late") > 0);
    late.close();
    QVERIFY(gate.open());
    QTRY_VERIFY(ended(*conversion));
    QCOMPARE(m_window.asked, QList<QStringList>{{out(QStringLiteral("b.PNG"))}});
    QVERIFY(late.open(QIODevice::ReadOnly));
    QCOMPARE(late.readAll(), QByteArray("late"));
    const QString file = made.startsWith(u'a') && made != QStringLiteral("a.PNG") ? QStringLiteral("anim.gif")
                                                                                  : QStringLiteral("a.tga");
    QVERIFY2(m_host.firstArguments(Print).contains(
                 QStringLiteral("%1 was not converted: %2").arg(file, why.arg(out(made)))),
             qPrintable(m_host.firstArguments(Print).last().toString()));
    QCOMPARE(conversion->outcome(), RunOutcome::FinishedWithFailures);
    QVERIFY(older.open(QIODevice::ReadOnly));
    QVERIFY(older.readAll().startsWith("converted"));
    verifyNothingLeft();
}

// Replace chosen, but a folder holds the second frame's name: the file fails, and neither
// that frame nor the one after it stays behind under its temporary name.
void tst_ConversionRun::frameThatCannotTakeItsNameLeavesNothing()
{
    makeFiles({QStringLiteral("anim.gif")});
    QFile earlier(out(QStringLiteral("anim-0.PNG")));
    QVERIFY(earlier.open(QIODevice::WriteOnly) && earlier.write("kept") > 0);
    earlier.close();
    QVERIFY(QDir(out()).mkdir(QStringLiteral("anim-1.PNG")));
    m_environment->set("FAKECONVERT_FRAMES_ON", "anim.gif=3");
    QCOMPARE(runToEnd(inputs(rows({QStringLiteral("anim.gif")})), m_host, m_window),
             RunOutcome::FinishedWithFailures);
    QCOMPARE(m_window.asked.size(), 1);
    const QString failure = m_host.firstArguments(Print).value(1).toString();
    QVERIFY2(failure.startsWith(QStringLiteral("anim.gif was not converted: cannot write \"%1\"")
                                    .arg(out(QStringLiteral("anim-1.PNG")))),
             qPrintable(failure));
    QVERIFY2(!failure.contains(QStringLiteral(".pictomill-")), qPrintable(failure));
    QVERIFY(QFileInfo(out(QStringLiteral("anim-1.PNG"))).isDir());
    verifyNothingLeft();
}

void tst_ConversionRun::sourceSwappedAfterListing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("FIFO") << QStringLiteral("a FIFO");
    QTest::newRow("socket") << QStringLiteral("a socket");
    QTest::newRow("link to a folder") << QStringLiteral("a folder");
}

// Listed as a file, then swapped: nothing is launched on it, and the run goes on.
void tst_ConversionRun::sourceSwappedAfterListing()
{
    QFETCH(QString, kind);
    makeFiles({QStringLiteral("b.tga")});
    const QByteArray path = QFile::encodeName(in(QStringLiteral("a.tga")));
    int socket = -1;
    if (kind == QStringLiteral("a FIFO")) {
        QCOMPARE(::mkfifo(path.constData(), 0600), 0);
    } else if (kind == QStringLiteral("a socket")) {
        socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        QVERIFY(size_t(path.size()) < sizeof address.sun_path);
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        QCOMPARE(::bind(socket, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    } else {
        QVERIFY(QFile::link(m_dir->path(), in(QStringLiteral("a.tga"))));
    }
    const RunInputs run = inputs(rows({QStringLiteral("a.tga"), QStringLiteral("b.tga")}));
    QCOMPARE(runToEnd(run, m_host, m_window), RunOutcome::FinishedWithFailures);
    if (socket >= 0)
        ::close(socket);
    const QVariantList printed = m_host.firstArguments(Print);
    QCOMPARE(printed.value(1).toString(),
             QStringLiteral("a.tga was not converted: \"%1\" is no longer a regular file but %2")
                 .arg(in(QStringLiteral("a.tga")), kind));
    QCOMPARE(launches().size(), 1); // b alone
    QCOMPARE(m_host.callsNamed(Status).size(), 2);
}

void tst_ConversionRun::noisyConverterIsCut()
{
    makeFiles({QStringLiteral("a.tga")});
    m_environment->set("FAKECONVERT_STDERR_BYTES", QByteArray::number(10 << 20));
    QCOMPARE(runToEnd(inputs(rows({QStringLiteral("a.tga")})), m_host, m_window), RunOutcome::Finished);
    const QVariantList printed = m_host.firstArguments(Print);
    QCOMPARE(printed.size(), 1 + 20 + 1);
    QCOMPARE(printed.at(1).toString(), QStringLiteral("convert: warning number 0 of many"));
    QCOMPARE(printed.at(20).toString(), QStringLiteral("convert: warning number 19 of many"));
    static const QRegularExpression more(QStringLiteral("^\\(convert wrote (\\d+) more lines\\)$"));
    const QRegularExpressionMatch match = more.match(printed.last().toString());
    QVERIFY2(match.hasMatch(), qPrintable(printed.last().toString()));
    QVERIFY(match.captured(1).toLongLong() > 200000);
}

void tst_ConversionRun::recordTellsWhatHappened()
{
    const QStringList names{QStringLiteral("a.tga"), QStringLiteral("b.tga"), QStringLiteral("c[1].tga")};
    makeFiles(names);
    m_environment->set("FAKECONVERT_FAIL_ON", "b.tga");
    const RunInputs run = inputs(rows(names, {0, 1, 2}));
    const auto conversion = startRun(run);
    QSignalSpy finished(conversion.get(), &ConversionRun::finished);
    QVERIFY(finished.wait(10000));
    const auto record = finished.first().first().value<RunRecord>();
    const CommandComposer composer(run.settings);
    QCOMPARE(record.files.size(), 3);
    QCOMPARE(record.convertersAtOnce, 1);
    QCOMPARE(record.settings.format, QStringLiteral("PNG"));
    QVERIFY(!record.stopped);
    const FileRecord &a = record.files.at(0);
    QCOMPARE(a.end, FileRecord::End::Converted);
    QCOMPARE(a.composedArguments, composer.compose(names.at(0)).arguments);
    QCOMPARE(a.launchedArguments, launches().at(0));
    QCOMPARE(a.outputs, QStringList{out(QStringLiteral("a.PNG"))});
    QVERIFY(!a.usedStandIns && a.elapsedMs >= 0);
    const FileRecord &b = record.files.at(1);
    QCOMPARE(b.end, FileRecord::End::Failed);
    QCOMPARE(b.exitStatus, 1);
    QCOMPARE(b.reason, QStringLiteral("convert exited with status 1"));
    QCOMPARE(b.errorLines,
             QStringList{QStringLiteral("convert: unable to open image `%1'").arg(b.sourcePath)});
    QVERIFY(record.files.at(2).usedStandIns);
    QCOMPARE(record.files.at(2).end, FileRecord::End::Converted);
}

namespace {

// What a record says of each file, but for the vector launched (a group's or the file's own).
QStringList recordedEnds(const RunRecord &record)
{
    QStringList ends;
    for (const FileRecord &file : record.files)
        ends += QStringLiteral("%1 %2 %3 %4 [%5] [%6] %7")
                    .arg(file.fileName)
                    .arg(int(file.end))
                    .arg(file.warnings)
                    .arg(file.reason, file.errorLines.join(u'|'), file.outputs.join(u'|'))
                    .arg(file.composedArguments.join(u' '));
    return ends;
}

const QStringList FourFiles{QStringLiteral("a.tga"), QStringLiteral("b.tga"), QStringLiteral("c.tga"),
                            QStringLiteral("d.tga")};

// The lines that are no command line.
QStringList linesButCommands(const RecordingHost &host)
{
    QStringList lines;
    for (const QVariant &line : host.firstArguments(QStringLiteral("crv_printerror")))
        if (!line.toString().startsWith(QStringLiteral("convert ")))
            lines += line.toString();
    return lines;
}

} // namespace

namespace {

constexpr char KeepC[] = "keep c"; // not a variable: c's output exists, and is kept

} // namespace

void tst_ConversionRun::groupedFilesReportAsAlone_data()
{
    QTest::addColumn<QByteArray>("variable");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("converters"); // launched by the grouped run, for 6 files in groups of 3
    QTest::addColumn<bool>("grouped");   // whether the groups counted
    QTest::newRow("all converted") << QByteArray() << QByteArray() << 2 << true;
    QTest::newRow("a file fails mid-group")
        << QByteArray("FAKECONVERT_FAIL_ON") << QByteArray("b.tga") << 5 << false;
    QTest::newRow("a warning") << QByteArray("FAKECONVERT_WARN_OUTPUT") << QByteArray("1") << 8 << false;
    QTest::newRow("the deprecation warning of IM7")
        << QByteArray("FAKECONVERT_STDERR")
        << QByteArray("WARNING: The convert command is deprecated in IMv7, use \"magick\" instead of "
                      "\"convert\" or \"magick convert\"\n")
        << 2 << true;
    QTest::newRow("frames") << QByteArray("FAKECONVERT_FRAMES_ON") << QByteArray("b.tga=2,f[1].tga=3") << 2
                            << true;
    QTest::newRow("no output") << QByteArray("FAKECONVERT_WRITE") << QByteArray("0") << 8 << false;
    // Made ready ahead of their turns, the files of a group whose output is kept keep their
    // places: one group of two, then one of three.
    QTest::newRow("c's output kept") << QByteArray(KeepC) << QByteArray() << 2 << true;
}

// Six small files on two converters go in two groups: whatever happens to them, the host, the
// view and the record hear of each file what a run one at a time tells, and every output holds
// its own file's conversion.
void tst_ConversionRun::groupedFilesReportAsAlone()
{
    QFETCH(QByteArray, variable);
    QFETCH(QByteArray, value);
    QFETCH(int, converters);
    QFETCH(bool, grouped);
    const QStringList names{QStringLiteral("a.tga"), QStringLiteral("b.tga"), QStringLiteral("c.tga"),
                            QStringLiteral("d.tga"), QStringLiteral("e.tga"), QStringLiteral("f[1].tga")};
    makeFiles(names);
    const bool keepC = variable == KeepC;
    if (!variable.isEmpty() && !keepC)
        m_environment->set(variable, value);
    QList<QStringList> heard, messages, ends, outputs;
    for (const bool grouping : {false, true}) {
        for (const QString &name : QDir(out()).entryList(QDir::Files))
            QVERIFY(QFile::remove(out(name)));
        QFile::remove(m_log);
        m_host.clear();
        m_window = RecordingView();
        if (keepC) {
            QFile kept(out(QStringLiteral("c.PNG")));
            QVERIFY(kept.open(QIODevice::WriteOnly) && kept.write("kept\n") == 5);
            m_window.answer = ExistingFiles::Skip;
        }
        RunInputs run = inputs(rows(names));
        run.convertersAtOnce = grouping ? 2 : 1;
        run.groupSmallFiles = grouping;
        const auto conversion = startRun(run);
        QTRY_VERIFY_WITH_TIMEOUT(ended(*conversion), 20000);
        heard += comparableCalls(m_host.calls());
        messages += m_window.messages;
        ends += recordedEnds(conversion->record());
        QStringList written;
        for (const QString &name : QDir(out()).entryList(QDir::Files | QDir::Hidden)) {
            QFile file(out(name));
            QVERIFY(file.open(QIODevice::ReadOnly));
            written += name + QLatin1Char(' ') + QString::fromLocal8Bit(file.readLine()).trimmed();
        }
        outputs += written;
        if (grouping) {
            QCOMPARE(launches().size(), converters);
            const FileRecord &a = conversion->record().files.at(0);
            QCOMPARE(launchedInAGroup(a), grouped);
            // The group's converter had it, and so had its own when it was converted alone again.
            const QList<QStringList> launched = launches(); // the two groups in either order
            QVERIFY(std::any_of(launched.cbegin(), launched.cend(), [&a](const QStringList &launch) {
                return launch.contains(QStringLiteral("-respect-parentheses"))
                       && launch.contains(a.sourcePath);
            }));
            QCOMPARE(a.launchedArguments.contains(a.sourcePath), !grouped);
        }
        verifyNothingLeft();
    }
    QCOMPARE(heard.at(1), heard.at(0));
    QCOMPARE(messages.at(1), messages.at(0));
    QCOMPARE(ends.at(1), ends.at(0));
    QCOMPARE(outputs.at(1), outputs.at(0));
}

// Stop ends a group as any converter: each of its files was stopped.
void tst_ConversionRun::stopDuringGroupedWork()
{
    const QStringList &names = FourFiles;
    makeFiles(names);
    ConverterGate gate(*m_environment, m_dir->filePath(QStringLiteral("gate")));
    RunInputs run = inputs(rows(names));
    run.convertersAtOnce = 2;
    run.groupSmallFiles = true;
    const auto conversion = startRun(run, {WaitTimeoutMs, 200});
    QTRY_VERIFY(conversion->convertersRunning() == 2 && launches().size() == 2);
    conversion->stop();
    QTRY_VERIFY_WITH_TIMEOUT(ended(*conversion), 10000);

    QCOMPARE(conversion->outcome(), RunOutcome::StoppedByUser);
    QStringList expected;
    for (const QString &name : names)
        expected += notConvertedLine(name, QStringLiteral("the run was stopped"));
    expected += QStringLiteral("Stopped: 0 of the 4 selected files were converted; the rest were not.");
    const QStringList printed = linesButCommands(m_host);
    QCOMPARE(printed, expected);
    QCOMPARE(conversion->record().count(FileRecord::End::Stopped), 4);
    QVERIFY(launchedInAGroup(conversion->record().files.at(3)));
    QCOMPARE(QDir(out()).entryList(QDir::Files | QDir::Hidden), QStringList());
    verifyNothingLeft();
}

// A group that failed leaves its files to go alone; the first cannot be started, so the run
// takes the error path with the other still waiting. Stop afterwards starts and ends nothing.
void tst_ConversionRun::stopAfterTheErrorPathStartsNothing()
{
    const QStringList &names = FourFiles;
    makeFiles(names);
    ConverterGate gate(*m_environment, m_dir->filePath(QStringLiteral("gate")));
    m_environment->set("FAKECONVERT_FAIL_ON", "d.tga");
    RunInputs run = inputs(rows(names));
    run.convertersAtOnce = 2;
    run.groupSmallFiles = true;
    const auto conversion = startRun(run);
    QTRY_VERIFY(conversion->convertersRunning() == 2 && launches().size() == 2);
    const QString empty = m_dir->filePath(QStringLiteral("nobin"));
    QVERIFY(QDir().mkpath(empty));
    m_environment->putFirstOnPath(empty, false); // no converter starts from now on
    QVERIFY(gate.open());
    QTRY_VERIFY_WITH_TIMEOUT(ended(*conversion), 10000);
    QCOMPARE(conversion->outcome(), RunOutcome::Stopped);
    QCOMPARE(conversion->record().files.at(2).end, FileRecord::End::Failed); // could not start
    QCOMPARE(conversion->record().files.at(3).end, FileRecord::End::NotStarted);

    const QList<HostCall> calls = m_host.calls();
    const QStringList ends = recordedEnds(conversion->record());
    conversion->stop();
    QCOMPARE(m_host.calls().size(), calls.size());
    QCOMPARE(recordedEnds(conversion->record()), ends);
    QCOMPARE(conversion->convertersRunning(), 0);
    verifyNothingLeft();
}

void tst_ConversionRun::groupPastTheWait_data()
{
    QTest::addColumn<QByteArray>("failOn");
    QTest::addColumn<QByteArray>("hangOn");
    QTest::newRow("ends well after the wait") << QByteArray() << QByteArray();
    QTest::newRow("fails after the wait") << QByteArray("b.tga") << QByteArray();
    QTest::newRow("hangs until stopped") << QByteArray() << QByteArray("b.tga");
}

// Two groups held past a short wait: each file's still-running line, in file order; how each
// file ended follows when its group does.
void tst_ConversionRun::groupPastTheWait()
{
    QFETCH(QByteArray, failOn);
    QFETCH(QByteArray, hangOn);
    const QStringList &names = FourFiles;
    makeFiles(names);
    ConverterGate gate(*m_environment, m_dir->filePath(QStringLiteral("gate")));
    m_environment->set("FAKECONVERT_FAIL_ON", failOn);
    m_environment->set("FAKECONVERT_HANG", hangOn);
    RunInputs run = inputs(rows(names));
    run.convertersAtOnce = 2;
    run.groupSmallFiles = true;
    const auto conversion = startRun(run, {300, 200});
    QSignalSpy late(conversion.get(), &ConversionRun::lateFileEnded);
    QTRY_VERIFY(ended(*conversion));
    QCOMPARE(m_window.messages, QStringList{QStringLiteral("4 of the 4 selected files are still being "
                                                           "converted. The Error Console will say how "
                                                           "they end.")});
    QStringList stillRunning;
    for (const QString &name : names)
        stillRunning +=
            name + QStringLiteral(": convert is still running after 300 ms; the run goes on without it");
    const QStringList printed = linesButCommands(m_host);
    QCOMPARE(printed, stillRunning);
    QCOMPARE(conversion->record().count(FileRecord::End::StillRunning), 4);

    QVERIFY(gate.open());
    if (!hangOn.isEmpty()) {
        QTRY_COMPARE(late.size(), 2); // c and d
        conversion->stop();
    }
    QTRY_COMPARE_WITH_TIMEOUT(late.size(), 4, 10000);
    QTRY_COMPARE(conversion->convertersRunning(), 0);
    const RunRecord &record = conversion->record();
    const QString groupFailure = QStringLiteral("convert, converting it with 1 other file after the wait, "
                                                "exited with status 1");
    for (int i = 0; i < 4; ++i) {
        const FileRecord &file = record.files.at(i);
        const bool first = i < 2;
        if (first && !failOn.isEmpty()) {
            QCOMPARE(file.end, FileRecord::End::Failed);
            QCOMPARE(file.reason, groupFailure);
        } else if (first && !hangOn.isEmpty()) {
            QCOMPARE(file.end, FileRecord::End::Stopped);
        } else {
            QCOMPARE(file.end, FileRecord::End::Converted);
        }
        QCOMPARE(QFile::exists(out(file.fileName.chopped(4) + QStringLiteral(".PNG"))),
                 file.end == FileRecord::End::Converted);
    }
    const QVariantList lines = m_host.firstArguments(Print);
    if (!failOn.isEmpty())
        QVERIFY(lines.contains(notConvertedLine(QStringLiteral("b.tga"), groupFailure)));
    else if (hangOn.isEmpty())
        QVERIFY(lines.contains(
            QStringLiteral("a.tga was converted after the wait: \"%1\"").arg(out(QStringLiteral("a.PNG")))));
    verifyNothingLeft();
}

QTEST_GUILESS_MAIN(tst_ConversionRun)
#include "tst_conversionrun.moc"
