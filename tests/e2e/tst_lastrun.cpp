// The last run through the real window: run, open "Last run...", select the failed files and
// run them again; save the run as a script and run that under dash, with the stand-in
// converter (the vectors it was given) and with the real ImageMagick (the outputs' bytes).
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <utility>

#include <unistd.h>

#include "engine/files/nativename.h"
#include "support/formcontrols.h"
#include "support/hostilenames.h"
#include "support/modalscript.h"
#include "support/nativefiles.h"
#include "support/shellrun.h"
#include "ui/controls/zqbutton3.h"
#include "ui/mainwindow/filelistbox.h"
#include "ui/mainwindow/form1.h"
#include "windowfixture.h"

using namespace Qt::StringLiterals;

namespace {

QString magickFormatOf(const QString &name)
{
    const QString suffix = QFileInfo(name).suffix().toLower();
    if (suffix == u"jpg")
        return u"JPEG"_s;
    if (suffix == u"tif")
        return u"TIFF"_s;
    return suffix.toUpper();
}

// The rows of a table of ways to run the script, each with the names the shell and
// ImageMagick misread and with names that are not UTF-8 (two that show alike, one that needs
// stand-in names).
void addRowsForNames(const QList<std::pair<const char *, QString>> &ways)
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QStringList>("names");
    for (const auto &[tag, how] : ways) {
        QTest::newRow(tag) << how << hostileFileNames();
        QTest::addRow("%s, not UTF-8", tag) << how << nonUtf8FileNames();
    }
}

// The outputs' names and contents; each is removed once read.
QMap<QString, QByteArray> takeFiles(const QString &folder)
{
    QMap<QString, QByteArray> files;
    for (const QString &name : nativeEntries(folder)) {
        const QString path = folder + u'/' + name;
        files.insert(name, readNativeFile(path));
        if (::unlink(encodeFileName(path).constData()) != 0)
            qFatal("cannot remove an output");
    }
    return files;
}

} // namespace

class tst_LastRun : public QObject, public WindowFixture {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void scriptGivesConvertTheProgramsVectors_data();
    void scriptGivesConvertTheProgramsVectors();
    void scriptWritesTheProgramsBytes_data();
    void scriptWritesTheProgramsBytes();
    void failedFilesAreSelectedAndRunAgain_data();
    void failedFilesAreSelectedAndRunAgain();

private:
    QString logFile(const QString &name) const { return m_scratch->filePath(name); }
    void prepareRun(const QStringList &names, const QString &format = u"PNG"_s);
    void clickProcess(QList<ModalScript::Action> answers = {});
    QString saveScript();
    QHash<QString, QString> realOutputs(const QStringList &names) const;
    QMap<QString, QStringList> callsBySource(const QStringList &names) const;
    void useLogs(const QString &tag);
    QStringList selectedNames() const;

    QString m_logTag;
};

void tst_LastRun::initTestCase()
{
    registerRecordingHost();
}

void tst_LastRun::init()
{
    openWindow();
}

void tst_LastRun::cleanup()
{
    closeWindow();
    const QStringList temporary = nativeEntries(m_root->filePath(u"tmp"_s));
    const QStringList outputs = nativeEntries(out());
    removeTree(m_root->path());
    // Whoever converted, nothing temporary is left.
    QCOMPARE(temporary, QStringList());
    QCOMPARE(outputs.filter(u".pictomill-"_s), QStringList());
}

// The files selected in the list, -flip checked, the format picked, written into out/.
void tst_LastRun::prepareRun(const QStringList &names, const QString &format)
{
    openFolder(in());
    selectFiles(names);
    QCOMPARE(selectedNames().size(), names.size());
    checkOperation(u"-flip"_s);
    pickFormat(format);
    useDestination(QFileInfo(out()).canonicalFilePath());
}

void tst_LastRun::clickProcess(QList<ModalScript::Action> answers)
{
    const qsizetype expected = answers.size();
    ModalScript messages(std::move(answers));
    QTest::mouseClick(ui(m_form).zq_button1, Qt::LeftButton);
    // The run goes on in the event loop; its end keeps the record and shows any message.
    QTRY_VERIFY_WITH_TIMEOUT(!ui(m_form).runController->isRunning() && ui(m_form).zq_button5->isEnabled(),
                             120000);
    QTRY_COMPARE(messages.seen().size(), expected);
}

