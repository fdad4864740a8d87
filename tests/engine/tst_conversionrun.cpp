#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "engine/conversionrun.h"
#include "support/environment.h"
#include "support/recordinghost.h"

namespace {

const QString Open = QStringLiteral("Crv_StatusOpen");
const QString Print = QStringLiteral("crv_printerror");
const QString Status = QStringLiteral("Crv_status");
const QString Close = QStringLiteral("crv_StatusClose");

// The window's side of a run, recorded.
class RecordingWindow : public RunView {
public:
    QStringList messages;
    int rereads = 0;
    QList<QStringList> asked; // the existing files of each question
    ExistingFiles answer = ExistingFiles::Replace;

    void showMessage(const QString &text) override { messages += text; }
    ExistingFiles askAboutExistingFiles(const QStringList &existing) override
    {
        asked += existing;
        return answer;
    }
    void rereadFileList() override { ++rereads; }
};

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
    void failedHostCallTakesTheErrorPath_data();
    void failedHostCallTakesTheErrorPath();
    void failingStatusOpenIsNotTrapped();
    void failuresAreReported_data();
    void failuresAreReported();
    void warningsOfAGoodConversionAreLogged();
    void duplicateOutputsAreRefused();
    void eventLoopRunsDuringARun();
    void leftRunningIsReportedAndFinishedLater();

private:
    void makeFiles(const QStringList &names);
    QList<FileRow> rows(const QStringList &names, const QList<int> &selected = {}) const;
    RunInputs inputs(const QList<FileRow> &files, const QString &format = QStringLiteral("PNG")) const;
    QString in(const QString &name = {}) const { return m_dir->filePath(QStringLiteral("in/") + name); }
    QString out(const QString &name = {}) const { return m_dir->filePath(QStringLiteral("out/") + name); }
    QList<QStringList> launches() const { return readArgumentLog(m_log); }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ScopedEnvironment> m_environment;
    QString m_log;
    RecordingHost m_host;
    RecordingWindow m_window;
};

void tst_ConversionRun::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("in"))
            && QDir(m_dir->path()).mkpath(QStringLiteral("out")));
    m_log = m_dir->filePath(QStringLiteral("launches"));
    m_environment = std::make_unique<ScopedEnvironment>();
    m_environment->putFirstOnPath(QStringLiteral(FAKECONVERT_DIR));
    m_environment->set("FAKECONVERT_LOG", QFile::encodeName(m_log));
    m_host = RecordingHost();
    m_window = RecordingWindow();
}

void tst_ConversionRun::cleanup()
{
    m_environment.reset();
    QTRY_COMPARE(convertersLeftRunning(), 0);
}

