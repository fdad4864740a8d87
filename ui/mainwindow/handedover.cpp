#include "ui/mainwindow/handedover.h"

#include <QEventLoop>
#include <QHash>
#include <QItemSelection>

#include <algorithm>
#include <thread>
#include <vector>

#include "engine/files/nativename.h"
#include "ui/mainwindow/filelistbox.h"

StartPaths resolveStartPathsPainting(const QStringList &paths, const QString &workingFolder,
                                     bool includeSubfolders)
{
    StartPaths start;
    QEventLoop loop;
    // Posted, not called: an exit asked for before the loop runs would be forgotten by exec().
    std::thread worker([&] {
        start = resolveStartPaths(paths, workingFolder, includeSubfolders);
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // A signal to end the program leaves every event loop: the result is still awaited whole.
    worker.join();
    return start;
}

namespace {

// Sorted rows as ranges of consecutive rows: one range per run of neighbours.
QItemSelection selectionOfRows(std::vector<int> rows, const QAbstractItemModel *model)
{
    std::sort(rows.begin(), rows.end());
    QItemSelection selection;
    for (size_t i = 0; i < rows.size();) {
        size_t last = i;
        while (last + 1 < rows.size() && rows[last + 1] <= rows[last] + 1)
            ++last;
        selection.select(model->index(rows[i], 0), model->index(rows[last], 0));
        i = last + 1;
    }
    return selection;
}

} // namespace

void selectNamesInList(FileListBox *list, const QStringList &names, QStringList &notes)
{
    const QStringList listed = list->names();
    QHash<QString, int> rowOf;
    rowOf.reserve(listed.size());
    for (int row = 0; row < listed.size(); ++row)
        rowOf.insert(listed.at(row), row);
    std::vector<int> rows;
    rows.reserve(size_t(names.size()));
    for (const QString &name : names) {
        const auto found = rowOf.constFind(name);
        if (found == rowOf.cend())
            notes << QStringLiteral("Not selected: \"%1\" is not listed under the wildcard \"%2\".")
                         .arg(displayFileName(name), list->pattern());
        else
            rows.push_back(*found);
    }
    list->clearSelection();
    if (rows.empty())
        return;
    const QModelIndex first = list->model()->index(rows.front(), 0);
    list->selectionModel()->select(selectionOfRows(std::move(rows), list->model()),
                                   QItemSelectionModel::Select);
    list->selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
    list->scrollTo(first);
}

void waitForTheTree(FileListBox *list)
{
    if (!list->isListing())
        return;
    QEventLoop loop;
    QObject::connect(list, &FileListBox::listingDone, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}
