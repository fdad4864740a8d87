#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

struct RunPlan;

// What a run says in its own words, apart from each file's lines: its status caption, the
// console's notes before the first file, the messages and the line it ends with.

inline constexpr QStringView RunStatusCaption = u"Pictomilling...";
inline constexpr QStringView SameNameMessage = u"New and old filenames are the same";
inline constexpr QStringView RunErrorMessage = u"An error occured an not all images may have been converted";

// The console's notes before the first file: why so many converters run at once, the folders
// the plan made, and the temporaries of ended runs removed from the destination folder.
QStringList runStartNotes(const RunPlan &plan, int staleRemoved, const QString &destinationFolder);

// The message at the end of a run in which some files could not be converted, are still
// being converted, or were converted with warnings.
QString failureSummary(int failed, int selected, int stillRunning = 0, int warned = 0);

// The console's last line after Stop.
QString stoppedLine(int converted, int selected);
