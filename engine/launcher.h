#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

// How long WaitForProcess waits for a converter before the run goes on without it.
inline constexpr int WaitTimeoutMs = 65535;

// The converter could not be started (not found on PATH, not executable...).
class LaunchError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// How a launched converter ended, as far as the wait could tell, and what it wrote to its
// standard error.
struct ProcessOutcome {
    enum class End {
        Exited,       // exitStatus holds its status
        Signalled,    // signal holds the signal that ended it
        StillRunning, // the wait ran out; the process is left running
        NotFound,     // the process could not be opened, or its status could not be read
    };
    End end = End::NotFound;
    int exitStatus = 0;
    int signal = 0;
    QByteArray standardError;      // its beginning, when it wrote a lot
    qint64 standardErrorLines = 0; // line ends in all it wrote

    bool exitedWithZero() const { return end == End::Exited && exitStatus == 0; }
    QString describe() const; // "exited with status 1", "was killed by signal 9 (Killed)", ...
};

struct WaitOptions {
    int timeoutMs = WaitTimeoutMs;
    // When set, the wait runs in slices of sliceMs and calls this between them (for a window
    // that must keep repainting).
    std::function<void()> betweenSlices;
    int sliceMs = 50;
    // For a process still running when the wait runs out: called once it has ended and been
    // reaped, which happens without blocking, from the event loop or at a later launch.
    std::function<void(const ProcessOutcome &)> whenEndedLater;
};

// The environment a converter starts with: this program's, with additions that the user's own
// environment does not already set.
class ChildEnvironment {
public:
    ChildEnvironment(); // this program's environment, as it is now
    void setUnlessSet(const QByteArray &name, const QByteArray &value);
    char *const *get() const { return m_pointers.data(); }

private:
    void pointAtEntries();

    QByteArrayList m_entries;
    std::vector<char *> m_pointers;
};

// Starts arguments[0] ("convert"), looked up on PATH, with the whole list as its argument
// vector, and returns its process id at once. The child starts clean: default signal
// handling, nothing blocked, none of this program's descriptors, the program's environment,
// standard input and output on the null device, standard error caught as it comes (its
// beginning kept, its lines counted). It leads a process group of its own, which the caller
// signals as one (signalConverterGroup), and dies with this program. Throws LaunchError when
// the program cannot be started.
// With an environment, the child gets that one instead.
qint32 launchConverter(const QStringList &arguments, const ChildEnvironment *environment = nullptr);

// For a converter started by launchConverter: a descriptor that becomes readable when it ends
// (the caller closes it), or -1 when the kernel gives none.
int processHandle(qint32 pid);

// Reaps a converter started by launchConverter if it has ended, without blocking: its outcome
// and messages, or nothing while it still runs. With wait set, blocks until it has ended.
std::optional<ProcessOutcome> reapConverter(qint32 pid, bool wait = false);

// Waits until the process ends or the time-out runs out; returns at once when the process
// cannot be opened. A process still running is left running and never killed.
ProcessOutcome WaitForProcess(qint32 pid, const WaitOptions &options = {});

// Reaps every converter left running that has ended since, without blocking; returns how many.
int reapEndedConverters();

// Converters left running by an expired wait and not reaped yet.
int convertersLeftRunning();
