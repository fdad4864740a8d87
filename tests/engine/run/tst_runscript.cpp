// The saved run as a shell script, run under dash with the stand-in converter: what reaches
// convert, what is left in the folders, and how the script ends.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <utility>

#include <sys/stat.h>
#include <utility>

#include "engine/files/nativename.h"
#include "engine/files/standins.h"
#include "engine/run/runscript.h"
#include "support/environment.h"
#include "support/hostilenames.h"
#include "support/nativefiles.h"
#include "support/shellrun.h"

using namespace Qt::StringLiterals;

namespace {

// The ways the script runs its conversions: a row tag, and the script's options.
QList<std::pair<const char *, QString>> waysToRun()
{
    return {{"one after the other", QString()},
            {"-j 4", u"-j 4"_s},
            {"--jobs | sh", u"--jobs | sh"_s},
            {"--jobs | parallel", u"--jobs | parallel --will-cite"_s}};
}

} // namespace

class tst_RunScript : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void reachesConvertUnchanged_data();
    void reachesConvertUnchanged();
    void failingFileIsNamed_data();
    void failingFileIsNamed();
    void existingFilesAreKeptUnlessReplaced();
    void failedConversionLeavesNothing_data();
    void failedConversionLeavesNothing();
    void numberedFramesGetTheirNames();
    void frameNeverReplacesAnotherOutput_data();
    void frameNeverReplacesAnotherOutput();
    void fileThatAppearsMeanwhileIsKept();
    void sourceThatIsNoRegularFileIsRefused_data();
    void sourceThatIsNoRegularFileIsRefused();
    void missingTemporaryFolderFallsBack();
    void relativeFoldersCountFromTheRunsFolder();
    void commentsSayWhatFailedLastTime();
    void badOptionsAreRefused();
    void needsNoProgramButItsOwn_data();
    void needsNoProgramButItsOwn();
    void oneImageMagickThreadWhenSeveralRun_data();
    void oneImageMagickThreadWhenSeveralRun();
    void runWithoutFilesSucceeds_data();
    void runWithoutFilesSucceeds();

private:
    QString in(const QString &name = {}) const { return m_root->filePath(u"in/"_s + name); }
    QString out(const QString &name = {}) const { return m_root->filePath(u"out/"_s + name); }
    QString temp() const { return m_root->filePath(u"tmp"_s); }
    RunRecord recordOf(const QStringList &names, const QString &format = u"PNG"_s);
    ShellRun run(const RunRecord &record, const QString &how);
    QHash<QString, QString> realOutputs(const RunRecord &record) const;
    QStringList leftovers() const;

    std::unique_ptr<QTemporaryDir> m_root;
    std::unique_ptr<ScopedEnvironment> m_environment;
};

void tst_RunScript::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    QVERIFY(m_root->isValid());
    for (const char *folder : {"in", "out", "tmp"})
        QVERIFY(QDir(m_root->path()).mkdir(QString::fromLatin1(folder)));
    m_environment = std::make_unique<ScopedEnvironment>();
    m_environment->putFirstOnPath(QStringLiteral(FAKECONVERT_DIR));
    m_environment->set("TMPDIR", QFile::encodeName(temp()));
    m_environment->set("FAKECONVERT_LOG", QFile::encodeName(m_root->filePath(u"arguments.log"_s)));
    m_environment->set("FAKECONVERT_PATHS", QFile::encodeName(m_root->filePath(u"paths.log"_s)));
    m_environment->unset("MAGICK_THREAD_LIMIT");
}

void tst_RunScript::cleanup()
{
    m_environment.reset();
    removeTree(m_root->path());
    m_root.reset();
}

