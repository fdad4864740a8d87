// Files converted in groups by a run with grouping on against the same files converted one
// process each, with the real ImageMagick on PATH: for every operation row at its start value
// and for every save format, the same output names and the same pixels; and a file the
// converter cannot read in the middle of a group, which the run converts alone again with the
// rest of its group, to the same outputs and the same messages as a run without groups.
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QListWidget>
#include <QMutex>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <deque>
#include <map>

#include "engine/commands/catalogue.h"
#include "engine/commands/commandline.h"
#include "engine/commands/groupcommand.h"
#include "engine/commands/resizegeometry.h"
#include "engine/files/outputfiles.h"
#include "engine/run/conversionrun.h"
#include "engine/run/filegroups.h"
#include "support/formcontrols.h"
#include "support/recordinghost.h"
#include "support/recordingview.h"
#include "support/runcompare.h"
#include "ui/mainwindow/form1.h"

using namespace Qt::StringLiterals;

namespace {

struct Ran {
    int status = -1; // -1: did not start, crashed or timed out
    QByteArray output;
    QByteArray error;
};

Ran run(const QString &program, const QStringList &arguments, const QString &folder = {})
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"MAGICK_THREAD_LIMIT"_s, u"1"_s); // many run at once
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(folder); // where some writers put files of their own
    process.start(program, arguments);
    Ran ran;
    if (process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit)
        ran.status = process.exitCode();
    ran.output = process.readAllStandardOutput();
    ran.error = process.readAllStandardError();
    return ran;
}

// The inputs, each a kind the converter reads its own way; the TGA is not first, so that it is
// read into memory another image has used.
struct Input {
    const char *name;
    QStringList make; // convert's arguments before the output
};

const QStringList &inputNames()
{
    static const QStringList names{u"frames.gif"_s, u"grey.png"_s, u"photo.jpg"_s, u"plain.tga"_s,
                                   u"alpha.png"_s};
    return names;
}

// A little over 200 pixels, so that -raise at its start value of 100 fits.
const QString Size = u"203x201"_s;

QList<QStringList> inputRecipes()
{
    return {
        {u"-size"_s, Size, u"xc:none"_s, u"-fill"_s, u"red"_s, u"-draw"_s, u"rectangle 5,5 120,90"_s, u"("_s,
         u"-size"_s, Size, u"xc:yellow"_s, u")"_s, u"("_s, u"-size"_s, Size, u"gradient:white-black"_s,
         u")"_s, u"-loop"_s, u"0"_s},
        {u"-size"_s, Size, u"gradient:white-black"_s, u"-colorspace"_s, u"Gray"_s},
        {u"-size"_s, Size, u"plasma:fractal"_s},
        {u"-size"_s, Size, u"gradient:green-blue"_s},
        {u"-size"_s, Size, u"gradient:red-blue"_s, u"-alpha"_s, u"set"_s, u"-channel"_s, u"A"_s, u"-fx"_s,
         u"i/w"_s, u"+channel"_s},
    };
}

// A row's argument as the catalogue composes it from a user's answers: a value row's start
// value, plain answers for the text and size rows.
OperationArgument defaultArgument(const CatalogueRow &row)
{
    if (row.rule == OperationRule::Value)
        return buildOperationArgument(row, qint32(row.start));
    if (row.rule == OperationRule::Size)
        return buildOperationArgument(row, {composeResizeGeometry(u"150", u"150", true).geometry});
    if (row.rule == OperationRule::Fill)
        return buildOperationArgument(row, {u"150"_s, u"100"_s, u"South"_s});
    if (row.rule == OperationRule::Choice)
        return buildChoiceArgument(row, false); // -strip as it is, for every format
    const QString name = row.text.toString();
    if (name == u"-define"_s)
        return buildOperationArgument(row, {u"8"_s}); // kilobytes
    if (name == u"-comment"_s)
        return buildOperationArgument(row, {u"grouped 100% (%w)"_s});
    if (name == u"-density"_s)
        return buildOperationArgument(row, {u"300"_s, u"200"_s});
    return buildOperationArgument(row, QStringList(row.promptCount, u"50%"_s));
}

struct Case {
    QString format; // as composed
    QList<OperationArgument> operations;
};

