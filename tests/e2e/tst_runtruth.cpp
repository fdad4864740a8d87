// Runs that cannot give what was asked are refused before anything starts, and every output is
// reported as it is: the real window, the real prompts and messages answered from the test, the
// real ImageMagick.
#include <QFile>
#include <QListWidget>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTest>

#include <algorithm>

#include "engine/commands/setupchecks.h"
#include "engine/converter/processoutcome.h"
#include "engine/run/runsummary.h"
#include "support/formcontrols.h"
#include "support/modalscript.h"
#include "support/nativefiles.h"
#include "support/recordinghost.h"
#include "ui/controls/zqbutton3.h"
#include "ui/lastrun/lastrundialog.h"
#include "ui/mainwindow/filelistbox.h"
#include "ui/mainwindow/form1.h"
#include "ui/run/runcontroller.h"
#include "windowfixture.h"

using namespace Qt::StringLiterals;

namespace {

RecordingHost *theHost = nullptr; // the host that Main() made for the running test

} // namespace

class tst_RunTruth : public QObject, public WindowFixture {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void noFormatIsRefusedBeforeAnythingStarts();
    void sizePrompts_data();
    void sizePrompts();
    void truncatedJpegIsConvertedWithWarnings();
    void aFileThatIsNoImageSaysSoPlainly();
    void refusedProcessKeepsTheLastRecord();

private:
    void clickProcess();
    QStringList printed() const;
};

void tst_RunTruth::initTestCase()
{
    registerRecordingHost([](RecordingHost &host) { theHost = &host; });
}

void tst_RunTruth::init()
{
    openWindow();
}

void tst_RunTruth::cleanup()
{
    closeWindow();
    theHost = nullptr;
    removeTree(m_root->path());
}

void tst_RunTruth::clickProcess()
{
    theHost->clear();
    QTest::mouseClick(ui(m_form).zq_button1, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!ui(m_form).runController->isRunning(), 60000);
}

QStringList tst_RunTruth::printed() const
{
    QStringList lines;
    for (const QVariant &line : printedLines(*theHost))
        lines << line.toString();
    return lines;
}

// The state at load: no format. Process says so, before the destination question and before
// the status display opens.
void tst_RunTruth::noFormatIsRefusedBeforeAnythingStarts()
{
    QVERIFY(m_tools->make(in(u"a.png"_s), u"PNG"_s, {8, 6}));
    openFolder(in());
    selectFiles({u"a.png"_s});
    ModalScript messages({ModalScript::press(QMessageBox::Ok)});
    clickProcess();
    QCOMPARE(messages.texts(), QStringList{setupRefusal({NoFormatProblem.toString()})});
    QCOMPARE(theHost->callsNamed(u"Crv_StatusOpen"_s).size(), 0);
    QCOMPARE(QDir(in()).entryList(QDir::Files | QDir::Hidden), QStringList{u"a.png"_s});
    QVERIFY(!ui(m_form).zq_button5->isEnabled()); // no record of a run that never was
}

// Answers Ok does not take leave the row unchecked; the answers it takes give that size.
void tst_RunTruth::sizePrompts_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QString>("size"); // empty: refused at the prompt

    for (const QString &row : {u"-sample"_s, u"-scale"_s}) {
        for (const char *bad : {"", "0", "-5", "abc"})
            QTest::newRow(qPrintable(row + u" refuses \""_s + QLatin1String(bad) + u'"'))
                << row << QStringList{QString::fromLatin1(bad)} << QString();
        QTest::newRow(qPrintable(row + u" 50"_s)) << row << QStringList{u"50"_s, u"50"_s} << u"50 38"_s;
        QTest::newRow(qPrintable(row + u" 50%"_s)) << row << QStringList{u"50%"_s, u"50%"_s} << u"32 24"_s;
    }
}

void tst_RunTruth::sizePrompts()
{
    QFETCH(QString, row);
    QFETCH(QStringList, answers);
    QFETCH(QString, size);
    QVERIFY(m_tools->make(in(u"a.png"_s), u"PNG"_s, {64, 48}));
    openFolder(in());
    {
        QList<ModalScript::Action> typed;
        for (const QString &answer : answers)
            typed << ModalScript::type(answer);
        ModalScript prompts(typed);
        checkOperation(row);
        QCOMPARE(prompts.unexpected(), 0);
        QCOMPARE(prompts.seen().size(), answers.size());
        QCOMPARE(prompts.seen().at(0).text, u"&Horizontal size:"_s);
        if (answers.size() > 1)
            QCOMPARE(prompts.seen().at(1).text, u"&Vertical size:"_s);
    }
    const QListWidgetItem *item = ui(m_form).List1->findItems(row, Qt::MatchExactly).first();
    if (size.isEmpty()) {
        QCOMPARE(item->checkState(), Qt::Unchecked);
        return;
    }
    QCOMPARE(item->checkState(), Qt::Checked);
    selectFiles({u"a.png"_s});
    pickFormat(u"PNG"_s);
    useDestination(out());
    ModalScript messages;
    clickProcess();
    QCOMPARE(messages.texts(), QStringList());
    QCOMPARE(m_tools->identify(out(u"a.PNG"_s), u"%w %h"_s), size);
}