// A run over names made as the run composed them, each file already an input.
RunRecord tst_RunScript::recordOf(const QStringList &names, const QString &format)
{
    RunRecord record;
    record.started = QDateTime(QDate(2026, 12, 21), QTime(1, 2, 3));
    record.elapsedMs = 4200;
    record.workingFolder = m_root->path();
    record.settings.sourceFolder = QFileInfo(in()).canonicalFilePath();
    record.settings.destinationFolder = QFileInfo(out()).canonicalFilePath();
    record.settings.format = format;
    record.settings.operations = {
        {u"-flip"_s, {u"-flip"_s}},
        {u"-set comment two words 100%"_s, {u"-set"_s, u"comment"_s, u"two words 100%"_s}}};
    const CommandComposer composer(record.settings);
    int row = 0;
    for (const QString &name : names) {
        const FileCommand command = composer.compose(name);
        if (!writeNativeFile(command.sourcePath, "image"))
            qFatal("cannot make an input");
        FileRecord file;
        file.row = row++;
        file.fileName = name;
        file.sourcePath = command.sourcePath;
        file.destinationPath = command.destinationPath;
        file.composedArguments = command.arguments;
        file.end = FileRecord::End::Converted;
        record.files += file;
    }
    return record;
}

// Writes the script and runs it, anywhere but in the run's own folder.
ShellRun tst_RunScript::run(const RunRecord &record, const QString &how)
{
    const QString script = m_root->filePath(u"run.sh"_s);
    QFile file(script);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(runScript(record)) < 0)
        qFatal("cannot write the script");
    file.close();
    return runUnderDash(script, how, temp());
}

QHash<QString, QString> tst_RunScript::realOutputs(const RunRecord &record) const
{
    QHash<QString, QString> outputs;
    for (const FileRecord &file : record.files)
        outputs.insert(file.sourcePath, file.destinationPath);
    return outputs;
}

// Anything of the script's own left in the destination or the temporary folder.
QStringList tst_RunScript::leftovers() const
{
    QStringList left =
        QDir(temp()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    left += QDir(out()).entryList({u".pictomill-*"_s}, QDir::AllEntries | QDir::Hidden | QDir::System);
    return left;
}

void tst_RunScript::reachesConvertUnchanged_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QStringList>("names");
    for (const auto &[tag, how] : waysToRun()) {
        QTest::newRow(tag) << how << hostileFileNames();
        QTest::addRow("%s, not UTF-8", tag) << how << nonUtf8FileNames();
    }
}

// Every file's vector, stand-in and temporary names put back, is the one the run composed,
// byte for byte; every output has its real name and came from its own input.
void tst_RunScript::reachesConvertUnchanged()
{
    QFETCH(QString, how);
    QFETCH(QStringList, names);
    if (how.contains(u"parallel") && QStandardPaths::findExecutable(u"parallel"_s).isEmpty())
        QSKIP("GNU parallel is not installed");
    const RunRecord record = recordOf(names);

    const ShellRun ended = run(record, how);
    QVERIFY2(ended.status == 0, ended.err.constData());
    QCOMPARE(ended.err, QByteArray());

    // What convert was given holds nothing it would misread.
    for (const QStringList &call : readArgumentLog(m_root->filePath(u"arguments.log"_s))) {
        const QString output = call.last().section(u':', 1);
        QVERIFY2(!needsStandIns(call.at(1), output), qPrintable(call.join(u' ')));
        QVERIFY2(QFileInfo(output).fileName().startsWith(u".pictomill-"), qPrintable(output));
    }
    QList<QStringList> calls = readNormalisedCalls(m_root->filePath(u"arguments.log"_s),
                                                   m_root->filePath(u"paths.log"_s), realOutputs(record));
    QCOMPARE(calls.size(), record.files.size());
    QStringList outputs;
    for (const FileRecord &file : record.files) {
        QVERIFY2(calls.contains(file.composedArguments), qPrintable(displayFileName(file.fileName)));
        const QByteArray made = "converted " + encodeFileName(file.sourcePath) + '\n';
        QCOMPARE(readNativeFile(file.destinationPath).left(made.size()), made);
        outputs << QFileInfo(file.destinationPath).fileName();
    }
    outputs.sort();
    QCOMPARE(nativeEntries(out()), outputs);
    QCOMPARE(leftovers(), QStringList());
    QVERIFY(!QFileInfo::exists(temp() + u"/pwned"_s));
    QVERIFY(!QFileInfo::exists(m_root->filePath(u"pwned"_s)));
    if (how.contains(u"--jobs")) {
        const ShellRun listed = run(record, u"--jobs"_s);
        QCOMPARE(listed.out.count('\n'), record.files.size() + 1); // and the status line
    }
}

