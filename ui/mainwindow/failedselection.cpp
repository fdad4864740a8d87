/*
 * Selects files of a past run in the file list. The two public functions choose the records, and
 * selectFiles() matches their names against the rows shown.
 */
#include "ui/mainwindow/failedselection.h"

#include <QItemSelection>
#include <QItemSelectionModel>
#include <QSet>

#include "engine/run/runsummary.h"
#include "ui/mainwindow/filelistbox.h"

namespace {

int selectFiles(FileListBox &list, const QList<FileRecord> &files)
{
    QSet<QString> names;
    for (const FileRecord &file : files)
        names.insert(file.fileName);
    QItemSelection selection;
    QModelIndex first;
    const QStringList listed = list.names();
    for (int row = 0; row < listed.size(); ++row) {
        if (!names.contains(listed.at(row)))
            continue;
        const QModelIndex index = list.model()->index(row, 0);
        selection.select(index, index);
        if (!first.isValid())
            first = index;
    }
    // Applied in one call, so the view gets a single selection change. Without a match this clears
    // the selection, and the count returned is 0.
    list.selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    if (first.isValid()) {
        // NoUpdate moves the current row without touching the selection just made.
        list.selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
        list.scrollTo(first);
    }
    return static_cast<int>(selection.indexes().size());
}

} // namespace

int selectFilesNotConverted(FileListBox &list, const RunRecord &record)
{
    return selectFiles(list, filesToConvertAgain(record));
}

int selectFilesWithWarnings(FileListBox &list, const RunRecord &record)
{
    return selectFiles(list, filesWithWarnings(record));
}
