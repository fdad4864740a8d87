#pragma once

#include <QByteArray>

#include "engine/run/runrecord.h"

// The run as a POSIX sh script (it runs under dash) that redoes every selected file's
// conversion with the argument vector the run composed, and with the run's protections:
// stand-in names for what the converter would misread, outputs written under temporary
// names and renamed once the converter ended well, existing files kept unless the script is
// run with --replace. It runs the conversions one after the other, N at once with -j N, or
// prints each as one self-contained shell command per line with --jobs. Files that did not
// convert in the run are marked as such in its comments.
QByteArray runScript(const RunRecord &record);
