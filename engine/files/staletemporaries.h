#pragma once

#include <QString>

// Temporary outputs carry the machine and the process that write them
// (".pictomill-HOST-PID-..."), so that a later run can tell those of a program that ended
// without removing them (killed, or the machine lost power) from those of a program still
// writing into the same folder.

// The beginning of this process's temporary names.
QString temporaryNamePrefix();

// This machine as these names carry it: letters, digits and "_" only.
QString thisMachineTag();

// Whether the process of a name is one of this machine that no longer exists.
bool ownerIsGone(const QString &machine, qint64 pid);

// Removes, from the folder, the temporary outputs of processes of this machine that no longer
// exist; never those of a living process or of another machine. Returns how many it removed.
int removeStaleTemporaries(const QString &folder);
