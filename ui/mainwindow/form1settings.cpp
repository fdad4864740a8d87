// The main window's settings files: what Save settings... writes and Open settings... applies.
#include "ui/mainwindow/form1.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QSaveFile>

#include <utility>

#include "engine/commands/functionargs.h"
#include "engine/files/nativename.h"
#include "engine/formats/formatprobe.h"
#include "engine/settings/settingsfile.h"
#include "ui/mainwindow/filelistbox.h"
#include "ui/mainwindow/keptselection.h"
#include "ui/mainwindow/settingsdialogs.h"

namespace {

// A settings file is a page of text; anything far larger is no settings file.
constexpr qint64 LargestSettingsFile = 1 << 20;

// The save format's row; the list writes "TIFF " with a blank, which a person leaves out.
QListWidgetItem *formatRow(const QListWidget *list, const QString &format)
{
    // Both sides are trimmed, so "TIFF" from a file finds the row "TIFF ". The comparison is
    // case-sensitive, and the first match wins.
    for (int row = 0; row < list->count(); ++row)
        if (list->item(row)->text().trimmed() == format.trimmed())
            return list->item(row);
    return nullptr;
}

// An empty string means that the format can be used. applySettingsFile() hands this check to the
// reader, so a bad format is refused along with the file's other problems.
QString formatProblem(const QListWidget *list, const QString &format)
{
    const QListWidgetItem *row = formatRow(list, format);
    if (!row)
        return QStringLiteral("\"%1\" is no save format of the list.").arg(format);
    // markUnwritableFormats() takes this flag from a row once the background trials have ended.
    // Until then such a format still passes, which is why openSettingsFileOnceFormatsKnown() waits
    // for them.
    if (!(row->flags() & Qt::ItemIsEnabled))
        return QStringLiteral("%1 cannot be written by the installed ImageMagick.")
            .arg(row->text().trimmed());
    return {};
}

void showMessage(QWidget *owner, const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Pictomill"), text, QMessageBox::Ok, owner);
    box.exec();
}

} // namespace

// Gathers the window's present state without changing it. Without the destination folder that
// field stays unset, and applySettingsFile() leaves a control alone when its field is unset.
SettingsFile Form1::settingsFile(bool withDestinationFolder) const
{
    SettingsFile settings;
    // List1 and FunctionArgs are tied by row number alone, so both must keep the same order. A
    // ticked row beyond the end of FunctionArgs is left out.
    for (int row = 0; row < List1->count(); ++row)
        if (List1->item(row)->checkState() == Qt::Checked && row < FunctionArgs.size())
            settings.operations.append({List1->item(row)->text(), FunctionArgs.at(row).answers});
    settings.saveFormat = saveFormat().trimmed();
    settings.wildcard = Pattern1->currentText();
    settings.useDestinationFolder = usesDestinationFolder();
    if (withDestinationFolder)
        settings.destinationFolder = destinationFolder();
    settings.useAllCores = usesAllCores();
    settings.nameTemplate = nameTemplate();
    settings.includeSubfolders = Check4->isChecked();
    settings.keepFileDates = keepsSourceDates();
    return settings;
}