void tst_RunScript::failingFileIsNamed_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("one after the other") << QString();
    QTest::newRow("-j 4") << u"-j 4"_s;
    QTest::newRow("--jobs | sh") << u"--jobs | sh"_s;
    QTest::newRow("--jobs | parallel") << u"--jobs | parallel --will-cite"_s;
}

void tst_RunScript::failingFileIsNamed()
{
    QFETCH(QString, how);
    if (how.contains(u"parallel") && QStandardPaths::findExecutable(u"parallel"_s).isEmpty())
        QSKIP("GNU parallel is not installed");
    const RunRecord record = recordOf({u"a.tga"_s, u"b [x].tga"_s, u"c.tga"_s, u"d e.tga"_s});
    m_environment->set("FAKECONVERT_FAIL_ON", "[x]");

    const ShellRun ended = run(record, how);
    QVERIFY(ended.status != 0);
    QVERIFY2(ended.err.contains("pictomill: b [x].tga was not converted: convert exited with status 1\n"),
             ended.err.constData());
    QCOMPARE(ended.err.count("was not converted"), 1);
    QCOMPARE(QDir(out()).entryList(QDir::Files | QDir::Hidden),
             (QStringList{u"a.PNG"_s, u"c.PNG"_s, u"d e.PNG"_s}));
    QCOMPARE(leftovers(), QStringList());
}

// An output that exists is left alone, whatever it is, unless the script is told to replace
// it; a link at the output's name is replaced itself, never the file it points to.
void tst_RunScript::existingFilesAreKeptUnlessReplaced()
{
    const RunRecord record = recordOf({u"a.tga"_s, u"b%.tga"_s, u"c.tga"_s});
    const QString elsewhere = m_root->filePath(u"elsewhere.PNG"_s);
    for (const QString &path : {out(u"a.PNG"_s), elsewhere}) {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
    }
    QVERIFY(QFile::link(elsewhere, out(u"b%.PNG"_s)));
    const auto contents = [](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };

    const ShellRun kept = run(record, {});
    QCOMPARE(kept.status, 0); // kept is not failed
    // Looked at before the first conversion: only c.tga's converter ran.
    QCOMPARE(readArgumentLog(m_root->filePath(u"arguments.log"_s)).size(), 1);
    QVERIFY2(kept.err.contains("pictomill: a.tga was not converted: \"" + QFile::encodeName(out(u"a.PNG"_s))
                               + "\" exists already"),
             kept.err.constData());
    QVERIFY(kept.err.contains("pictomill: b%.tga was not converted"));
    QVERIFY2(!kept.err.contains("pictomill: not converted"), kept.err.constData());
    QCOMPARE(contents(out(u"a.PNG"_s)), QByteArray("old"));
    QVERIFY(QFileInfo(out(u"b%.PNG"_s)).isSymLink());
    QVERIFY(contents(out(u"c.PNG"_s)).startsWith("converted "));

    QFile::remove(out(u"c.PNG"_s));
    const ShellRun replaced = run(record, u"--replace"_s);
    QCOMPARE(replaced.status, 0);
    QVERIFY(contents(out(u"a.PNG"_s)).startsWith("converted "));
    QVERIFY(!QFileInfo(out(u"b%.PNG"_s)).isSymLink());
    QVERIFY(contents(out(u"b%.PNG"_s)).startsWith("converted "));
    QCOMPARE(contents(elsewhere), QByteArray("old"));
    QCOMPARE(leftovers(), QStringList());
}

