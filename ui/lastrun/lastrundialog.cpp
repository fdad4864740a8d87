/*
 * Presents the record of a finished run and offers actions on it. The constructor fills the
 * summary and the table from its own copy of the record, then wires the buttons. The two select
 * buttons and Close end the dialog with a result code and leave the selecting to the caller.
 * Saving and copying keep it open and report in the note below the table.
 */
#include "ui/lastrun/lastrundialog.h"

#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSaveFile>
#include <QTableWidget>
#include <QVBoxLayout>

#include "engine/files/nativename.h"
#include "engine/run/runscript.h"
#include "engine/run/runsummary.h"

namespace {

// Mode 755: the owner may read, write and run the script, everyone else read and run it.
constexpr QFileDevice::Permissions ScriptPermissions =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
    | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;

// Writes the whole script or nothing: an older file of that name stays until it is complete.
QString writeScript(const QString &path, const QByteArray &script)
{
    QSaveFile file(path);
    // write() returns the number of bytes taken, or -1 on an error, so a short write counts as a
    // failure too.
    if (!file.open(QIODevice::WriteOnly) || file.write(script) != script.size()) {
        file.cancelWriting();
        return file.errorString();
    }
    if (!file.commit())
        return file.errorString();
    // The new file has its final name only after commit(), so the permissions are set here and not
    // earlier.
    QFile::setPermissions(path, ScriptPermissions);
    // An empty text means success; saveAsScript() tests for that.
    return {};
}

} // namespace

LastRunDialog::LastRunDialog(RunRecord record, QWidget *parent)
    : QDialog(parent)
    , summary(new QLabel(this))
    , table(new QTableWidget(this))
    , selectFailedButton(new QPushButton(QStringLiteral("Select failed files"), this))
    , selectWarnedButton(new QPushButton(QStringLiteral("Select files with warnings"), this))
    , saveButton(new QPushButton(QStringLiteral("Save as script..."), this))
    , copyButton(new QPushButton(QStringLiteral("Copy"), this))
    , closeButton(new QPushButton(QStringLiteral("Close"), this))
    , note(new QLabel(this))
    , m_record(std::move(record))
{
    setObjectName(QStringLiteral("LastRunDialog"));
    setWindowTitle(QStringLiteral("Last run"));
    setModal(true);
    summary->setText(runSummary(m_record));
    summary->setWordWrap(true);
    summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    fillTable();
    // selectFilesNotConverted() takes its files from the same function, so the button is enabled
    // just when there are files to look for in the list.
    selectFailedButton->setEnabled(!filesToConvertAgain(m_record).isEmpty());
    selectFailedButton->setToolTip(
        QStringLiteral("Select the files that did not convert, to process them again."));
    selectWarnedButton->setEnabled(m_record.countWithWarnings() > 0);
    selectWarnedButton->setToolTip(
        QStringLiteral("Select the files that were converted but made the converter complain, to look at "
                       "them."));
    // Enter closes the dialog unless another button has the focus.
    closeButton->setDefault(true);

    auto *buttons = new QHBoxLayout;
    for (QPushButton *button : {selectFailedButton, selectWarnedButton, saveButton, copyButton})
        buttons->addWidget(button);
    buttons->addStretch();
    buttons->addWidget(closeButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(summary);
    layout->addWidget(table);
    layout->addWidget(note);
    layout->addLayout(buttons);
    resize(720, 360);

    // done() ends exec() with the given code. Closed equals QDialog::Rejected (0), so Escape gives
    // the same result as the Close button, while SelectFailed is 1 and SelectWarned is 2.
    connect(selectFailedButton, &QPushButton::clicked, this, [this] { done(SelectFailed); });
    connect(selectWarnedButton, &QPushButton::clicked, this, [this] { done(SelectWarned); });
    connect(saveButton, &QPushButton::clicked, this, [this] { saveAsScript(); });
    connect(copyButton, &QPushButton::clicked, this, [this] { copy(); });
    connect(closeButton, &QPushButton::clicked, this, [this] { done(Closed); });
}

void LastRunDialog::fillTable()
{
    const QList<FileRecord> missed = filesToReview(m_record);
    table->setColumnCount(2);
    table->setHorizontalHeaderLabels({QStringLiteral("File"), QStringLiteral("Reason")});
    // The rows must exist before the loop below, since setItem() does not add any.
    table->setRowCount(static_cast<int>(missed.size()));
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setTabKeyNavigation(false); // Tab goes on to the buttons
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    // Names (in reasons too) are shown as the file list shows them.
    for (int row = 0; row < missed.size(); ++row) {
        table->setItem(row, 0, new QTableWidgetItem(displayFileName(missed.at(row).fileName)));
        table->setItem(row, 1, new QTableWidgetItem(displayFileName(fileReason(missed.at(row)))));
    }
    // Measured after the rows are filled, so that the column fits the longest name; the reasons
    // take the remaining width.
    table->resizeColumnToContents(0);
}

namespace {

// Where the run wrote, else where it read; relative folders count from the run's own folder.
QString scriptFolder(const RunRecord &record)
{
    const QDir working(record.workingFolder);
    // The first folder that is set and exists wins. With working folder /work and destination
    // "out", the result is /work/out if that exists; otherwise the source folder is tried, then
    // the current directory. An absolute folder is taken as it stands.
    for (const QString &folder : {record.settings.destinationFolder, record.settings.sourceFolder})
        if (!folder.isEmpty() && working.exists(folder))
            return working.absoluteFilePath(folder);
    return QDir::currentPath();
}

} // namespace

void LastRunDialog::saveAsScript()
{
    const QString path =
        askScriptPath(this, QDir(scriptFolder(m_record)).filePath(QStringLiteral("pictomill-run.sh")));
    if (path.isEmpty())
        return;
    const QString error = writeScript(path, runScript(m_record));
    if (!error.isEmpty()) {
        // A failure returns before the note is set, so the note still tells of the last action
        // that succeeded.
        QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Pictomill"),
                        QStringLiteral("The script could not be saved as \"%1\": %2").arg(path, error),
                        QMessageBox::Ok, this);
        box.exec();
        return;
    }
    note->setText(QStringLiteral("Saved as %1").arg(path));
}

void LastRunDialog::copy()
{
    // The report is made readable as a whole, because file names can occur anywhere in it.
    QGuiApplication::clipboard()->setText(displayFileName(runReportText(m_record)));
    note->setText(QStringLiteral("Copied to the clipboard"));
}

QString askScriptPath(QWidget *owner, const QString &proposedPath)
{
    QFileDialog dialog(owner, QStringLiteral("Save as script"));
    // Set before the other properties, as Qt asks for this option.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Accepts a name that does not exist yet.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters({QStringLiteral("Shell scripts (*.sh)"), QStringLiteral("All files (*)")});
    // Added when the typed name has no suffix: "run" becomes "run.sh".
    dialog.setDefaultSuffix(QStringLiteral("sh"));
    dialog.setWindowModality(Qt::WindowModal);
    // A full path also opens the dialog in that path's folder.
    dialog.selectFile(proposedPath);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles().value(0);
}