// All or nothing: the whole text is read and checked before the first control changes, so a file
// with a problem leaves the window as it was. The returned list holds the problems and is empty on
// success.
QStringList Form1::applySettingsFile(const QByteArray &text)
{
    const SettingsFileRead read =
        readSettingsFile(text, [this](const QString &format) { return formatProblem(List2, format); });
    if (!read.isGood())
        return read.problems;
    const SettingsFile &settings = read.settings;
    // setCheckState() makes the list signal a changed item inside the loop below, and the flag is
    // up for that time. Its former value is put back afterwards, not plain false, so a caller that
    // had already raised it keeps it raised.
    const bool ticking = std::exchange(m_tickingWithAnswers, true);
    for (int row = 0; row < List1->count(); ++row) {
        QListWidgetItem *item = List1->item(row);
        // Index of the operation whose name is this row's text, or -1. The search stops at the
        // first match: with operations B, A, B the row B gets 0. The same index is used in
        // read.arguments, so the two lists must run in parallel.
        qsizetype given = -1;
        for (qsizetype i = 0; i < settings.operations.size() && given < 0; ++i)
            if (settings.operations.at(i).row == item->text())
                given = i;
        // The arguments go in before the tick, so that whatever reacts to the tick finds the new
        // ones. A row that the file doesn't name keeps its old arguments.
        if (given >= 0 && row < FunctionArgs.size())
            FunctionArgs[row] = read.arguments.at(given);
        // The file replaces the whole set of ticks: a row it doesn't name is unticked. The
        // settings below differ, as one that is missing leaves its control unchanged.
        item->setCheckState(given >= 0 ? Qt::Checked : Qt::Unchecked);
    }
    m_tickingWithAnswers = ticking;
    if (settings.saveFormat) {
        List2->clearSelection();
        if (QListWidgetItem *row = formatRow(List2, *settings.saveFormat))
            List2->setCurrentItem(row);
    }
    // The list takes the wildcard as typing it would (code raises no edit), and the selection
    // stays on the names still listed: a settings file chooses no files.
    if (settings.wildcard)
        rereadKeepingSelection(*file1, [this, &settings] {
            // Capturing by reference works because rereadKeepingSelection() runs this before it
            // returns; only the restoring of the selection may come later, and that uses its own
            // copies.
            Pattern1->setCurrentText(*settings.wildcard);
            Pattern1_Change();
        });
    if (settings.destinationFolder)
        Text2->setText(*settings.destinationFolder);
    if (settings.useDestinationFolder)
        Check1->setChecked(*settings.useDestinationFolder);
    if (settings.useAllCores)
        Check2->setChecked(*settings.useAllCores);
    if (settings.nameTemplate)
        Combo1->setCurrentText(*settings.nameTemplate);
    if (settings.includeSubfolders)
        Check4->setChecked(*settings.includeSubfolders);
    if (settings.keepFileDates)
        Check5->setChecked(*settings.keepFileDates);
    return {};
}

// Returns true only if the settings were applied. Every failure, from a missing file to a problem
// found by the reader, ends in the same list and is shown in one message.
bool Form1::openSettingsFile(const QString &path)
{
    const QFileInfo info(path);
    QStringList problems;
    QFile file(path);
    // The size is tested before anything is read, so a huge file is never loaded into memory. The
    // limit is 1 << 20, or 1,048,576 bytes, and a file of exactly that size still passes.
    if (!info.isFile())
        problems << QStringLiteral("It is no file.");
    else if (info.size() > LargestSettingsFile)
        problems << QStringLiteral("It is far too large for a settings file.");
    else if (!file.open(QIODevice::ReadOnly))
        problems << file.errorString();
    else
        problems = applySettingsFile(file.readAll());
    if (problems.isEmpty())
        return true;
    showMessage(this, QStringLiteral("The settings of \"%1\" were not applied:\n\n%2")
                          .arg(displayFileName(path), problems.join(u'\n')));
    return false;
}

// Applies the file at once when no check of the formats is running, otherwise when the check ends.
// The connection fires a single time, so a later run of the probe doesn't apply the file again,
// and it goes away with the window.
void Form1::openSettingsFileOnceFormatsKnown(const QString &path)
{
    if (!m_formatProbe || !m_formatProbe->isRunning()) {
        openSettingsFile(path);
        return;
    }
    // Queued: the rows are greyed first, and the message waits until the check is done with.
    connect(
        m_formatProbe, &FormatProbe::finished, this, [this, path] { openSettingsFile(path); },
        static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
}

void Form1::zq_button7_Click()
{
    // An empty path means that no file was chosen, and nothing happens then.
    const QString path = askSettingsToOpen(this);
    if (!path.isEmpty())
        openSettingsFile(path);
}

void Form1::zq_button8_Click()
{
    const SettingsSaveChoice choice = askSettingsToSave(this);
    if (choice.path.isEmpty())
        return;
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failure
    // at any step leaves an earlier settings file intact.
    QSaveFile file(choice.path);
    if (!file.open(QIODevice::WriteOnly)
        || file.write(writeSettingsFile(settingsFile(choice.withDestinationFolder))) < 0 || !file.commit())
        showMessage(this, QStringLiteral("The settings could not be saved to \"%1\": %2")
                              .arg(displayFileName(choice.path), file.errorString()));
}