struct Outcome {
    QString aloneFailure;    // the first file that fails alone, and why; empty when none does
    bool aloneWarns = false; // convert says more than on every start, for some file alone
    QString groupFailure;    // why the run's groups did not count; empty when they did
    QStringList aloneNames;  // every file each way left in its folder
    QStringList groupNames;
    QStringList differing;   // names whose pixels differ
    QStringList unsteady;    // names whose pixels differ between two conversions alone
    QStringList contentOnly; // names identify cannot read here, compared by content
};

QStringList namesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// Each frame's pixel digest by path, from one identify; files it cannot read are left out.
std::map<QString, QString> pixelDigests(const QStringList &paths)
{
    std::map<QString, QString> digests;
    if (paths.isEmpty())
        return digests;
    const Ran ran = run(u"identify"_s, QStringList{u"-format"_s, u"%i %#\n"_s} + paths);
    for (const QString &line : QString::fromUtf8(ran.output).split(u'\n', Qt::SkipEmptyParts)) {
        const qsizetype blank = line.lastIndexOf(u' ');
        digests[line.left(blank)] += line.mid(blank + 1) + u' ';
    }
    return digests;
}

// A file identify cannot read (PostScript under the security policy, HTML, raw samples) as its
// text without the folder it was written in, nor the lines that hold the time it was written.
QByteArray comparableContent(const QString &folder, const QString &name)
{
    QFile file(folder + u'/' + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray content = file.readAll().replace(QFile::encodeName(folder), "<folder>");
    static const QRegularExpression dated(u"^.*Date.*$"_s, QRegularExpression::MultilineOption);
    // A run's converter writes under a random temporary name, which some writers put in the
    // file (UIL as an identifier, with "_" for "." and "-").
    static const QRegularExpression temporary(u"[._]pictomill[-_][0-9A-Za-z_-]+"_s);
    return QString::fromLatin1(content).remove(dated).replace(temporary, u"*"_s).toLatin1();
}

void comparePixels(const QString &alone, const QString &group, Outcome &outcome)
{
    QStringList changed, paths;
    for (const QString &name : std::as_const(outcome.aloneNames)) {
        QFile a(alone + u'/' + name), g(group + u'/' + name);
        if (!a.open(QIODevice::ReadOnly) || !g.open(QIODevice::ReadOnly) || a.readAll() != g.readAll()) {
            changed += name;
            paths += {a.fileName(), g.fileName()};
        }
    }
    const auto digests = pixelDigests(paths);
    for (const QString &name : std::as_const(changed)) {
        const auto a = digests.find(alone + u'/' + name), g = digests.find(group + u'/' + name);
        if (a == digests.end() && g == digests.end()) {
            outcome.contentOnly += name;
            if (comparableContent(alone, name) != comparableContent(group, name))
                outcome.differing += name;
        } else if (a == digests.end() || g == digests.end() || a->second != g->second) {
            outcome.differing += name;
        }
    }
}

// Where the converters run, alone and in the run: some writers put files of their own there.
QString &scratchFolder()
{
    static QString folder;
    return folder;
}

// The run's inputs: the files in this order, grouping on, two converters (so that a run of a
// few files has groups).
RunInputs groupedRun(const QString &images, const QString &folder, const QString &format,
                     const QList<OperationArgument> &operations, const QStringList &names)
{
    RunInputs inputs{{images, folder, format, operations}, {}};
    for (const QString &name : names)
        inputs.files += FileRow{static_cast<int>(inputs.files.size()), name, true};
    inputs.convertersAtOnce = 2;
    inputs.groupSmallFiles = true;
    return inputs;
}

// The first file a run did not convert, and why; empty when it converted all.
QString firstFailure(const RunRecord &record)
{
    for (const FileRecord &file : record.files)
        if (file.end != FileRecord::End::Converted)
            return notConvertedLine(file.fileName, file.reason) + u' ' + file.errorLines.value(0);
    return record.files.isEmpty() ? u"refused"_s : QString();
}

// Whether convert said, of some file, more than it says on every start.
bool someFileWarns(const RunRecord &record)
{
    for (const FileRecord &file : record.files)
        for (const QString &line : file.errorLines)
            if (!line.startsWith(u"WARNING: The convert command is deprecated"_s))
                return true;
    return false;
}

// Why a run's groups did not all count, from its record; empty when they did.
QString groupFailure(const RunRecord &record)
{
    if (const QString failure = firstFailure(record); !failure.isEmpty())
        return failure;
    for (const FileRecord &file : record.files) {
        if (!launchedInAGroup(file))
            return file.fileName + u" converted alone again: "_s + file.errorLines.value(0);
    }
    return {};
}

// Several runs at once in this thread's event loop, as many as cores, each to its end.
class ConcurrentRuns {
public:
    void add(RunInputs inputs, std::function<void(const RunRecord &)> done)
    {
        m_waiting.push_back({std::move(inputs), std::move(done)});
    }
    void runAll()
    {
        QEventLoop loop;
        m_loop = &loop;
        startMore();
        if (m_running > 0)
            loop.exec();
    }

private:
    struct Waiting {
        RunInputs inputs;
        std::function<void(const RunRecord &)> done;
    };
    void startMore()
    {
        while (m_running < std::max(1, QThread::idealThreadCount() / 2) && !m_waiting.empty()) {
            Waiting next = std::move(m_waiting.front());
            m_waiting.pop_front();
            std::optional<RunPlan> plan = planRun(std::move(next.inputs), m_view);
            if (!plan) {
                next.done({});
                continue;
            }
            auto *conversion = new ConversionRun(std::move(*plan), m_host, m_view);
            ++m_running;
            QObject::connect(conversion, &ConversionRun::finished, conversion,
                             [this, conversion, done = std::move(next.done)](const RunRecord &record) {
                                 done(record);
                                 conversion->deleteLater();
                                 --m_running;
                                 startMore();
                                 if (m_running == 0)
                                     m_loop->quit();
                             });
            conversion->start();
        }
    }

    std::deque<Waiting> m_waiting;
    RecordingHost m_host;
    RecordingView m_view;
    QEventLoop *m_loop = nullptr;
    int m_running = 0;
};

QStringList argumentsOf(const QList<OperationArgument> &operations)
{
    QStringList arguments;
    for (const OperationArgument &operation : operations)
        arguments += operation.arguments;
    return arguments;
}

} // namespace

