// "Last run...": the button, the dialog's summary and table, and its three actions, with the
// real dialogs answered from the test.
#include <QClipboard>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "engine/files/nativename.h"
#include "engine/run/runscript.h"
#include "engine/run/runsummary.h"
#include "host/embeddedhost.h"
#include "host/host.h"
#include "support/formcontrols.h"
#include "support/modalscript.h"
#include "support/nativefiles.h"
#include "ui/controls/zqbutton3.h"
#include "ui/lastrun/lastrundialog.h"
#include "ui/mainwindow/filelistbox.h"
#include "ui/mainwindow/form1.h"
#include "ui/run/runcontroller.h"

using namespace Qt::StringLiterals;

namespace {

// Derives both paths from the name: chopped(4) drops the suffix, so "a.tga" gives /in/a.tga and
// /out/a.PNG. The name must therefore end in a dot and three letters.
FileRecord fileThat(const QString &name, FileRecord::End end)
{
    FileRecord file;
    file.fileName = name;
    file.sourcePath = u"/in/"_s + name;
    file.destinationPath = u"/out/"_s + name.chopped(4) + u".PNG"_s;
    file.end = end;
    return file;
}

// Five files: two converted, one failed, one stopped while running, one not started.
RunRecord stoppedRun()
{
    // The tests change single entries by index, so the order a to e has to stay: 1 is the failed
    // file, 3 the stopped one and 4 the one not started.
    RunRecord record;
    record.started = QDateTime(QDate(2026, 12, 21), QTime(1, 2, 3));
    record.elapsedMs = 4250;
    record.stopped = true;
    record.settings = {u"/in"_s, u"/out"_s, u"PNG"_s, {}};
    record.files = {
        fileThat(u"a.tga"_s, FileRecord::End::Converted), fileThat(u"b.tga"_s, FileRecord::End::Failed),
        fileThat(u"c.tga"_s, FileRecord::End::Converted), fileThat(u"d.tga"_s, FileRecord::End::Stopped),
        fileThat(u"e.tga"_s, FileRecord::End::NotStarted)};
    // Signal and error line together make up the reason expected in the table: "convert was killed
    // by signal 11: " followed by the line.
    record.files[1].signal = 11;
    record.files[1].errorLines = {u"convert: segmentation fault"_s};
    return record;
}

// Flattens the two columns so that a whole table can be compared at once. Each cell must hold an
// item, because item() returns null for one that was never set.
QStringList tableRows(const QTableWidget *table)
{
    QStringList rows;
    for (int row = 0; row < table->rowCount(); ++row)
        rows << table->item(row, 0)->text() + u" | "_s + table->item(row, 1)->text();
    return rows;
}

} // namespace

// One host serves all the tests, while the folder and the main window are renewed around each of
// them. A test either builds a LastRunDialog directly from a record, or hands the record to the
// run controller and opens the dialog with the main window's button, which is needed where the
// file list has to react.
class tst_LastRunDialog : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void summaryAndTableOfAStoppedRun();
    void buttonWaitsForARun();
    void selectFailedFilesSelectsExactlyThose();
    void selectFailedFilesTellsLookAlikesApart();
    void warningsAreListedAndSelectedApart();
    void saveAsScriptWritesTheRun();
    void scriptIsProposedWhereTheRunWrote();
    void copyPutsSummaryAndTableOnTheClipboard();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_savedCurrent;
    // Fetched again by init() for each test; not to be used once cleanup() has called
    // Form1::unload().
    Form1 *m_form = nullptr;
};

void tst_LastRunDialog::initTestCase()
{
    // Has to come before the first Form1, since windows take their colours from the host while
    // they load.
    setHostApp(std::make_unique<EmbeddedHost>());
}

void tst_LastRunDialog::cleanupTestCase()
{
    // Runs after the last cleanup(), when the form that used the host has been unloaded.
    releaseHostApp();
}

