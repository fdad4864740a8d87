#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

#include "engine/listing/startpaths.h"

class FileListBox;

// Paths handed over (command line, Open with, a drop) come by the ten thousand: every step
// here is linear in their number, and those that ask the file system keep the window
// painting.

// The rows of the file list to select, ascending, and the one to make current: the first
// name given that it shows.
struct RowsToSelect {
    std::vector<int> rows;
    int current = -1;
};

// What the file list shows of paths handed over once their folder's listing is in hand: the
// entries the list's pattern takes in it, the rows among them to select, and a note for
// each selected name it does not show.
struct HandedOver {
    StartPaths start;
    QString pattern;
    QList<int> entries;
    RowsToSelect rows;
    QStringList unlisted;
};

// resolveStartPaths(), checking later the files its listing shows, and the rows of that
// listing, on a thread of its own; meanwhile the window repaints, and input waits until the
// paths are resolved (a second drop cannot overtake the first).
HandedOver resolveHandedOverPainting(const QStringList &paths, const QString &workingFolder,
                                     bool includeSubfolders, const QString &pattern);

// Selects exactly the listed rows among the names, in one change of the selection, and makes
// the first of them current; adds a note for each name the list does not show.
void selectNamesInList(FileListBox *list, const QStringList &names, QStringList &notes);

// The same for rows found beforehand.
void selectRowsInList(FileListBox *list, const RowsToSelect &rows);

// Waits, repainting, until a tree's walk has listed every file, so that files handed over in
// its subfolders can be selected.
void waitForTheTree(FileListBox *list);
