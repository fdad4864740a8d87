#include "ui/mainwindow/folderpicker.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace {

// Opens the dialog beside the initial folder with that folder selected, so that accepting
// at once returns it, as the folder browsers of other desktops do.
void preselect(QFileDialog &dialog, const QString &initialFolder)
{
    if (initialFolder.isEmpty())
        return;
    const QFileInfo folder(QDir::cleanPath(initialFolder));
    if (!folder.isDir())
        return;
    const QString path = folder.absoluteFilePath();
    if (folder.isRoot()) {
        dialog.setDirectory(path);
        return;
    }
    dialog.setDirectory(folder.absolutePath());
    dialog.selectFile(path);
}

} // namespace

QString BrowseForFolder(QWidget *owner, const QString &title, const QString &initialFolder)
{
    QFileDialog dialog(owner, title);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setWindowModality(Qt::WindowModal);
    preselect(dialog, initialFolder);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    QString chosen = dialog.selectedFiles().value(0);
    // A path is handed on as text to other programs; a NUL would cut it short there.
    chosen.remove(QChar(u'\0'));
    return chosen;
}
