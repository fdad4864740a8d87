#pragma once

#include "engine/run/conversionrun.h"

// Plans and runs a conversion to its end in an event loop of its own, for tests and benchmarks
// that drive the engine without the window: Refused when the plan is. Converters left running
// after the wait go on after this returns, reported nowhere, and their run goes once they end.
RunOutcome runToEnd(const RunInputs &inputs, RunReporter &reporter, RunView &view,
                    const RunTuning &tuning = {});