// Through "Last run..." and "Save as script...", as the user does.
QString tst_LastRun::saveScript()
{
    const QString path = m_scratch->filePath(u"the run.sh"_s);
    ModalScript answers({ModalScript::clickButton(u"Save as script..."_s), ModalScript::chooseFile(path),
                         ModalScript::clickButton(u"Close"_s)});
    QTest::mouseClick(ui(m_form).zq_button5, Qt::LeftButton);
    if (answers.answered() != 3 || answers.unexpected() != 0 || !QFileInfo(path).isExecutable())
        qFatal("the script was not saved");
    return path;
}

QHash<QString, QString> tst_LastRun::realOutputs(const QStringList &names) const
{
    const QString from = QFileInfo(in()).canonicalFilePath();
    const QString to = QFileInfo(out()).canonicalFilePath();
    QHash<QString, QString> outputs;
    for (const QString &name : names)
        outputs.insert(from + u'/' + name, to + u'/' + name.chopped(4) + u".PNG"_s);
    return outputs;
}

// The stand-in's logs of one side, normalised, by the file that each call read.
QMap<QString, QStringList> tst_LastRun::callsBySource(const QStringList &names) const
{
    QMap<QString, QStringList> calls;
    for (const QStringList &call : readNormalisedCalls(logFile(m_logTag + u".arguments"_s),
                                                       logFile(m_logTag + u".paths"_s), realOutputs(names)))
        calls.insert(call.value(1), call);
    return calls;
}

void tst_LastRun::useLogs(const QString &tag)
{
    m_logTag = tag;
    m_environment->set("FAKECONVERT_LOG", QFile::encodeName(logFile(tag + u".arguments"_s)));
    m_environment->set("FAKECONVERT_PATHS", QFile::encodeName(logFile(tag + u".paths"_s)));
}

QStringList tst_LastRun::selectedNames() const
{
    QStringList names;
    for (int row = 0; row < ui(m_form).file1->count(); ++row)
        if (ui(m_form).file1->isSelected(row))
            names << ui(m_form).file1->name(row);
    return names;
}

void tst_LastRun::scriptGivesConvertTheProgramsVectors_data()
{
    addRowsForNames(
        {{"one after the other", QString()}, {"-j 4", u"-j 4"_s}, {"--jobs | sh", u"--jobs | sh"_s}});
}

// Stand-in and temporary names are put back to the real names they stood for (the source
// link to the file it leads to, the temporary output to the file's real output); then the
// program's vector and the script's are the same, file for file, and are the composed ones.
void tst_LastRun::scriptGivesConvertTheProgramsVectors()
{
    QFETCH(QString, how);
    QFETCH(QStringList, names);
    for (const QString &name : names)
        QVERIFY(writeNativeFile(in(name), "image"));
    m_environment->putFirstOnPath(QStringLiteral(FAKECONVERT_DIR));
    prepareRun(names);
    useLogs(u"program"_s);
    clickProcess();
    const QMap<QString, QStringList> program = callsBySource(names);
    const QString script = saveScript();
    const QStringList written = takeFiles(out()).keys();

    useLogs(u"script"_s);
    const ShellRun ended = runUnderDash(script, how, m_scratch->path());
    QVERIFY2(ended.status == 0, ended.err.constData());
    const QMap<QString, QStringList> replayed = callsBySource(names);

    QCOMPARE(program.size(), names.size());
    QCOMPARE(replayed, program);
    const QHash<QString, QString> outputs = realOutputs(names);
    for (auto it = outputs.cbegin(); it != outputs.cend(); ++it)
        QCOMPARE(program.value(it.key()),
                 (QStringList{u"convert"_s, it.key(), u"-flip"_s, u"PNG:"_s + it.value()}));
    QCOMPARE(written.size(), names.size());
    QCOMPARE(nativeEntries(out()), written);
}

void tst_LastRun::scriptWritesTheProgramsBytes_data()
{
    addRowsForNames({{"one after the other", QString()}, {"-j 4", u"-j 4"_s}});
}

