#pragma once

#include <QList>
#include <QString>

#include "engine/runrecord.h"

// One line about a run: when it ran and for how long, and how many files were converted,
// failed, skipped and not started (and stopped or still running, when any were).
QString runSummary(const RunRecord &record);

// The files of a run that did not convert, in the run's order.
QList<FileRecord> filesNotConverted(const RunRecord &record);

// Why one file did not convert, in one line.
QString notConvertedReason(const FileRecord &file);

// The summary, then one line per file that did not convert: its name, a tab, the reason.
QString runReportText(const RunRecord &record);
