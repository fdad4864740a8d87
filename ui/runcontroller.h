#pragma once

#include <optional>

#include "engine/conversionrun.h"

class Form1;

// What a conversion run reads from the main window: the folders and the format once, the
// checked operations in row order and every row of the file list.
RunInputs readRunInputs(const Form1 &form);

// The run's controller behind "Process": asks first when no destination folder is in use,
// shows the busy pointer for the whole run and runs the conversion with the window kept
// repainting but taking no input, reporting to the host; nothing when the user declines the
// question. A failure before the run has opened the host's status display leaves this
// function as an exception.
std::optional<RunOutcome> processSelectedFiles(Form1 &form, const RunTuning &tuning = {});

// The question asked when "Use dest folder" is not checked.
extern const QString NoDestinationQuestion;
