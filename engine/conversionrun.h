#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include "engine/commandline.h"
#include "engine/launcher.h"

class Host;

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

// What the run needs the window to do.
class RunWindow {
public:
    virtual ~RunWindow() = default;
    // A modal message with an OK button, titled "Pictomill", without icon.
    virtual void showMessage(const QString &text) = 0;
    // Called between short slices of each wait: repaint, but take no input.
    virtual void processNonInputEvents() = 0;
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

// Converts every selected file: logs each command line to the host, runs the converter and
// reports the progress; ends by closing the host's status display and re-reading the file
// list. A failure once the status display is open (a same-name clash, a converter that cannot
// be started, a failed host call) closes it and shows one message. A failure before that (a
// failing Crv_StatusOpen) is not handled here and reaches the caller. The confirmation
// question and the pointer are the window's.
RunOutcome runConversion(const RunInputs &inputs, Host &host, RunWindow &window,
                         const RunTuning &tuning = {});

// The message that refuses a run whose selected files would share an output, or an empty
// text when every output is distinct.
QString duplicateOutputsMessage(const QList<FileRow> &files, const CommandComposer &composer);

// The message at the end of a run in which some files could not be converted.
QString failureSummary(int failed, int selected);