// A JPEG cut in half converts to a mostly grey image, and ImageMagick says so on its standard
// error while ending well: converted, with warnings, in the console, the end message, the summary
// and the table.
void tst_RunTruth::truncatedJpegIsConvertedWithWarnings()
{
    QVERIFY(m_tools->make(in(u"whole.jpg"_s), u"JPEG"_s, {64, 48}));
    QVERIFY(m_tools->make(in(u"cut.jpg"_s), u"JPEG"_s, {640, 480})); // cut in half: its headers stay whole
    QFile cut(in(u"cut.jpg"_s));
    QVERIFY(cut.open(QIODevice::ReadWrite));
    QVERIFY(cut.resize(cut.size() / 2));
    cut.close();
    openFolder(in());
    selectFiles({u"cut.jpg"_s, u"whole.jpg"_s});
    pickFormat(u"PNG"_s);
    useDestination(out());
    ModalScript messages({ModalScript::press(QMessageBox::Ok)});
    clickProcess();
    QCOMPARE(messages.texts(),
             QStringList{u"1 of the 2 selected files was converted, with warnings. The Error Console shows "
                         u"them after each command line; \"Last run...\" lists and selects them."_s});
    const QStringList lines = printed();
    const qsizetype command = lines.indexOf(QRegularExpression(u"convert \".*cut\\.jpg\".*"_s));
    QVERIFY(command >= 0);
    QVERIFY2(lines.value(command + 1).contains(u"Premature end of JPEG file"_s),
             qPrintable(lines.join(u'\n')));
    QVERIFY(QFile::exists(out(u"cut.PNG"_s)) && QFile::exists(out(u"whole.PNG"_s)));

    const RunRecord *record = ui(m_form).runController->lastRunRecord();
    QVERIFY(record);
    QVERIFY(runSummary(*record).contains(u": 1 converted, 1 with warnings, 0 failed"_s));
    LastRunDialog dialog(*record);
    QCOMPARE(dialog.table->rowCount(), 1);
    QCOMPARE(dialog.table->item(0, 0)->text(), u"cut.jpg"_s);
    QVERIFY(dialog.table->item(0, 1)->text().startsWith(u"converted, with warnings: "_s));
    QVERIFY(dialog.table->item(0, 1)->text().contains(u"Premature end of JPEG file"_s));
}

// A file that only looks like an image: a plain line first, then ImageMagick's own.
void tst_RunTruth::aFileThatIsNoImageSaysSoPlainly()
{
    QFile notes(in(u"notes.png"_s));
    QVERIFY(notes.open(QIODevice::WriteOnly));
    notes.write("Not a picture, only a note.\n");
    notes.close();
    openFolder(in());
    selectFiles({u"notes.png"_s});
    pickFormat(u"JPEG"_s);
    useDestination(out());
    ModalScript messages({ModalScript::press(QMessageBox::Ok)});
    clickProcess();
    QCOMPARE(messages.answered(), 1);
    const QStringList lines = printed();
    const qsizetype failed = lines.indexOf(QRegularExpression(u"notes\\.png was not converted: .*"_s));
    QVERIFY2(failed >= 0, qPrintable(lines.join(u'\n')));
    QCOMPARE(lines.value(failed + 1), u"notes.png is not an image ImageMagick can read"_s);
    QVERIFY2(std::any_of(lines.cbegin() + failed + 2, lines.cend(), saysNotAnImage),
             qPrintable(lines.join(u'\n')));
}

// Process with nothing selected, or with settings that cannot work, is
// refused before it starts: the last run's record stays as it was.
void tst_RunTruth::refusedProcessKeepsTheLastRecord()
{
    QVERIFY(m_tools->make(in(u"a.png"_s), u"PNG"_s, {8, 6}));
    openFolder(in());
    selectFiles({u"a.png"_s});
    pickFormat(u"PNG"_s);
    useDestination(out());
    clickProcess();
    const RunRecord *first = ui(m_form).runController->lastRunRecord();
    QVERIFY(first);
    const QString summary = runSummary(*first);
    QVERIFY(summary.contains(u"1 converted"_s));

    {
        ModalScript messages({ModalScript::press(QMessageBox::Ok)});
        QCOMPARE(ui(m_form).file1->selectionModel()->selectedRows().size(), 1); // the re-read kept it
        ui(m_form).file1->clearSelection();
        clickProcess();
        QCOMPARE(messages.texts(), QStringList{u"No files are selected."_s});
    }
    QVERIFY(ui(m_form).runController->lastRunRecord());
    QCOMPARE(runSummary(*ui(m_form).runController->lastRunRecord()), summary);

    selectFiles({u"a.png"_s});
    ui(m_form).List2->clearSelection();
    {
        ModalScript messages({ModalScript::press(QMessageBox::Ok)});
        clickProcess();
        QCOMPARE(messages.texts(), QStringList{setupRefusal({NoFormatProblem.toString()})});
    }
    QCOMPARE(runSummary(*ui(m_form).runController->lastRunRecord()), summary);
    ModalScript answers({ModalScript::clickButton(u"Close"_s)});
    QTest::mouseClick(ui(m_form).zq_button5, Qt::LeftButton);
    QCOMPARE(answers.seen().size(), 1);
}

QTEST_MAIN(tst_RunTruth)
#include "tst_runtruth.moc"