// The real converter: what the script writes is byte for byte what the program wrote. BMP,
// as ImageMagick's PNG writer stamps each file with the time it was written.
void tst_LastRun::scriptWritesTheProgramsBytes()
{
    QFETCH(QString, how);
    QFETCH(QStringList, names);
    for (const QString &name : names)
        QVERIFY2(m_tools->make(in(name), magickFormatOf(name), {8 + int(name.size() % 5), 6}),
                 qPrintable(displayFileName(name)));
    prepareRun(names, u"BMP"_s);
    clickProcess();
    const QMap<QString, QByteArray> program = takeFiles(out());
    QCOMPARE(program.size(), names.size());
    const QString script = saveScript();

    const ShellRun ended = runUnderDash(script, how, m_scratch->path());
    QVERIFY2(ended.status == 0, ended.err.constData());
    const QMap<QString, QByteArray> replayed = takeFiles(out());
    QCOMPARE(replayed.keys(), program.keys());
    for (const QString &output : program.keys())
        QVERIFY2(replayed.value(output) == program.value(output), qPrintable(displayFileName(output)));
}

// Two of five fail; "Select failed files" selects exactly those two, "Process" runs them
// again with the window's settings, and the saved script of the first run names both.
void tst_LastRun::failedFilesAreSelectedAndRunAgain_data()
{
    QTest::addColumn<QString>("folder"); // of the failing files, under the folder listed
    QTest::newRow("one folder") << QString();
    QTest::newRow("a tree") << u"sub/"_s;
}

void tst_LastRun::failedFilesAreSelectedAndRunAgain()
{
    QFETCH(QString, folder);
    const QString bad1 = folder + u"bad 1.tga"_s, bad2 = folder + u"bad [2].tga"_s;
    const QStringList names{u"a.tga"_s, bad1, u"c.tga"_s, bad2, u"e.tga"_s};
    QVERIFY(QDir().mkpath(in(folder)));
    for (const QString &name : names) {
        QFile file(in(name));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("image") > 0);
    }
    m_environment->putFirstOnPath(QStringLiteral(FAKECONVERT_DIR));
    m_environment->set("FAKECONVERT_FAIL_ON", "bad");
    ui(m_form).Check4->setChecked(!folder.isEmpty());
    openFolder(in());
    QTRY_VERIFY(!ui(m_form).file1->isListing());
    prepareRun(names);
    clickProcess({ModalScript::press(QMessageBox::Ok)});
    QTRY_VERIFY(!ui(m_form).file1->isListing());
    QCOMPARE(selectedNames().size(), names.size()); // the list read again keeps the selection
    const QString script = saveScript();

    {
        ModalScript lastRun({ModalScript::clickButton(u"Select failed files"_s)});
        QTest::mouseClick(ui(m_form).zq_button5, Qt::LeftButton);
        QCOMPARE(lastRun.answered(), 1);
    }
    QCOMPARE(selectedNames(), (QStringList{bad1, bad2}));

    const ShellRun failing = runUnderDash(script, {}, m_scratch->path());
    QCOMPARE(failing.status, 1);
    for (const QString &name : {bad1, bad2})
        QVERIFY2(failing.err.contains("pictomill: " + name.toUtf8()
                                      + " was not converted: convert exited "
                                        "with status 1"),
                 failing.err.constData());

    m_environment->unset("FAKECONVERT_FAIL_ON");
    useLogs(u"again"_s);
    clickProcess();
    QStringList again;
    for (const QStringList &call : readArgumentLog(logFile(u"again.arguments"_s)))
        again << call.value(1).section(u'/', -1);
    QCOMPARE(again.size(), 2);
    QVERIFY(QFileInfo::exists(out(folder + u"bad 1.PNG"_s))
            && QFileInfo::exists(out(folder + u"bad [2].PNG"_s)));
    ModalScript secondRun({ModalScript::clickButton(u"Close"_s)});
    QTest::mouseClick(ui(m_form).zq_button5, Qt::LeftButton);
    QCOMPARE(secondRun.answered(), 1);
}

QTEST_MAIN(tst_LastRun)
#include "tst_lastrun.moc"