void tst_RunScript::failedConversionLeavesNothing_data()
{
    QTest::addColumn<QByteArray>("variable");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QByteArray>("why");
    QTest::newRow("killed by a signal") << QByteArray("FAKECONVERT_SIGNAL") << QByteArray("9")
                                        << QByteArray("convert was killed by signal 9");
    QTest::newRow("failed after writing")
        << QByteArray("FAKECONVERT_EXIT") << QByteArray("3") << QByteArray("convert exited with status 3");
    QTest::newRow("wrote nothing") << QByteArray("FAKECONVERT_WRITE") << QByteArray("0")
                                   << QByteArray("convert exited with status 0 but wrote no");
}

// Half-written outputs stay under their temporary names and go; an older file of the same
// name is not touched, also with --replace.
void tst_RunScript::failedConversionLeavesNothing()
{
    QFETCH(QByteArray, variable);
    QFETCH(QByteArray, value);
    QFETCH(QByteArray, why);
    const RunRecord record = recordOf({u"a.tga"_s, u"b [1].tga"_s});
    for (const QString &name : {u"a.PNG"_s, u"b [1].PNG"_s}) {
        QFile old(out(name));
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
    }
    m_environment->set(variable.constData(), value);

    const ShellRun ended = run(record, u"--replace"_s);
    QCOMPARE(ended.status, 1);
    QVERIFY2(ended.err.contains("pictomill: a.tga was not converted: " + why), ended.err.constData());
    QVERIFY2(ended.err.contains("pictomill: b [1].tga was not converted: " + why), ended.err.constData());
    for (const QString &name : {u"a.PNG"_s, u"b [1].PNG"_s}) {
        QFile old(out(name));
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("old"));
    }
    QCOMPARE(QDir(out()).entryList(QDir::Files | QDir::Hidden).size(), 2);
    QCOMPARE(leftovers(), QStringList());
}

// Frames are renamed one by one; without --replace a frame never replaces a file.
void tst_RunScript::numberedFramesGetTheirNames()
{
    const RunRecord record = recordOf({u"anim.gif"_s, u"anim [%d].gif"_s, u"old.gif"_s});
    QFile old(out(u"old-1.PNG"_s));
    QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
    old.close();
    m_environment->set("FAKECONVERT_FRAMES", "2");

    const ShellRun ended = run(record, {});
    QCOMPARE(ended.status, 1);
    QVERIFY2(ended.err.contains("pictomill: old.gif was not converted: \""
                                + QFile::encodeName(out(u"old-1.PNG"_s)) + "\" exists already"),
             ended.err.constData());
    QCOMPARE(QDir(out()).entryList(QDir::Files | QDir::Hidden),
             (QStringList{u"anim [%d]-0.PNG"_s, u"anim [%d]-1.PNG"_s, u"anim-0.PNG"_s, u"anim-1.PNG"_s,
                          u"old-1.PNG"_s}));
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("old"));
    QCOMPARE(leftovers(), QStringList());
}

void tst_RunScript::frameNeverReplacesAnotherOutput_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("tries");
    QTest::newRow("--replace") << u"--replace"_s << 1;
    QTest::newRow("-j 2, again and again") << u"-j 2"_s << 20;
    QTest::newRow("--jobs | sh") << u"--jobs | sh"_s << 1;
}

