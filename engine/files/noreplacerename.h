#pragma once

#include <QString>

// Gives a file its final name in one step that never replaces what has that name already,
// even a file that appeared a moment before: renameat2 with RENAME_NOREPLACE, or where the
// file system refuses that, a hard link then the removal of the old name; only where it has
// no hard links either, a look at the name then a rename. False with errno set (EEXIST when
// the name is taken).
bool renameNoReplace(const QString &from, const QString &to);

// Gives a file its final name, replacing a file or link of that name (never what a link
// points to). False with errno set.
bool renameReplacing(const QString &from, const QString &to);