void tst_ConversionRun::makeFiles(const QStringList &names)
{
    for (const QString &name : names) {
        QFile file(in(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("input");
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
    QCOMPARE(runConversion(run, m_host, m_window), RunOutcome::Finished);

    QCOMPARE(m_host.callNames(), QStringList({Open, Print, Status, Print, Status, Close}));
    QCOMPARE(m_host.firstArguments(Open), QVariantList{QStringLiteral("Pictomilling...")});
    const CommandComposer composer(run.settings);
    QCOMPARE(m_host.firstArguments(Print), QVariantList({composer.compose(names.at(0)).commandLine,
                                                         composer.compose(names.at(1)).commandLine}));
    // What was launched is the argument vector of each logged line, but for the output: a
    // temporary name in the destination folder, renamed once the converter has ended well.
    const QList<QStringList> launched = launches();
    QCOMPARE(launched.size(), 2);
    for (int i = 0; i < 2; ++i) {
        const QStringList composed = composer.compose(names.at(i)).arguments;
        QCOMPARE(launched.at(i).mid(0, composed.size() - 1), composed.mid(0, composed.size() - 1));
        QVERIFY2(
            launched.at(i).last().startsWith(QStringLiteral("PNG:") + out(QStringLiteral(".pictomill-"))),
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
    QCOMPARE(runConversion(inputs(rows(names, selected)), m_host, m_window), RunOutcome::Finished);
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
        m_window = RecordingWindow();
        QCOMPARE(runConversion(inputs(files), m_host, m_window), RunOutcome::Refused);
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
    QCOMPARE(runConversion(run, m_host, m_window), RunOutcome::Stopped);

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
    QCOMPARE(runConversion(run, m_host, m_window), RunOutcome::Stopped);
    QCOMPARE(m_host.callNames(), QStringList({Open, Print, Close}));
    QCOMPARE(m_host.firstArguments(Print),
             QVariantList{CommandComposer(run.settings).compose(names.at(0)).commandLine});
    QCOMPARE(m_window.messages,
             QStringList{QStringLiteral("An error occured an not all images may have been converted")});
    QCOMPARE(m_window.rereads, 0);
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
    QCOMPARE(runConversion(inputs(rows(names)), m_host, m_window), RunOutcome::Stopped);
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
                             runConversion(inputs(rows({QStringLiteral("a.tga")})), m_host, m_window));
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

    QCOMPARE(runConversion(run, m_host, m_window), RunOutcome::FinishedWithFailures);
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

void tst_ConversionRun::warningsOfAGoodConversionAreLogged()
{
    makeFiles({QStringLiteral("a.tga")});
    m_environment->set("FAKECONVERT_STDERR", "convert: a warning\n\n  \nconvert: another\n");
    QCOMPARE(runConversion(inputs(rows({QStringLiteral("a.tga")})), m_host, m_window), RunOutcome::Finished);
    const QVariantList printed = m_host.firstArguments(Print);
    QCOMPARE(printed.mid(1),
             QVariantList({QStringLiteral("convert: a warning"), QStringLiteral("convert: another")}));
    QCOMPARE(m_window.messages, QStringList());
}

void tst_ConversionRun::duplicateOutputsAreRefused()
{
    const QStringList names{QStringLiteral("photo.tga"), QStringLiteral("other.tga"),
                            QStringLiteral("photo.bmp")};
    makeFiles(names);
    QCOMPARE(runConversion(inputs(rows(names)), m_host, m_window), RunOutcome::Refused);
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
    QCOMPARE(runConversion(inputs(rows(names, {0, 1})), m_host, m_window), RunOutcome::Finished);
}

void tst_ConversionRun::eventLoopRunsDuringARun()
{
    makeFiles({QStringLiteral("a.tga")});
    m_environment->set("FAKECONVERT_SLEEP_MS", "300");
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ticks += m_host.callsNamed(Status).isEmpty() ? 1 : 0; });
    timer.start(20);
    QCOMPARE(runConversion(inputs(rows({QStringLiteral("a.tga")})), m_host, m_window), RunOutcome::Finished);
    QVERIFY2(ticks >= 3, qPrintable(QString::number(ticks)));
}

void tst_ConversionRun::leftRunningIsReportedAndFinishedLater()
{
    // A name that needs stand-ins: its output gets its real name only once the converter ends.
    const QStringList names{QStringLiteral("slow[1].tga"), QStringLiteral("quick.tga")};
    makeFiles(names);
    m_environment->set("FAKECONVERT_SLEEP_MS", "600");
    m_host.onCall = [](const HostCall &call) {
        if (call.name == Status)
            qputenv("FAKECONVERT_SLEEP_MS", "0");
    };
    QCOMPARE(runConversion(inputs(rows(names)), m_host, m_window, {200, 50}), RunOutcome::Finished);
    const QVariantList printed = m_host.firstArguments(Print);
    QCOMPARE(printed.size(), 4); // line, stand-in note, still running, line
    QVERIFY(printed.at(1).toString().startsWith(QStringLiteral("Stand-in names used")));
    QCOMPARE(printed.at(2).toString(), QStringLiteral("slow[1].tga: convert is still running after 200 ms; "
                                                      "the run goes on without it"));
    QVERIFY(QFile::exists(out(QStringLiteral("quick.PNG"))));
    QVERIFY(!QFile::exists(out(QStringLiteral("slow[1].PNG"))));
    QCOMPARE(launches().at(0).at(1).endsWith(QStringLiteral("/in.tga")), true);

    QTRY_VERIFY(QFile::exists(out(QStringLiteral("slow[1].PNG"))));
    QCOMPARE(QDir(out()).entryList(QDir::Files | QDir::Hidden),
             QStringList({QStringLiteral("quick.PNG"), QStringLiteral("slow[1].PNG")}));
    const QString privateFolder = QFileInfo(launches().at(0).at(1)).path();
    QVERIFY(!QFileInfo::exists(privateFolder));
}

QTEST_GUILESS_MAIN(tst_ConversionRun)
#include "tst_conversionrun.moc"
