#pragma once

#include "engine/commands/commandline.h"

struct JobReport;

// What is done to a file's outputs once they have their real names: they take the source's
// dates when the run keeps them, and each is held against the size cap the command carries.
// An output over its cap, or one whose dates could not be set, leaves the file converted,
// with warnings: the report gets a line for each.
void finishOutputs(const FileCommand &command, JobReport &report);