void tst_LastRunDialog::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_savedCurrent = QDir::currentPath();
    // Must come before Form1::instance(): the file list starts on the current directory, and the
    // tests count on it showing this folder.
    QVERIFY(QDir::setCurrent(m_dir->path()));
    // Empty files are enough, as the list goes by name. f.tga is in no record, so it stands for a
    // listed file that the run never touched.
    for (const char *name : {"a.tga", "b.tga", "c.tga", "d.tga", "e.tga", "f.tga"}) {
        QFile file(m_dir->filePath(QString::fromLatin1(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    m_form = &Form1::instance();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
}

void tst_LastRunDialog::cleanup()
{
    // The form goes first, then the current directory moves back, and only then is the folder
    // removed, so that neither still points into it.
    Form1::unload();
    QDir::setCurrent(m_savedCurrent);
    removeTree(m_dir->path());
}

void tst_LastRunDialog::summaryAndTableOfAStoppedRun()
{
    LastRunDialog dialog(stoppedRun());
    // 4250 ms are shown rounded to one decimal, as 4.3 s.
    QCOMPARE(dialog.summary->text(),
             u"Run of 2026-12-21 01:02:03, stopped after 4.3 s: 2 converted, 1 failed, "
             u"0 skipped, 1 stopped, 1 not started."_s);
    // a.tga and c.tga converted without warnings, so they get no row; the others keep the order of
    // the record.
    QCOMPARE(tableRows(dialog.table),
             (QStringList{u"b.tga | convert was killed by signal 11: convert: segmentation fault"_s,
                          u"d.tga | stopped while convert was running"_s, u"e.tga | not started"_s}));
    QVERIFY(dialog.selectFailedButton->isEnabled());

    // b.tga keeps its signal and error line in this copy, but its end now says converted: the end
    // alone must decide the count, the row and the button.
    RunRecord clean = stoppedRun();
    clean.stopped = false;
    for (FileRecord &file : clean.files)
        file.end = FileRecord::End::Converted;
    LastRunDialog allConverted(clean);
    // With nothing stopped, that count drops out of the sentence, while failed, skipped and not
    // started are named even at 0.
    QCOMPARE(allConverted.summary->text(),
             u"Run of 2026-12-21 01:02:03, 4.3 s: 5 converted, 0 failed, 0 skipped, 0 not started."_s);
    QCOMPARE(allConverted.table->rowCount(), 0);
    QVERIFY(!allConverted.selectFailedButton->isEnabled());

    RunRecord kept = clean;
    kept.files[1].end = FileRecord::End::Skipped;
    LastRunDialog keptOne(kept);
    QVERIFY(keptOne.summary->text().endsWith(u"4 converted, 0 failed, 1 skipped, 0 not started."_s));
    QVERIFY(!keptOne.selectFailedButton->isEnabled()); // nothing failed
}

void tst_LastRunDialog::buttonWaitsForARun()
{
    QCOMPARE(ui(m_form).zq_button5->text(), u"&Last run..."_s);
    QVERIFY(!ui(m_form).zq_button5->isEnabled());
    // Handing over a record is what enables the button; no real run is needed.
    ui(m_form).runController->keepRunRecord(stoppedRun());
    QVERIFY(ui(m_form).zq_button5->isEnabled());

    // The script has to exist before the click, because mouseClick() does not return until the
    // modal dialog has been closed.
    ModalScript answers({ModalScript::clickButton(u"Close"_s)});
    QTest::mouseClick(ui(m_form).zq_button5, Qt::LeftButton);
    QCOMPARE(answers.seen().size(), 1);
    QCOMPARE(answers.seen().first().title, u"Last run"_s);
    QCOMPARE(answers.unexpected(), 0);
}

// Two of five failed; one of them has gone from the folder since, and a file of the
// same name as another is listed twice over nothing: what is selected is exactly the
// failed files still listed, whatever was selected before.
void tst_LastRunDialog::selectFailedFilesSelectsExactlyThose()
{
    RunRecord record = stoppedRun();
    record.stopped = false;
    record.files[2].end = FileRecord::End::Skipped; // kept: not to convert again
    record.files[3].end = FileRecord::End::Converted;
    record.files[4].end = FileRecord::End::Failed;
    // No such file is ever created in the folder, so this failure has no row to select and must
    // simply be passed over.
    record.files += fileThat(u"gone.tga"_s, FileRecord::End::Failed);
    FileListBox *list = ui(m_form).file1;
    QCOMPARE(list->names(),
             (QStringList{u"a.tga"_s, u"b.tga"_s, u"c.tga"_s, u"d.tga"_s, u"e.tga"_s, u"f.tga"_s}));
    // a.tga converted and f.tga was not in the run: both are selected beforehand to show that the
    // action replaces the selection instead of adding to it.
    list->setSelected(0, true);
    list->setSelected(5, true);
    ui(m_form).runController->keepRunRecord(record);

    ModalScript answers({ModalScript::clickButton(u"Select failed files"_s)});
    QTest::mouseClick(ui(m_form).zq_button5, Qt::LeftButton);
    QCOMPARE(answers.answered(), 1);
    QList<int> selected;
    for (int row = 0; row < list->count(); ++row)
        if (list->isSelected(row))
            selected << row;
    // Rows 1 and 4 are b.tga and e.tga. The skipped c.tga stays out, as only failures count.
    QCOMPARE(selected, (QList<int>{1, 4}));
    // The current row moves as well, to the first of the failed files.
    QCOMPARE(list->currentIndex().row(), 1);
}

// Two names that show alike, one of them not UTF-8: the one that failed is selected, by its
// bytes, and not the one that converted.
void tst_LastRunDialog::selectFailedFilesTellsLookAlikesApart()
{
    // The byte FF is not valid UTF-8 and is displayed as U+FFFD, while EF BF BD is the proper
    // UTF-8 form of that same character. The two names look the same but must stay different
    // strings.
    const QString stray = decodeFileName("\xff.tga");
    const QString replacement = decodeFileName("\xef\xbf\xbd.tga");
    for (const QString &name : {stray, replacement})
        QVERIFY(writeNativeFile(m_dir->filePath(name), {}));
    FileListBox *list = ui(m_form).file1;
    // The form read the folder in init(), before these two files were made.
    list->refresh();
    QTRY_VERIFY(list->names().contains(stray) && list->names().contains(replacement));
    // Each name fails once, so code that took the first match, or both, would be caught in one of
    // the passes. The second pass also starts with the other name still selected.
    for (const QString &name : {replacement, stray}) {
        RunRecord record;
        record.files = {fileThat(u"a.tga"_s, FileRecord::End::Converted),
                        fileThat(stray, FileRecord::End::Converted),
                        fileThat(replacement, FileRecord::End::Converted)};
        // Index 1 is the stray name and index 2 the replacement, as listed just above.
        record.files[name == stray ? 1 : 2].end = FileRecord::End::Failed;
        ui(m_form).runController->keepRunRecord(record);

        ModalScript answers({ModalScript::clickButton(u"Select failed files"_s)});
        QTest::mouseClick(ui(m_form).zq_button5, Qt::LeftButton);
        QCOMPARE(answers.answered(), 1);
        QStringList selected;
        for (int row = 0; row < list->count(); ++row)
            if (list->isSelected(row))
                selected << list->name(row);
        QCOMPARE(selected, QStringList{name});
    }
}

// In the destination folder, or in the source folder once the destination has gone.
void tst_LastRunDialog::scriptIsProposedWhereTheRunWrote()
{
    QVERIFY(QDir(m_dir->path()).mkpath(u"in"_s) && QDir(m_dir->path()).mkpath(u"out"_s));
    RunRecord record = stoppedRun();
    record.workingFolder = m_dir->path();
    record.settings.sourceFolder = m_dir->filePath(u"in"_s);
    record.settings.destinationFolder = u"out"_s; // as typed: from the run's folder
    // The order matters: the first pass finds the destination and removes it at its end, so the
    // second must fall back to the source folder.
    for (const QString &expected : {m_dir->filePath(u"out"_s), m_dir->filePath(u"in"_s)}) {
        LastRunDialog dialog(record);
        QString proposed;
        // Runs inside the click below, while the file dialog is open. If another kind of window
        // comes up, the proposal stays empty and the comparison fails; closing the dialog means
        // that nothing is saved.
        ModalScript answers({[&proposed](QWidget *modal) {
            auto *files = qobject_cast<QFileDialog *>(modal);
            proposed = files ? files->directory().absolutePath() : QString();
            modal->close();
        }});
        dialog.saveButton->click();
        QCOMPARE(proposed, expected);
        // Also holds in the second pass, since removing a folder that is already gone counts as
        // success.
        QVERIFY(QDir(m_dir->filePath(u"out"_s)).removeRecursively());
    }
}

// Files converted with warnings: counted apart, listed with their first warning beside the
// failures (each reason without the name again), and selected by their own action.
void tst_LastRunDialog::warningsAreListedAndSelectedApart()
{
    RunRecord record = stoppedRun();
    record.stopped = false;
    record.files[1].reason = u"convert exited with status 1"_s;
    // Without signal and error lines, the given reason is all that is left to fill the row.
    record.files[1].signal = 0;
    record.files[1].errorLines.clear();
    // The file's end stays Converted; the warning is a mark beside it, not an end of its own.
    record.files[2].warnings = true;
    record.files[2].errorLines = {u"convert: Premature end of JPEG file `/in/c.tga'"_s};
    record.files[3].end = FileRecord::End::Converted;
    record.files[4].end = FileRecord::End::Converted;
    LastRunDialog dialog(record);
    // Four files converted, but the one with warnings is taken out of that number: 3 and 1, not 4
    // and 1.
    QCOMPARE(dialog.summary->text(), u"Run of 2026-12-21 01:02:03, 4.3 s: 3 converted, 1 with warnings, "
                                     u"1 failed, 0 skipped, 0 not started."_s);
    QCOMPARE(tableRows(dialog.table),
             (QStringList{
                 u"b.tga | convert exited with status 1"_s,
                 u"c.tga | converted, with warnings: convert: Premature end of JPEG file `/in/c.tga'"_s}));
    QVERIFY(dialog.selectFailedButton->isEnabled() && dialog.selectWarnedButton->isEnabled());

    ui(m_form).runController->keepRunRecord(record);
    ModalScript answers({ModalScript::clickButton(u"Select files with warnings"_s)});
    QTest::mouseClick(ui(m_form).zq_button5, Qt::LeftButton);
    QCOMPARE(answers.answered(), 1);
    QStringList selected;
    for (int row = 0; row < ui(m_form).file1->count(); ++row)
        if (ui(m_form).file1->isSelected(row))
            selected << ui(m_form).file1->name(row);
    // The failed b.tga must not come along with this action.
    QCOMPARE(selected, QStringList{u"c.tga"_s});

    // The error line of c.tga stays in the record, so this shows that the mark, not the text,
    // enables the button.
    for (FileRecord &file : record.files)
        file.warnings = false;
    QVERIFY(!LastRunDialog(record).selectWarnedButton->isEnabled());
}

// Saved through the program's own file dialog: the script as the run makes it, executable;
// a file of that name is replaced only when the user says so.
void tst_LastRunDialog::saveAsScriptWritesTheRun()
{
    const RunRecord record = stoppedRun();
    LastRunDialog dialog(record);
    const QString path = m_dir->filePath(u"redo it.sh"_s);
    {
        // Each script lives in its own block, so it is gone before the next one is made and cannot
        // answer that one's windows.
        ModalScript answers({ModalScript::chooseFile(path)});
        dialog.saveButton->click();
        QCOMPARE(answers.seen().size(), 1);
        QCOMPARE(answers.seen().first().title, u"Save as script"_s);
    }
    // Compared byte for byte with what runScript() makes of the same record.
    QCOMPARE(readNativeFile(path), runScript(record));
    QVERIFY(QFileInfo(path).permissions() & QFileDevice::ExeOwner);
    QCOMPARE(dialog.note->text(), u"Saved as "_s + path);

    QFile other(path);
    // Puts known content under the same name, so that the steps below can tell whether the file
    // was replaced.
    QVERIFY(other.open(QIODevice::WriteOnly | QIODevice::Truncate) && other.write("mine") == 4);
    // Closed before the next save, so that the four bytes are on disk and not still in the buffer.
    other.close();
    {
        ModalScript answers(
            {ModalScript::chooseFile(path), ModalScript::press(QMessageBox::No), ModalScript::cancelInput()});
        dialog.saveButton->click();
        QCOMPARE(answers.seen().size(), 3); // asked, declined, then the file dialog again: cancelled
        QCOMPARE(answers.seen().at(1).kind, u"message"_s);
    }
    // Declining must leave the file exactly as it was.
    QCOMPARE(readNativeFile(path), QByteArray("mine"));
    {
        ModalScript answers({ModalScript::chooseFile(path), ModalScript::press(QMessageBox::Yes)});
        dialog.saveButton->click();
        // Two answers are enough here: after a yes the file dialog does not come back.
        QCOMPARE(answers.answered(), 2);
    }
    QCOMPARE(readNativeFile(path), runScript(record));
}

// A name that is not UTF-8 is shown and copied as the file list shows it, also in a reason.
void tst_LastRunDialog::copyPutsSummaryAndTableOnTheClipboard()
{
    RunRecord record = stoppedRun();
    record.files[1] = fileThat(decodeFileName("b\xff.tga"), FileRecord::End::Skipped);
    // The reason holds the path with the undecodable byte still in its internal form, so the
    // dialog has to make it displayable there as well as in the name column.
    record.files[1].reason = u"\""_s + record.files[1].destinationPath + u"\" exists already"_s;
    LastRunDialog dialog(record);
    QCOMPARE(tableRows(dialog.table).value(0), u"b\uFFFD.tga | \"/out/b\uFFFD.PNG\" exists already"_s);
    dialog.copyButton->click();
    // The summary comes first, then one line for each row with a tab between name and reason; the
    // last row ends with a line break too.
    QCOMPARE(QGuiApplication::clipboard()->text(),
             dialog.summary->text() + u"\nb\uFFFD.tga\t\"/out/b\uFFFD.PNG\" exists already\n"_s
                 + u"d.tga\tstopped while convert was running\ne.tga\tnot started\n"_s);
}

QTEST_MAIN(tst_LastRunDialog)
#include "tst_lastrundialog.moc"
