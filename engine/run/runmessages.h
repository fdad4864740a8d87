#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

struct FileRecord;
struct RunPlan;

// What a run says in its own words, apart from each file's lines: its status caption, the
// console's notes before the first file, the messages and the line it ends with.

inline constexpr QStringView RunStatusCaption = u"Pictomilling...";
inline constexpr QStringView SameNameMessage = u"New and old filenames are the same";
inline constexpr QStringView RunErrorMessage = u"An error occured an not all images may have been converted";

// The console's notes before the first file: why so many converters run at once, the folders
// the plan made, and the temporaries of ended runs removed from the destination folder.
QStringList runStartNotes(const RunPlan &plan, int staleRemoved, const QString &destinationFolder);

// What a run that went through says at its end: the summary for its status display, and the
// message shown when some files failed, are still being converted or have warnings.
struct NormalEnd {
    QString summary;
    QString message; // empty when there is nothing to say
    bool failures = false;
};
NormalEnd normalEnd(const QList<FileRecord> &files, int selected, qint64 elapsedMs);

// The message at the end of a run in which some files could not be converted, are still
// being converted, or were converted with warnings.
QString failureSummary(int failed, int selected, int stillRunning = 0, int warned = 0);

// The console's last line after Stop.
QString stoppedLine(int converted, int selected);