// anim.gif gives two frames, the second of which is named as anim-1.tga's output: as the
// program does, the script refuses anim.gif, however the two race.
void tst_RunScript::frameNeverReplacesAnotherOutput()
{
    QFETCH(QString, how);
    QFETCH(int, tries);
    const RunRecord record = recordOf({u"anim.gif"_s, u"anim-1.tga"_s});
    m_environment->set("FAKECONVERT_FRAMES_ON", "anim.gif=2");
    for (int i = 0; i < tries; ++i) {
        for (const QString &name : QDir(out()).entryList(QDir::Files | QDir::Hidden))
            QVERIFY(QFile::remove(out(name)));
        const ShellRun ended = run(record, how);
        QVERIFY(ended.status != 0);
        QVERIFY2(ended.err.contains("pictomill: anim.gif was not converted: its frame would replace \""
                                    + QFile::encodeName(out(u"anim-1.PNG"_s))
                                    + "\", another output of this run"),
                 ended.err.constData());
        QVERIFY(readNativeFile(out(u"anim-1.PNG"_s))
                    .startsWith("converted " + QFile::encodeName(in(u"anim-1.tga"_s))));
        QCOMPARE(QDir(out()).entryList(QDir::Files | QDir::Hidden), QStringList{u"anim-1.PNG"_s});
        QCOMPARE(leftovers(), QStringList());
    }
}

// A file made at the output's name while convert works is kept: the script's last step
// (a hard link, then the temporary name's removal) takes the name only if it is free.
void tst_RunScript::fileThatAppearsMeanwhileIsKept()
{
    const RunRecord record = recordOf({u"a.tga"_s, u"b%.tga"_s});
    m_environment->set("FAKECONVERT_TOUCH", QFile::encodeName(out(u"a.PNG"_s)));
    const ShellRun ended = run(record, {});
    QCOMPARE(ended.status, 1);
    QVERIFY2(ended.err.contains("pictomill: a.tga was not converted: \"" + QFile::encodeName(out(u"a.PNG"_s))
                                + "\" exists already (run the script with --replace to replace it)"),
             ended.err.constData());
    QCOMPARE(readNativeFile(out(u"a.PNG"_s)), QByteArray("late\n"));
    QVERIFY(readNativeFile(out(u"b%.PNG"_s)).startsWith("converted "));
    QCOMPARE(leftovers(), QStringList());
}

void tst_RunScript::sourceThatIsNoRegularFileIsRefused_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("one after the other") << QString();
    QTest::newRow("-j 4") << u"-j 4"_s;
}

// A source swapped for a FIFO would hold convert for good.
void tst_RunScript::sourceThatIsNoRegularFileIsRefused()
{
    QFETCH(QString, how);
    const RunRecord record = recordOf({u"a.tga"_s, u"b.tga"_s, u"c[1].tga"_s});
    for (const QString &name : {u"b.tga"_s, u"c[1].tga"_s}) {
        QVERIFY(QFile::remove(in(name)));
        QCOMPARE(::mkfifo(QFile::encodeName(in(name)).constData(), 0600), 0);
    }
    const ShellRun ended = run(record, how);
    QCOMPARE(ended.status, 1);
    for (const QString &name : {u"b.tga"_s, u"c[1].tga"_s})
        QVERIFY2(ended.err.contains("pictomill: " + QFile::encodeName(name) + " was not converted: \""
                                    + QFile::encodeName(in(name)) + "\" is not a regular file"),
                 ended.err.constData());
    QCOMPARE(QDir(out()).entryList(QDir::Files | QDir::Hidden), QStringList{u"a.PNG"_s});
    QCOMPARE(leftovers(), QStringList());
}

// As the program does, a TMPDIR that names no folder gives way to /tmp.
void tst_RunScript::missingTemporaryFolderFallsBack()
{
    const RunRecord record = recordOf({u"b%.tga"_s});
    m_environment->set("TMPDIR", QFile::encodeName(m_root->filePath(u"no such folder"_s)));
    const ShellRun ended = run(record, {});
    QVERIFY2(ended.status == 0, ended.err.constData());
    QVERIFY(readNativeFile(out(u"b%.PNG"_s)).startsWith("converted "));
}

