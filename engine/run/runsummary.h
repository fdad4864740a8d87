#pragma once

#include <QList>
#include <QString>

#include "engine/run/runrecord.h"

// One line about a run: when it ran and for how long, and how many files were converted,
// converted with warnings (when any were), failed, skipped and not started (and stopped or still running,
// when any were).
QString runSummary(const RunRecord &record);

// What a run that ended did, for the console's end line: "30 converted in 12.1 s", then the
// counts of files converted with warnings, skipped and failed, where there were any.
QString endOfRunCounts(const QList<FileRecord> &files, qint64 elapsedMs);

// The files of a run that did not convert, in the run's order.
QList<FileRecord> filesNotConverted(const RunRecord &record);

// Those of them to convert again: all but the files whose existing output was kept (which
// did not fail: the user chose to keep it).
QList<FileRecord> filesToConvertAgain(const RunRecord &record);

// The files of a run that were converted, with warnings, in the run's order.
QList<FileRecord> filesWithWarnings(const RunRecord &record);

// The files a user should look at: those not converted and those converted with warnings.
QList<FileRecord> filesToReview(const RunRecord &record);

// Why one file did not convert, in one line, without its name.
QString notConvertedReason(const FileRecord &file);

// One line for a file to review: why it did not convert, or its first warning.
QString fileReason(const FileRecord &file);

// The summary, then one line per file to review: its name, a tab, the reason.
QString runReportText(const RunRecord &record);
