#include "ui/mainwindow/keptselection.h"

#include <QItemSelection>
#include <QScrollBar>
#include <QSet>

#include "ui/mainwindow/filelistbox.h"

namespace {

QSet<QString> selectedNames(const FileListBox &list)
{
    QSet<QString> names;
    for (const QItemSelectionRange &range : list.selectionModel()->selection())
        for (int row = range.top(); row <= range.bottom(); ++row)
            names.insert(list.name(row));
    return names;
}

// One range for each run of neighbouring rows: a folder of 100,000 selected files is one.
QItemSelection rowsNamed(const FileListBox &list, const QSet<QString> &names)
{
    QItemSelection selection;
    const QStringList listed = list.names();
    for (int row = 0; row < listed.size(); ++row) {
        if (!names.contains(listed.at(row)))
            continue;
        int last = row;
        while (last + 1 < listed.size() && names.contains(listed.at(last + 1)))
            ++last;
        selection.select(list.model()->index(row, 0), list.model()->index(last, 0));
        row = last;
    }
    return selection;
}

} // namespace

void rereadKeepingSelection(FileListBox &list, const std::function<void()> &reread)
{
    const QSet<QString> names = selectedNames(list);
    const QModelIndex current = list.currentIndex();
    const QString currentName = current.isValid() ? list.name(current.row()) : QString();
    const int scrolled = list.verticalScrollBar()->value();
    reread();
    if (!names.isEmpty())
        list.selectionModel()->select(rowsNamed(list, names), QItemSelectionModel::ClearAndSelect);
    if (const qsizetype row = list.names().indexOf(currentName); !currentName.isEmpty() && row >= 0)
        list.selectionModel()->setCurrentIndex(list.model()->index(int(row), 0),
                                               QItemSelectionModel::NoUpdate);
    list.verticalScrollBar()->setValue(scrolled);
}