// Folders typed as relative names count from the folder the program ran in, wherever the
// script is started; a leading "-" is no option.
void tst_RunScript::relativeFoldersCountFromTheRunsFolder()
{
    RunRecord record = recordOf({u"a.tga"_s, u"-b.tga"_s});
    record.settings.sourceFolder = u"in"_s;
    record.settings.destinationFolder = u"out"_s;
    // A record without the composed commands: the script composes them from the settings.
    for (FileRecord &file : record.files) {
        file.sourcePath.clear();
        file.destinationPath.clear();
        file.composedArguments.clear();
    }

    const ShellRun ended = run(record, u"-j 2"_s);
    QVERIFY2(ended.status == 0, ended.err.constData());
    QCOMPARE(QDir(out()).entryList(QDir::Files), (QStringList{u"-b.PNG"_s, u"a.PNG"_s}));
    const QList<QStringList> calls = readArgumentLog(m_root->filePath(u"arguments.log"_s));
    QCOMPARE(calls.size(), 2);
    for (const QStringList &call : calls)
        QCOMPARE(call.mid(2, 4), (QStringList{u"-flip"_s, u"-set"_s, u"comment"_s, u"two words 100%"_s}));
    QCOMPARE(leftovers(), QStringList());
}

void tst_RunScript::commentsSayWhatFailedLastTime()
{
    RunRecord record = recordOf({u"a.tga"_s, u"b.tga"_s});
    record.files[1].end = FileRecord::End::Failed;
    record.files[1].exitStatus = 1;
    record.files[1].errorLines = {u"convert: improper image header `b.tga'"_s};
    const QByteArray script = runScript(record);
    QVERIFY(script.startsWith("#!/bin/sh\n# Run of 2026-12-21 01:02:03, 4.2 s: 1 converted, 1 failed"));
    QVERIFY(script.contains(
        "\n#   b.tga: convert exited with status 1: convert: improper image header `b.tga'\n"));
    QVERIFY(
        script.contains("\n# not converted last time: convert exited with status 1: convert: improper image "
                        "header `b.tga'\nb.tga "));
    QVERIFY(script.contains("parallel -S host1,host2"));
    // All of them are redone: the one that failed is marked, not left out.
    QVERIFY(run(record, {}).status == 0);
    QCOMPARE(QDir(out()).entryList(QDir::Files), (QStringList{u"a.PNG"_s, u"b.PNG"_s}));
}

void tst_RunScript::needsNoProgramButItsOwn_data()
{
    QTest::addColumn<QString>("missing"); // empty: none
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("keepDates"); // the outputs take their sources' dates, with touch
    for (const QString &missing : {u"convert"_s, u"mkdir"_s, u"mv"_s, u"ln"_s, u"rm"_s})
        QTest::addRow("without %s", qPrintable(missing)) << missing << QString() << false;
    QTest::newRow("all there") << QString() << QString() << false;
    QTest::newRow("all there, -j 2") << QString() << u"-j 2"_s << false;
    QTest::newRow("without touch, keeping dates") << u"touch"_s << QString() << true;
    QTest::newRow("all there, keeping dates") << QString() << QString() << true;
}

