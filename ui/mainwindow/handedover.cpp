/*
 * Turns paths handed to the program into selected rows of the file list.
 * resolveHandedOverPainting() resolves them on a worker thread while a local event loop keeps the
 * window painting, and the result carries row numbers ready for selectRowsInList(). Where only
 * names are known, selectNamesInList() looks the rows up first and ends in the same function. For
 * a tree, waitForTheTree() has to come before a selection by name, since names not yet listed
 * would be noted as missing.
 */
#include "ui/mainwindow/handedover.h"

#include <QEventLoop>
#include <QHash>
#include <QItemSelection>

#include <algorithm>
#include <thread>
#include <vector>

#include "engine/files/nativename.h"
#include "engine/listing/filelisting.h"
#include "engine/listing/wildcard.h"
#include "ui/mainwindow/filelistbox.h"

namespace {

QString notListed(const QString &name, const QString &pattern)
{
    return QStringLiteral("Not selected: \"%1\" is not listed under the wildcard \"%2\".")
        .arg(displayFileName(name), pattern);
}

// The rows of the selected names among the listing's entries shown, by entry: no name is
// compared, and no string made.
RowsToSelect rowsOfEntries(const StartPaths &start, const QList<int> &shown, const QString &pattern,
                           QStringList &unlisted)
{
    // Reverse table from a listing entry to its row, with -1 for entries the pattern hides. With
    // shown = {4, 7}, rowOf[4] is 0, rowOf[7] is 1 and the rest stay -1. Each entry number must be
    // below the listing's size.
    std::vector<int> rowOf(size_t(start.listing->size()), -1);
    for (int row = 0; row < shown.size(); ++row)
        rowOf[size_t(shown.at(row))] = row;
    RowsToSelect found;
    found.rows.reserve(size_t(start.entries.size()));
    for (qsizetype i = 0; i < start.entries.size(); ++i) {
        // start.entries and start.selected run in parallel: the same i gives a path's entry and
        // its name. A negative entry has no place in the listing and is noted like a hidden one.
        const int entry = start.entries.at(i);
        const int row = entry >= 0 ? rowOf[size_t(entry)] : -1;
        if (row < 0)
            unlisted << notListed(start.selected.at(i), pattern);
        else
            found.rows.push_back(row);
    }
    // Taken before the sort, because the current row is that of the first name given, not the
    // topmost. Rows found as 5, 2 make 5 current and are then sorted to 2, 5.
    if (!found.rows.empty())
        found.current = found.rows.front();
    if (!std::is_sorted(found.rows.begin(), found.rows.end())) // handed over in the list's order, mostly
        std::sort(found.rows.begin(), found.rows.end());
    return found;
}

// Runs on the worker thread, so it must not touch a widget; the pattern comes in as text for that
// reason. Without a listing, the entries, rows and notes stay empty.
HandedOver resolveHandedOver(const QStringList &paths, const QString &workingFolder, bool includeSubfolders,
                             const QString &pattern)
{
    const WildcardPattern wildcard(pattern);
    HandedOver handed{
        resolveStartPaths(paths, workingFolder, includeSubfolders, &wildcard, FileChecks::Later),
        pattern,
        {},
        {},
        {}};
    if (handed.start.listing) {
        // The list is moved, not copied: from here on handed.entries holds the shown entries, and
        // start.shown must not be read.
        handed.entries = std::move(handed.start.shown);
        handed.rows = rowsOfEntries(handed.start, handed.entries, pattern, handed.unlisted);
    }
    return handed;
}

// Ascending rows as ranges of consecutive rows: one range per run of neighbours.
QItemSelection selectionOfRows(const std::vector<int> &rows, const QAbstractItemModel *model)
{
    QItemSelection selection;
    for (size_t i = 0; i < rows.size();) {
        size_t last = i;
        // "<=" also takes in a repeated row: 2, 3, 3, 4, 8 gives the ranges 2 to 4 and 8. The rows
        // must ascend, or a smaller number would be drawn into the run and end it wrongly.
        while (last + 1 < rows.size() && rows[last + 1] <= rows[last] + 1)
            ++last;
        selection.select(model->index(rows[i], 0), model->index(rows[last], 0));
        i = last + 1;
    }
    return selection;
}

} // namespace

HandedOver resolveHandedOverPainting(const QStringList &paths, const QString &workingFolder,
                                     bool includeSubfolders, const QString &pattern)
{
    HandedOver handed;
    QEventLoop loop;
    // Posted, not called: an exit asked for before the loop runs would be forgotten by exec().
    std::thread worker([&] {
        // The worker alone writes `handed` while the loop runs; this thread reads it only after
        // join(), so no lock is needed.
        handed = resolveHandedOver(paths, workingFolder, includeSubfolders, pattern);
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // A signal to end the program leaves every event loop: the result is still awaited whole.
    worker.join();
    return handed;
}

// Notes are added to those already in the list. A name given twice yields its row twice, which
// selectionOfRows() merges.
void selectNamesInList(FileListBox *list, const QStringList &names, QStringList &notes)
{
    const QStringList listed = list->names();
    QHash<QString, int> rowOf;
    rowOf.reserve(listed.size());
    for (int row = 0; row < listed.size(); ++row)
        rowOf.insert(listed.at(row), row);
    RowsToSelect found;
    found.rows.reserve(size_t(names.size()));
    for (const QString &name : names) {
        const auto row = rowOf.constFind(name);
        if (row == rowOf.cend())
            notes << notListed(name, list->pattern());
        else
            found.rows.push_back(*row);
    }
    if (!found.rows.empty())
        found.current = found.rows.front();
    std::sort(found.rows.begin(), found.rows.end());
    selectRowsInList(list, found);
}

void selectRowsInList(FileListBox *list, const RowsToSelect &rows)
{
    // Comes before the test for no rows, so an empty result still clears the old selection.
    list->clearSelection();
    if (rows.rows.empty())
        return;
    const QModelIndex current = list->model()->index(rows.current, 0);
    list->selectionModel()->select(selectionOfRows(rows.rows, list->model()), QItemSelectionModel::Select);
    // NoUpdate moves the current row without touching the selection just made.
    list->selectionModel()->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
    list->scrollTo(current);
}

void waitForTheTree(FileListBox *list)
{
    if (!list->isListing())
        return;
    QEventLoop loop;
    QObject::connect(list, &FileListBox::listingDone, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}