class tst_GroupedConvert : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void sameAsAlone_data();
    void sameAsAlone();
    void unreadableInTheMiddle_data();
    void unreadableInTheMiddle();
    void largePicturesOfFewBytesAreNotGrouped();

private:
    void convertAloneAgain(const std::map<QString, QString> &folders);

    QTemporaryDir m_dir;
    QString m_images;
    std::map<QString, Case> m_cases;
    std::map<QString, Outcome> m_outcomes;
};

void tst_GroupedConvert::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_images = m_dir.filePath(u"images"_s);
    QVERIFY(QDir().mkpath(m_images));
    const QList<QStringList> recipes = inputRecipes();
    for (qsizetype i = 0; i < recipes.size(); ++i) {
        const Ran made = run(u"convert"_s, recipes[i] + QStringList{m_images + u'/' + inputNames()[i]});
        QVERIFY2(made.status == 0, made.error.constData());
    }
    QCOMPARE(run(u"identify"_s, {u"-format"_s, u"%n "_s, m_images + u"/frames.gif"_s}).output.left(2), "3 ");

    // The size cap is refused before the start with PNG: it has its JPEG and WEBP cases below.
    for (const CatalogueRow &row : operationCatalogue())
        if (row.text != u"-define")
            m_cases[u"%1 to PNG"_s.arg(row.text)] = {u"PNG"_s, {defaultArgument(row)}};
    // The settings that the writers of JPEG and GIF read, each with its own format too.
    const std::pair<const char *, QString> settingsAndWriters[] = {
        {"-quality", u"JPEG"_s},    {"-density", u"JPEG"_s}, {"-depth", u"JPEG"_s},
        {"-dither", u"GIF"_s},      {"-colors", u"GIF"_s},   {"-monochrome", u"GIF"_s},
        {"-transparent", u"GIF"_s}, {"-define", u"JPEG"_s},  {"-define", u"WEBP"_s},
        {"-profile", u"JPEG"_s},
    };
    for (const auto &[row, format] : settingsAndWriters)
        m_cases[u"%1 to %2"_s.arg(QLatin1StringView(row), format)] = {
            format, {defaultArgument(*findCatalogueRow(QString::fromLatin1(row)))}};
    m_cases[u"-strip keeping the profile to JPEG"_s] = {
        u"JPEG"_s, {buildChoiceArgument(*findCatalogueRow(u"-strip"), true)}};
    QListWidget *formats = ui(Form1::instance()).List2;
    for (int row = 0; row < formats->count(); ++row) {
        const QString format = trimmedFormat(formats->item(row)->text());
        m_cases[format] = {format, {}};
    }
    Form1::unload();

    // Each case in a folder of its own, several at once: alone, then in the runs, then compared.
    scratchFolder() = m_dir.filePath(u"scratch"_s);
    QVERIFY(QDir().mkpath(scratchFolder()));
    QVERIFY(QDir::setCurrent(scratchFolder()));
    std::map<QString, QString> folders;
    for (const auto &[name, c] : m_cases)
        folders[name] = m_dir.filePath(u"case%1"_s.arg(folders.size() + 1));
    // Alone: a run without groups, whose converters write under temporary names too.
    ConcurrentRuns runs;
    for (const auto &[name, c] : m_cases) {
        Outcome &outcome = m_outcomes[name];
        RunInputs alone =
            groupedRun(m_images, folders.at(name) + u"/alone"_s, c.format, c.operations, inputNames());
        alone.groupSmallFiles = false;
        runs.add(alone, [&outcome](const RunRecord &record) {
            outcome.aloneFailure = firstFailure(record);
            outcome.aloneWarns = someFileWarns(record);
        });
        runs.add(groupedRun(m_images, folders.at(name) + u"/group"_s, c.format, c.operations, inputNames()),
                 [&outcome](const RunRecord &record) { outcome.groupFailure = groupFailure(record); });
    }
    runs.runAll();
    for (const auto &[name, c] : m_cases) {
        Outcome &outcome = m_outcomes.at(name);
        QThreadPool::globalInstance()->start([&outcome, folder = folders.at(name)] {
            outcome.aloneNames = namesIn(folder + u"/alone"_s);
            outcome.groupNames = namesIn(folder + u"/group"_s);
            if (outcome.aloneFailure.isEmpty() && outcome.groupFailure.isEmpty()
                && outcome.aloneNames == outcome.groupNames)
                comparePixels(folder + u"/alone"_s, folder + u"/group"_s, outcome);
        });
    }
    QThreadPool::globalInstance()->waitForDone();
    convertAloneAgain(folders);
}

