#pragma once

#include <QString>

// A folder as the user typed it: "~" and "~/..." stand for the home folder, as in a shell;
// anything else ("~user", relative paths) is taken as it is.
QString expandedFolder(const QString &typed);

// Why the folder cannot be listed, as the file list and a refused run say it:
// `No folder "typed": it does not exist.`; empty when it can be read. `typed` is named as the
// user wrote it; the folder looked at is its expansion.
QString folderProblem(const QString &typed);

// Whether the folder holds a name that differs from `name` only by letter case, and not
// `name` itself: a folder that ignores case then answers `name` with that other file.
bool answersInAnotherCase(const QString &folder, const QString &name);
