#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

#include <sys/types.h>

#include "engine/converter/processoutcome.h"

// The environment a converter starts with: this program's, with additions.
class ChildEnvironment {
public:
    ChildEnvironment(); // this program's environment, as it is now
    // Only where the user's own environment does not set it already.
    void setUnlessSet(const QByteArray &name, const QByteArray &value);
    void set(const QByteArray &name, const QByteArray &value);
    char *const *get() const { return m_pointers.data(); }

private:
    void pointAtEntries();

    QByteArrayList m_entries;
    std::vector<char *> m_pointers;
};

// How a converter is started, besides its argument vector.
struct LaunchSettings {
    const ChildEnvironment *environment = nullptr; // nullptr: this program's, as it is now
    QString folder;                                // where it starts; empty: this program's current folder
    qsizetype keptOutputBytes = 0;                 // of standard output; 0: it goes to the null device
};

// A converter started by launchChild, until it has been reaped.
struct LaunchedChild {
    pid_t pid = -1;
    int errorCapture = -1; // the tickets of its captured outputs
    int outputCapture = -1;
};

// Starts arguments[0] ("convert"), looked up on PATH, with the whole list as its argument
// vector, and returns at once. The child starts clean: default signal handling, nothing
// blocked, none of this program's descriptors, standard input (and standard output unless it
// is kept) on the null device, standard error caught as it comes (its beginning kept, its
// lines counted). It leads a process group of its own, which the caller signals as one
// (signalConverterGroup), and dies with this program, or rather with the thread that
// started it. On failure the pid is -1 and *why says what went wrong.
LaunchedChild launchChild(const QStringList &arguments, const LaunchSettings &settings, QString *why);

// For a converter started by launchChild: a descriptor that becomes readable when it ends
// (the caller closes it), or -1 when the kernel gives none.
int processHandle(pid_t pid);

// Reaps a converter started by launchChild if it has ended, without blocking: its outcome and
// what it wrote, or nothing while it still runs. With wait set, blocks until it has ended.
std::optional<ProcessOutcome> reapChild(const LaunchedChild &child, bool wait = false);