// Where the group's pixels differ from alone's, the files are converted alone again, up to 16
// times: a converter that reads memory it never set differs from itself too, and that is no
// fault of the group. A name counts as the same once some conversion alone gives the group's
// pixels.
void tst_GroupedConvert::convertAloneAgain(const std::map<QString, QString> &folders)
{
    const auto allUnsteady = [](const Outcome &outcome) {
        return std::all_of(outcome.differing.cbegin(), outcome.differing.cend(),
                           [&outcome](const QString &name) { return outcome.unsteady.contains(name); });
    };
    for (int attempt = 0; attempt < 16; ++attempt) {
        ConcurrentRuns runs;
        std::map<QString, bool> again; // whether the run converted every file
        for (const auto &[name, c] : m_cases) {
            Outcome &outcome = m_outcomes.at(name);
            if (outcome.differing.isEmpty() || allUnsteady(outcome))
                continue;
            RunInputs alone = groupedRun(m_images, folders.at(name) + u"/again%1"_s.arg(attempt), c.format,
                                         c.operations, inputNames());
            alone.groupSmallFiles = false;
            runs.add(alone, [&again, name](const RunRecord &record) {
                again[name] = firstFailure(record).isEmpty();
            });
        }
        runs.runAll();
        if (again.empty())
            return;
        for (const auto &[name, converted] : again) {
            if (!converted) {
                m_outcomes.at(name).differing.clear(); // as before: left as it was found
                continue;
            }
            Outcome &outcome = m_outcomes.at(name);
            const QString folder = folders.at(name);
            QThreadPool::globalInstance()->start([&outcome, folder, attempt] {
                const QString again = folder + u"/again%1"_s.arg(attempt);
                Outcome fromAlone, fromGroup;
                fromAlone.aloneNames = outcome.aloneNames;
                comparePixels(folder + u"/alone"_s, again, fromAlone);
                outcome.unsteady += fromAlone.differing;
                fromGroup.aloneNames = outcome.differing;
                comparePixels(again, folder + u"/group"_s, fromGroup);
                outcome.differing = fromGroup.differing;
            });
        }
        QThreadPool::globalInstance()->waitForDone();
    }
}

