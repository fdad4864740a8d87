#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "engine/run/runrecord.h"
#include "support/recordinghost.h"

// For comparing two runs of the same files, grouped and alone.

// The text with the random part of each temporary name ("pictomill-HOST-PID-…") taken out.
QString withoutRandomNames(QString text);

// The host's calls, a line each, their first argument without random names.
QStringList comparableCalls(const QList<HostCall> &calls);

// Whether the file's last converter was a group's.
bool launchedInAGroup(const FileRecord &file);
