#pragma once

#include <QString>
#include <QStringList>

#include "engine/listing/startpaths.h"

class FileListBox;

// Paths handed over (command line, Open with, a drop) come by the ten thousand: both steps
// here are linear in their number, and the one that asks the file system keeps the window
// painting.

// resolveStartPaths() on a thread of its own; meanwhile the window repaints, and input waits
// until the paths are resolved (a second drop cannot overtake the first).
StartPaths resolveStartPathsPainting(const QStringList &paths, const QString &workingFolder,
                                     bool includeSubfolders = false);

// Selects exactly the listed rows among the names, in one change of the selection, and makes
// the first of them current; adds a note for each name the list does not show.
void selectNamesInList(FileListBox *list, const QStringList &names, QStringList &notes);

// Waits, repainting, until a tree's walk has listed every file, so that files handed over in
// its subfolders can be selected.
void waitForTheTree(FileListBox *list);
