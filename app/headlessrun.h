#pragma once

#include "app/programarguments.h"

// Exit statuses of a run without the window.
inline constexpr int RunConvertedAll = 0; // every file converted (warnings included) or kept
inline constexpr int RunHadFailures = 1;  // any file was not converted
inline constexpr int RunRefused = 2;      // refused before it started, with the reason

// Converts the given files, or the files of the given folders that the settings' wildcard
// takes, with the settings file's settings and no window: the window's run engine, checks and
// rules, the console's lines on standard error. Existing outputs are kept (a line each) unless
// the arguments say --replace. Needs an application object, not a display. A signal to end
// stops the run as Stop does; the status is then 128 plus the signal's number.
int runWithoutWindow(const ProgramArguments &arguments);
