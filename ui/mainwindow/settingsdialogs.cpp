/*
 * Builds a modal file dialog on the stack for each question, sets it up through the shared
 * prepare(), and turns the answer into a plain value. Cancelling gives an empty path, which
 * callers must check for.
 */
#include "ui/mainwindow/settingsdialogs.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QUrl>

#include "engine/settings/settingsfile.h"
#include "engine/settings/shippedsettings.h"

namespace {

void prepare(QFileDialog &dialog)
{
    // Set before the other properties, as Qt asks. Only Qt's own dialog has the grid layout that
    // the save dialog's extra box is added to.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setNameFilters(
        {QStringLiteral("Pictomill settings (*.%1)").arg(QLatin1String(SettingsFileExtension)),
         QStringLiteral("All files (*)")});
    // A name typed without an extension gets this one: "web" is saved as "web.pictomill".
    dialog.setDefaultSuffix(QLatin1String(SettingsFileExtension));
    // setSidebarUrls() replaces the list, so the shipped folder is appended to the places already
    // there.
    QList<QUrl> places = dialog.sidebarUrls();
    if (const QString shipped = shippedSettingsFolder(); !shipped.isEmpty())
        places << QUrl::fromLocalFile(shipped);
    dialog.setSidebarUrls(places);
}

} // namespace

QString askSettingsToOpen(QWidget *owner)
{
    QFileDialog dialog(owner, QStringLiteral("Open settings"));
    prepare(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDirectory(QDir::currentPath());
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles().value(0);
}

SettingsSaveChoice askSettingsToSave(QWidget *owner)
{
    QFileDialog dialog(owner, QStringLiteral("Save settings"));
    prepare(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDirectory(QDir::currentPath());
    // Owned by the dialog and gone with it, so its state is read before the function returns.
    auto *destinationToo = new QCheckBox(QStringLiteral("Save the &destination folder too"), &dialog);
    destinationToo->setObjectName(QStringLiteral("destinationToo"));
    // Qt's own dialog lays itself out on a grid: the box goes on a row of its own below it.
    if (auto *grid = qobject_cast<QGridLayout *>(dialog.layout()))
        grid->addWidget(destinationToo, grid->rowCount(), 0, 1, -1);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return {dialog.selectedFiles().value(0), destinationToo->isChecked()};
}