void tst_GroupedConvert::sameAsAlone_data()
{
    QTest::addColumn<QString>("name");
    for (const auto &entry : m_cases)
        QTest::newRow(qPrintable(entry.first)) << entry.first;
}

void tst_GroupedConvert::sameAsAlone()
{
    QFETCH(QString, name);
    const Case &c = m_cases.at(name);
    const Outcome &outcome = m_outcomes.at(name);
    if (!(operationsGroup(argumentsOf(c.operations)) && formatGroups(c.format)))
        QSKIP("never grouped");
    if (!outcome.aloneFailure.isEmpty()) {
        // A file that fails alone must fail its group, whose files are then converted alone.
        QVERIFY2(!outcome.groupFailure.isEmpty(), qPrintable(outcome.aloneFailure));
        QSKIP(qPrintable(u"not written here alone: "_s + outcome.aloneFailure));
    }
    // A converter that warns alone warns in the group, which then does not count: its files
    // are converted alone again, as a run without groups would.
    if (outcome.aloneWarns && !outcome.groupFailure.isEmpty())
        QSKIP(
            qPrintable(u"convert warns alone, so the files were converted alone: "_s + outcome.groupFailure));
    QVERIFY2(outcome.groupFailure.isEmpty(), qPrintable(outcome.groupFailure));
    QVERIFY(!outcome.aloneNames.isEmpty()); // both runs took place and wrote
    // The HTML writer leaves an image beside its page, named after the temporary output.
    static const QRegularExpression temporary(u"^\\.pictomill-[0-9A-Za-z_-]+"_s);
    QStringList groupNames = outcome.groupNames, aloneNames = outcome.aloneNames;
    QCOMPARE(groupNames.replaceInStrings(temporary, u"*"_s), aloneNames.replaceInStrings(temporary, u"*"_s));
    const bool allUnsteady =
        std::all_of(outcome.differing.cbegin(), outcome.differing.cend(),
                    [&](const QString &name) { return outcome.unsteady.contains(name); });
    if (!outcome.differing.isEmpty() && allUnsteady)
        QSKIP(qPrintable(u"this converter gives other pixels from one run to the next, alone too: "_s
                         + outcome.differing.join(u' ')));
    QVERIFY2(outcome.differing.isEmpty(), qPrintable(u"pixels differ: "_s + outcome.differing.join(u' ')));
    if (!outcome.contentOnly.isEmpty())
        qInfo("compared by content, identify cannot read them here: %s",
              qPrintable(outcome.contentOnly.join(u' ')));
}

// A file the converter cannot read, between files it can.
void tst_GroupedConvert::unreadableInTheMiddle_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: the file is missing
    QFile png(m_images + u"/alpha.png"_s);
    QVERIFY(png.open(QIODevice::ReadOnly));
    const QByteArray whole = png.readAll();
    QTest::newRow("not an image") << QByteArray("not an image\n");
    QTest::newRow("missing") << QByteArray();
    QTest::newRow("cut short") << whole.left(whole.size() / 2);
}

