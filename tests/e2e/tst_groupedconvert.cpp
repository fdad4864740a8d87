// Files converted in one group command against the same files converted one process each, with
// the real ImageMagick on PATH: for every operation row at its start value and for every save
// format, the same output names and the same pixels; and what a group does with a file it
// cannot read, which is why a group counts only when it ends with status 0 and every output.
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMutex>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <algorithm>
#include <map>

#include "engine/catalogue.h"
#include "engine/commandline.h"
#include "engine/filegroups.h"
#include "engine/groupcommand.h"
#include "engine/outputfiles.h"
#include "engine/resizegeometry.h"
#include "ui/form1.h"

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
    const QString name = row.text.toString();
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
    QString aloneFailure;   // the first file that fails alone, and why; empty when none does
    QString groupFailure;   // why the group does not count; empty when it does
    QStringList aloneNames; // every file each way left in its folder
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
    return QString::fromLatin1(content).remove(dated).toLatin1();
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

QString firstLine(const QByteArray &text)
{
    return QString::fromLocal8Bit(text).split(u'\n', Qt::SkipEmptyParts).value(0);
}

// Every file in a converter process of its own; the first file that fails, and why.
QString convertAlone(const QString &images, const QString &folder, const Case &c)
{
    QDir().mkpath(folder);
    const CommandComposer composer({images, folder, c.format, c.operations});
    QString failure;
    for (const QString &name : inputNames()) {
        const FileCommand command = composer.compose(name);
        const Ran ran = run(command.arguments.first(), command.arguments.mid(1), folder);
        if (failure.isEmpty()
            && (ran.status != 0 || outputFiles(command.destinationPath, c.format).isEmpty()))
            failure = name + u": "_s
                      + (ran.status != 0 ? u"status %1 %2"_s.arg(ran.status).arg(firstLine(ran.error))
                                         : u"no output"_s);
    }
    return failure;
}

// The files each way: one converter process each, and all in one group command. Where they
// differ, the files are converted alone again, up to 16 times: a converter that reads memory it
// never set differs from itself too, and that is no fault of the group. A name counts as the
// same once some conversion alone gives the group's pixels.
Outcome convertBothWays(const QString &images, const QString &folder, const Case &c)
{
    const QString alone = folder + u"/alone"_s, group = folder + u"/group"_s;
    QDir().mkpath(group);
    const CommandComposer groupComposer({images, group, c.format, c.operations});
    Outcome outcome;
    outcome.aloneFailure = convertAlone(images, alone, c);
    QList<QStringList> vectors;
    for (const QString &name : inputNames())
        vectors += groupComposer.compose(name).arguments;
    const QStringList arguments = groupArguments(vectors);
    const Ran ran = run(arguments.first(), arguments.mid(1), group);
    if (ran.status != 0)
        outcome.groupFailure = u"status %1: %2"_s.arg(ran.status).arg(firstLine(ran.error));
    for (const QString &name : inputNames())
        if (outcome.groupFailure.isEmpty()
            && outputFiles(groupComposer.destinationPath(name), c.format).isEmpty())
            outcome.groupFailure = u"no output for "_s + name;
    outcome.aloneNames = namesIn(alone);
    outcome.groupNames = namesIn(group);
    if (outcome.aloneFailure.isEmpty() && outcome.groupFailure.isEmpty()
        && outcome.aloneNames == outcome.groupNames)
        comparePixels(alone, group, outcome);
    // Converted alone again until the group's pixels turn up, or alone differs from alone.
    const auto allUnsteady = [&outcome] {
        return std::all_of(outcome.differing.cbegin(), outcome.differing.cend(),
                           [&outcome](const QString &name) { return outcome.unsteady.contains(name); });
    };
    for (int attempt = 0; attempt < 16 && !outcome.differing.isEmpty() && !allUnsteady(); ++attempt) {
        const QString again = folder + u"/again%1"_s.arg(attempt);
        if (!convertAlone(images, again, c).isEmpty())
            break;
        Outcome fromAlone, fromGroup;
        fromAlone.aloneNames = outcome.aloneNames;
        comparePixels(alone, again, fromAlone);
        outcome.unsteady += fromAlone.differing;
        fromGroup.aloneNames = outcome.differing;
        comparePixels(again, group, fromGroup);
        outcome.differing = fromGroup.differing;
    }
    return outcome;
}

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

