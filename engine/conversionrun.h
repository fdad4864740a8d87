#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include "engine/commandline.h"
#include "engine/launcher.h"
#include "engine/runreporter.h"

// One row of the file list, as the run reads it.
struct FileRow {
    int row = 0; // counted from 0
    QString name;
    bool selected = false;
};

// What the window hands the run, read once when it starts.
struct RunInputs {
    ConversionSettings settings;
    QList<FileRow> files; // every row of the file list, in order
};

// The run's view of the window: what it needs the window to do.
class RunView {
public:
    virtual ~RunView() = default;
    // A modal message with an OK button, titled "Pictomill", without icon.
    virtual void showMessage(const QString &text) = 0;
    // Called between short slices of each wait: handle pending events (the window discards
    // input meanwhile), so that it keeps repainting.
    virtual void processEventsBetweenWaits() = 0;
    // Makes the file list read its folder again.
    virtual void rereadFileList() = 0;
};

enum class RunOutcome {
    Finished,             // every selected file was converted
    FinishedWithFailures, // the run went through, but some files could not be converted
    Stopped,              // the error path ended the run
    Refused,              // selected files would have shared an output; nothing was started
};

struct RunTuning {
    int waitTimeoutMs = WaitTimeoutMs;
    int sliceMs = 50;
};

inline constexpr QStringView RunStatusCaption = u"Pictomilling...";
inline constexpr QStringView SameNameMessage = u"New and old filenames are the same";
inline constexpr QStringView RunErrorMessage = u"An error occured an not all images may have been converted";

// Converts every selected file: logs each command line, runs the converter and reports the
// progress; ends by closing the status display and re-reading the file
// list. A failure once the status display is open (a same-name clash, a converter that cannot
// be started, a failed report) closes it and shows one message. A failure before that (a
// status display that cannot be opened) is not handled here and reaches the caller. The
// confirmation question and the pointer are the window's.
RunOutcome runConversion(const RunInputs &inputs, RunReporter &reporter, RunView &window,
                         const RunTuning &tuning = {});

// The message that refuses a run whose selected files would share an output, or an empty
// text when every output is distinct.
QString duplicateOutputsMessage(const QList<FileRow> &files, const CommandComposer &composer);

// The message at the end of a run in which some files could not be converted.
QString failureSummary(int failed, int selected);