// Under a PATH of only the programs it names at its top (and the shell), the script runs as
// anywhere; without one of them it stops at once, naming it, and converts nothing.
void tst_RunScript::needsNoProgramButItsOwn()
{
    QFETCH(QString, missing);
    QFETCH(QString, how);
    QFETCH(bool, keepDates);
    RunRecord record = recordOf({u"a.tga"_s, u"b c.tga"_s, u"100%.tga"_s});
    record.settings.keepSourceDates = keepDates;
    const QString bin = m_root->filePath(u"bin"_s);
    QVERIFY(QDir().mkdir(bin));
    const QString dash = QStandardPaths::findExecutable(u"dash"_s);
    QVERIFY(QFile::link(dash, bin + u"/dash"_s));
    QStringList programs{u"convert"_s, u"mkdir"_s, u"mv"_s, u"ln"_s, u"rm"_s};
    if (keepDates)
        programs += u"touch"_s;
    for (const QString &program : std::as_const(programs)) {
        const QString found = QStandardPaths::findExecutable(program);
        QVERIFY2(!found.isEmpty(), qPrintable(program));
        if (program != missing)
            QVERIFY(QFile::link(found, bin + u'/' + program));
    }
    m_environment->putFirstOnPath(bin, false);

    const ShellRun ended = run(record, how);
    if (!missing.isEmpty()) {
        QCOMPARE(ended.status, 2);
        QCOMPARE(ended.err,
                 "pictomill: " + missing.toUtf8() + " is missing: this script needs it (is it on PATH?)\n");
        QCOMPARE(QDir(out()).entryList(QDir::Files | QDir::Hidden), QStringList());
        return;
    }
    QVERIFY2(ended.status == 0, ended.err.constData());
    QCOMPARE(QDir(out()).entryList(QDir::Files | QDir::Hidden),
             (QStringList{u"100%.PNG"_s, u"a.PNG"_s, u"b c.PNG"_s}));
    QCOMPARE(leftovers(), QStringList());
}

void tst_RunScript::badOptionsAreRefused()
{
    const RunRecord record = recordOf({u"a.tga"_s});
    for (const QString &how : {u"-j 0"_s, u"-j x"_s, u"--frobnicate"_s, u"-j"_s}) {
        const ShellRun ended = run(record, how);
        QCOMPARE(ended.status, 2);
        QVERIFY(!ended.err.isEmpty());
    }
    QCOMPARE(QDir(out()).entryList(QDir::Files), QStringList());
}

void tst_RunScript::oneImageMagickThreadWhenSeveralRun_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QByteArray>("set");   // MAGICK_THREAD_LIMIT as the user has it
    QTest::addColumn<QByteArray>("given"); // as convert gets it
    QTest::newRow("one after the other") << QString() << QByteArray() << QByteArray();
    QTest::newRow("-j 2") << u"-j 2"_s << QByteArray() << QByteArray("1");
    QTest::newRow("--jobs | sh") << u"--jobs | sh"_s << QByteArray() << QByteArray("1");
    QTest::newRow("-j 2, the user's own") << u"-j 2"_s << QByteArray("3") << QByteArray("3");
}

void tst_RunScript::oneImageMagickThreadWhenSeveralRun()
{
    QFETCH(QString, how);
    QFETCH(QByteArray, set);
    QFETCH(QByteArray, given);
    if (!set.isEmpty())
        m_environment->set("MAGICK_THREAD_LIMIT", set);
    const RunRecord record = recordOf({u"a.tga"_s, u"b.tga"_s});
    QCOMPARE(run(record, how).status, 0);
    for (const FileRecord &file : record.files) {
        QFile output(file.destinationPath);
        QVERIFY(output.open(QIODevice::ReadOnly));
        output.readLine();
        QCOMPARE(output.readLine(), given.isEmpty() ? QByteArray() : "MAGICK_THREAD_LIMIT=" + given + '\n');
    }
}

void tst_RunScript::runWithoutFilesSucceeds_data()
{
    QTest::addColumn<QString>("how");
    for (const auto &[tag, how] : waysToRun())
        QTest::newRow(tag) << how;
}

void tst_RunScript::runWithoutFilesSucceeds()
{
    QFETCH(QString, how);
    if (how.contains(u"parallel") && QStandardPaths::findExecutable(u"parallel"_s).isEmpty())
        QSKIP("GNU parallel is not installed");
    const ShellRun ended = run(recordOf({}), how);
    QCOMPARE(ended.status, 0);
    QCOMPARE(ended.err, QByteArray());
    QCOMPARE(readArgumentLog(m_root->filePath(u"arguments.log"_s)), QList<QStringList>());
}

QTEST_GUILESS_MAIN(tst_RunScript)
#include "tst_runscript.moc"