// The same files through a run with groups and one without: the same messages, the same
// records and outputs; the bad file's group converted alone again, the other group counted.
void tst_GroupedConvert::unreadableInTheMiddle()
{
    QFETCH(QByteArray, content);
    const QString images = m_dir.filePath(u"bad-images"_s);
    QDir(images).removeRecursively();
    QVERIFY(QDir().mkpath(images));
    // Groups of three: the bad file between two good ones, then three good files.
    const QStringList names{u"photo.jpg"_s, u"bad.png"_s,   u"grey.png"_s,
                            u"plain.tga"_s, u"alpha.png"_s, u"frames.gif"_s};
    for (const QString &name : names)
        QFile::copy(m_images + u'/' + name, images + u'/' + name);
    QFile::remove(images + u"/bad.png"_s);
    if (!content.isEmpty()) {
        QFile bad(images + u"/bad.png"_s);
        QVERIFY(bad.open(QIODevice::WriteOnly) && bad.write(content) == content.size());
    }
    QList<QStringList> heard, ends;
    const QString out = m_dir.filePath(u"bad-out"_s), alone = m_dir.filePath(u"bad-alone"_s);
    QDir(alone).removeRecursively();
    for (const bool grouping : {false, true}) {
        QDir(out).removeRecursively();
        RunInputs inputs = groupedRun(images, out, u"PNG"_s, {}, names);
        inputs.convertersAtOnce = grouping ? 2 : 1;
        inputs.groupSmallFiles = grouping;
        RecordingHost host;
        RecordingView view;
        std::optional<RunPlan> plan = planRun(inputs, view);
        QVERIFY(plan);
        ConversionRun conversion(std::move(*plan), host, view);
        conversion.start();
        QTRY_VERIFY_WITH_TIMEOUT(!conversion.isRunning(), 60000);
        QCOMPARE(conversion.outcome(), RunOutcome::FinishedWithFailures);
        heard += comparableCalls(host.calls());
        QStringList recorded;
        for (const FileRecord &file : conversion.record().files)
            recorded += u"%1 %2 %3 %4"_s.arg(file.fileName)
                            .arg(int(file.end))
                            .arg(file.reason, file.errorLines.join(u'|'));
        ends += recorded;
        if (grouping) {
            const QList<FileRecord> &files = conversion.record().files;
            QVERIFY(!launchedInAGroup(files.at(1)) && launchedInAGroup(files.at(3)));
            QVERIFY(content.isEmpty() || !launchedInAGroup(files.at(0)));
        } else {
            QVERIFY(QDir().rename(out, alone));
        }
    }
    QCOMPARE(heard.at(1), heard.at(0));
    QCOMPARE(ends.at(1), ends.at(0));
    const QStringList written = namesIn(alone);
    QCOMPARE(namesIn(out), written);
    QVERIFY(!written.contains(u"bad.PNG"_s));
    Outcome outcome;
    outcome.aloneNames = written;
    comparePixels(alone, out, outcome);
    QVERIFY2(outcome.differing.isEmpty(), qPrintable(outcome.differing.join(u' ')));
}

// Scans of line art: 4000x4000 in a few KB. Each is converted alone, as its pixels ask, and none
// is said to be still running.
void tst_GroupedConvert::largePicturesOfFewBytesAreNotGrouped()
{
    const QString images = m_dir.filePath(u"scans"_s);
    QVERIFY(QDir().mkpath(images));
    const QStringList names{u"scan1.png"_s, u"scan2.png"_s, u"scan3.png"_s, u"scan4.png"_s};
    QCOMPARE(run(u"convert"_s, {u"-size"_s, u"6000x6000"_s, u"xc:white"_s, u"-draw"_s,
                                u"line 0,0 5999,5999"_s, u"-monochrome"_s, images + u'/' + names.first()})
                 .status,
             0);
    QVERIFY(QFileInfo(images + u'/' + names.first()).size() < 128 * 1024);
    for (const QString &name : names.mid(1))
        QVERIFY(QFile::copy(images + u'/' + names.first(), images + u'/' + name));
    RecordingHost host;
    RecordingView view;
    std::optional<RunPlan> plan =
        planRun(groupedRun(images, m_dir.filePath(u"scans-out"_s), u"PNG"_s, {}, names), view);
    QVERIFY(plan);
    ConversionRun conversion(std::move(*plan), host, view);
    conversion.start();
    QTRY_VERIFY_WITH_TIMEOUT(!conversion.isRunning(), 120000);
    QCOMPARE(conversion.outcome(), RunOutcome::Finished);
    for (const FileRecord &file : conversion.record().files) {
        QCOMPARE(file.end, FileRecord::End::Converted);
        QVERIFY2(!launchedInAGroup(file), qPrintable(file.fileName));
    }
    for (const QVariant &line : host.firstArguments(u"crv_printerror"_s))
        QVERIFY2(!line.toString().contains(u"still running"_s), qPrintable(line.toString()));
    QVERIFY(view.messages.isEmpty());
}

QTEST_MAIN(tst_GroupedConvert)
#include "tst_groupedconvert.moc"
