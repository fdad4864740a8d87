#pragma once

#include <QSet>
#include <QString>

#include <sys/types.h>

// The questions a run asks of the file system before it starts and before each launch.

// The names in a folder ("." and ".." aside), read once; empty when it cannot be read.
QSet<QString> entryNames(const QString &folder);

// Why the source can no longer be converted (it is gone, or no regular file even through a
// link: a FIFO would hang the converter); empty when it is a regular file.
QString sourceProblem(const QString &path);

// What a file of this type is, for a message: "a folder", "a FIFO", "a socket", "a device".
QString fileKind(mode_t mode);

// Makes the folder with its parents; returns why it could not, or an empty text.
QString makeFolder(const QString &path);

// Whether the folder exists (through a link too).
bool folderExists(const QString &path);

// Whether anything (a file, a folder, a link, even a broken one) has this name.
bool nameExists(const QString &path);
