#pragma once

#include <QString>
#include <QStringList>

// What the arguments ask for, once Qt has taken its own options. Options come before the
// paths; "--" ends them, so that a file named like an option can still be opened:
//   pictomill [--settings FILE] [PATH...]
//   pictomill --settings FILE --run [--replace] [--jobs N] PATH...
struct ProgramArguments {
    QString settingsFile;
    bool run = false;     // convert without the window
    bool replace = false; // a run without the window may replace existing outputs
    int jobs = 0;         // converters at once in such a run; 0: as the window decides
    QStringList paths;
    QStringList errors; // one line for each argument that cannot be used
};

// The arguments, without the program's name.
ProgramArguments readProgramArguments(const QStringList &arguments);

// True when the arguments ask for a run without the window; looked at before any application
// object exists, since such a run must not need a display.
bool asksForRun(const QStringList &arguments);