private:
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

    for (const CatalogueRow &row : operationCatalogue())
        m_cases[u"%1 to PNG"_s.arg(row.text)] = {u"PNG"_s, {defaultArgument(row)}};
    // The settings that the writers of JPEG and GIF read, each with its own format too.
    const std::pair<const char *, QString> settingsAndWriters[] = {
        {"-quality", u"JPEG"_s}, {"-density", u"JPEG"_s},   {"-depth", u"JPEG"_s},      {"-dither", u"GIF"_s},
        {"-colors", u"GIF"_s},   {"-monochrome", u"GIF"_s}, {"-transparent", u"GIF"_s},
    };
    for (const auto &[row, format] : settingsAndWriters)
        m_cases[u"%1 to %2"_s.arg(QLatin1StringView(row), format)] = {
            format, {defaultArgument(*findCatalogueRow(QString::fromLatin1(row)))}};
    QListWidget *formats = Form1::instance().List2;
    for (int row = 0; row < formats->count(); ++row) {
        const QString format = trimmedFormat(formats->item(row)->text());
        m_cases[format] = {format, {}};
    }
    Form1::unload();

    // Each case in a folder of its own, several at once.
    std::map<QString, Outcome> outcomes;
    QMutex lock;
    int folder = 0;
    for (const auto &[name, c] : m_cases) {
        const QString caseFolder = m_dir.filePath(u"case%1"_s.arg(++folder));
        QThreadPool::globalInstance()->start([&, name, c, caseFolder] {
            Outcome outcome = convertBothWays(m_images, caseFolder, c);
            QMutexLocker locked(&lock);
            outcomes[name] = std::move(outcome);
        });
    }
    QThreadPool::globalInstance()->waitForDone();
    m_outcomes = std::move(outcomes);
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
    if (!outcome.aloneFailure.isEmpty()) {
        // A file that fails alone must fail its group, whose files are then converted alone.
        QVERIFY2(!outcome.groupFailure.isEmpty(), qPrintable(outcome.aloneFailure));
        QSKIP(qPrintable(u"not written here alone: "_s + outcome.aloneFailure));
    }
    QVERIFY2(outcome.groupFailure.isEmpty(), qPrintable(outcome.groupFailure));
    QCOMPARE(outcome.groupNames, outcome.aloneNames);
    if (!outcome.differing.isEmpty()
        && !(operationsGroup(argumentsOf(c.operations)) && formatGroups(c.format)))
        QSKIP(qPrintable(u"never grouped, and here it differs: "_s + outcome.differing.join(u' ')));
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

void tst_GroupedConvert::unreadableInTheMiddle()
{
    QFETCH(QByteArray, content);
    const QString images = m_dir.filePath(u"bad-images"_s);
    QDir(images).removeRecursively();
    QVERIFY(QDir().mkpath(images));
    const QStringList names{u"photo.jpg"_s, u"bad.png"_s, u"grey.png"_s, u"plain.tga"_s};
    for (const QString &name : names)
        QFile::copy(m_images + u'/' + name, images + u'/' + name);
    QFile::remove(images + u"/bad.png"_s);
    if (!content.isEmpty()) {
        QFile bad(images + u"/bad.png"_s);
        QVERIFY(bad.open(QIODevice::WriteOnly) && bad.write(content) == content.size());
    }
    const QString out = m_dir.filePath(u"bad-out"_s);
    QDir(out).removeRecursively();
    QVERIFY(QDir().mkpath(out));
    const CommandComposer composer({images, out, u"PNG"_s, {}});
    QList<QStringList> vectors;
    for (const QString &name : names)
        vectors += composer.compose(name).arguments;

    const Ran alone = run(vectors[1].first(), vectors[1].mid(1));
    if (alone.status == 0)
        QSKIP("this converter reads the file alone");
    QFile::remove(composer.destinationPath(u"bad.png"_s));
    const QStringList group = groupArguments(vectors);
    const Ran ran = run(group.first(), group.mid(1));
    QStringList written;
    for (const QString &name : names)
        written += outputFiles(composer.destinationPath(name), u"PNG"_s).isEmpty() ? u"-"_s : u"+"_s;
    // What the converter did, for whoever relies on it: "+" for each file whose output exists,
    // and whether the bad file's output holds the next file's pixels.
    const auto digests = pixelDigests({images + u"/grey.png"_s, composer.destinationPath(u"bad.png"_s)});
    const bool nextUnderBadName = digests.size() == 2 && digests.begin()->second == digests.rbegin()->second;
    qInfo("group status %d, outputs %s%s: %s", ran.status, qPrintable(written.join(QString())),
          nextUnderBadName ? " (the next file's pixels under the bad file's name)" : "",
          qPrintable(firstLine(ran.error)));
    QVERIFY2(ran.status != 0 || written.contains(u"-"_s), "the group looks as if it converted every file");
}

QTEST_MAIN(tst_GroupedConvert)
#include "tst_groupedconvert.moc"
