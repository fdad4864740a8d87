#include "ui/runcontroller.h"

#include <QApplication>
#include <QCheckBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>

#include <algorithm>
#include <stdexcept>

#include "engine/functionargs.h"
#include "engine/nativename.h"
#include "host/host.h"
#include "ui/filelistbox.h"
#include "ui/form1.h"
#include "ui/hostrunreporter.h"
#include "ui/inputblocker.h"

const QString NoDestinationQuestion =
    QStringLiteral("A destination folder has not been specified, or (Use dest folder) has bot been checked,")
    + QStringLiteral("\r\n")
    + QStringLiteral("The files will be saved to the source folder.  Do you want to continue?");

namespace {

QString selectedFormat(const QListWidget *list)
{
    const QList<QListWidgetItem *> selected = list->selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->text();
}

QList<OperationArgument> checkedOperations(const QListWidget *list)
{
    QList<OperationArgument> operations;
    for (int row = 0; row < list->count(); ++row)
        if (list->item(row)->checkState() == Qt::Checked)
            operations.append(row < FunctionArgs.size() ? FunctionArgs.at(row) : OperationArgument{});
    return operations;
}

// Asking the selection about one row walks all of its ranges, which in a folder of many
// files with many picked one by one takes far longer than the run's start may: the ranges
// are read once instead.
QList<bool> selectedRows(const FileListBox *files)
{
    QList<bool> selected(files->count(), false);
    const QItemSelection selection = files->selectionModel()->selection();
    for (const QItemSelectionRange &range : selection)
        for (int row = std::max(range.top(), 0); row <= range.bottom() && row < selected.size(); ++row)
            selected[row] = true;
    return selected;
}

QList<FileRow> fileRows(const FileListBox *files)
{
    const QStringList names = files->names();
    const QList<bool> selected = selectedRows(files);
    QList<FileRow> rows;
    rows.reserve(names.size());
    for (int row = 0; row < names.size(); ++row)
        rows.append({row, names.at(row), selected.at(row)});
    return rows;
}

bool confirmSourceFolder(QWidget *parent)
{
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Pictomill"), NoDestinationQuestion,
                    QMessageBox::Yes | QMessageBox::No, parent);
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

// The window's side of a run: messages, repainting between waits, re-reading the file list.
class FormRunView : public RunView {
public:
    explicit FormRunView(Form1 &form)
        : m_form(form)
    {}

    void showMessage(const QString &text) override
    {
        QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Pictomill"), displayFileName(text),
                        QMessageBox::Ok, &m_form);
        box.exec();
    }
    // Input is discarded by the blocker, so everything else may run: painting, the host's
    // status display, timers.
    void processEventsBetweenWaits() override { QCoreApplication::processEvents(QEventLoop::AllEvents); }
    void rereadFileList() override { m_form.file1->refresh(); }

private:
    Form1 &m_form;
    InputBlocker m_blocker;
};

// Shows the busy pointer while it lives, whichever way the run ends.
struct BusyPointer {
    BusyPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyPointer() { QApplication::restoreOverrideCursor(); }
};

} // namespace

RunInputs readRunInputs(const Form1 &form)
{
    RunInputs inputs;
    inputs.settings.sourceFolder = form.Text1->text();
    inputs.settings.destinationFolder = form.Check1->isChecked() ? form.Text2->text() : form.Text1->text();
    inputs.settings.format = selectedFormat(form.List2);
    inputs.settings.operations = checkedOperations(form.List1);
    inputs.files = fileRows(form.file1);
    return inputs;
}

std::optional<RunOutcome> processSelectedFiles(Form1 &form, const RunTuning &tuning)
{
    if (!form.Check1->isChecked() && !confirmSourceFolder(&form))
        return std::nullopt;
    if (!HostApp)
        throw std::runtime_error("No host application to report to");
    BusyPointer busy;
    FormRunView view(form);
    HostRunReporter reporter(*HostApp);
    return runConversion(readRunInputs(form), reporter, view, tuning);
}
