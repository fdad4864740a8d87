#include "ui/mainwindow/keptselection.h"

#include <QItemSelection>
#include <QScrollBar>
#include <QSet>

#include <memory>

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

// What the list shows of its rows before it reads its folder again.
struct Kept {
    QString folder;
    QSet<QString> names;
    QString currentName;
    int scrolled = 0;
};

Kept keptFrom(const FileListBox &list)
{
    const QModelIndex current = list.currentIndex();
    return {list.path(), selectedNames(list), current.isValid() ? list.name(current.row()) : QString(),
            list.verticalScrollBar()->value()};
}

void restore(FileListBox &list, const Kept &kept)
{
    if (!kept.names.isEmpty())
        list.selectionModel()->select(rowsNamed(list, kept.names), QItemSelectionModel::ClearAndSelect);
    if (const qsizetype row = list.names().indexOf(kept.currentName); !kept.currentName.isEmpty() && row >= 0)
        list.selectionModel()->setCurrentIndex(list.model()->index(int(row), 0),
                                               QItemSelectionModel::NoUpdate);
    list.verticalScrollBar()->setValue(kept.scrolled);
}

} // namespace

void rereadKeepingSelection(FileListBox &list, const std::function<void()> &reread)
{
    const Kept kept = keptFrom(list);
    reread();
    if (!list.isListing())
        return restore(list, kept);
    // A tree is walked in the background: its rows are all back once the walk has ended.
    auto once = std::make_shared<QMetaObject::Connection>();
    *once = QObject::connect(&list, &FileListBox::listingDone, &list, [&list, kept, once] {
        QObject::disconnect(*once);
        if (list.path() == kept.folder)
            restore(list, kept);
    });
}
