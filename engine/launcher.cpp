#include "engine/launcher.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <map>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/childspawn.h"
#include "engine/errorcapture.h"
#include "engine/nativename.h"

extern char **environ;

namespace {

// What the program keeps of a converter it started, until it has been reaped.
struct Child {
    int capture = -1; // the ticket of its standard error's capture
    bool leftRunning = false;
    int pidfd = -1; // kept while left running, for the notifier
    QPointer<QSocketNotifier> notifier;
    std::function<void(const ProcessOutcome &)> whenEnded;
};

// Never destroyed: converters left running outlive everything else of the program.
std::map<pid_t, Child> &children()
{
    static auto *all = new std::map<pid_t, Child>;
    return *all;
}

ProcessOutcome outcomeOf(int status)
{
    ProcessOutcome outcome;
    if (WIFEXITED(status)) {
        outcome.end = ProcessOutcome::End::Exited;
        outcome.exitStatus = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        outcome.end = ProcessOutcome::End::Signalled;
        outcome.signal = WTERMSIG(status);
    }
    return outcome;
}

// Takes the ended child's status and messages and forgets it. Nothing while a child asked
// about with WNOHANG is still running; NotFound when it is not this program's to reap (or
// something else reaped it).
std::optional<ProcessOutcome> reap(pid_t pid, int flags)
{
    int status = 0;
    pid_t result;
    do {
        result = ::waitpid(pid, &status, flags);
    } while (result < 0 && errno == EINTR);
    if (result == 0)
        return std::nullopt;
    ProcessOutcome outcome = result == pid ? outcomeOf(status) : ProcessOutcome{};
    const auto it = children().find(pid);
    if (it != children().end()) {
        if (it->second.capture >= 0) {
            const CapturedError caught = errorcapture::take(it->second.capture);
            if (result == pid) {
                outcome.standardError = caught.head;
                outcome.standardErrorLines = caught.lines;
            }
        }
        if (it->second.notifier) {
            it->second.notifier->setEnabled(false); // before its descriptor is closed
            it->second.notifier->deleteLater();
        }
        if (it->second.pidfd >= 0)
            ::close(it->second.pidfd);
        children().erase(it);
    }
    return outcome;
}

bool reapIfEnded(pid_t pid)
{
    const auto it = children().find(pid);
    if (it == children().end())
        return false;
    auto whenEnded = it->second.whenEnded;
    const std::optional<ProcessOutcome> outcome = reap(pid, WNOHANG);
    if (!outcome)
        return false;
    if (whenEnded)
        whenEnded(*outcome);
    return true;
}

void leaveRunning(pid_t pid, int pidfd, std::function<void(const ProcessOutcome &)> whenEnded)
{
    Child &child = children()[pid];
    child.leftRunning = true;
    child.whenEnded = std::move(whenEnded);
    // Without an event loop the pidfd serves no one; the sweep at each launch reaps instead.
    if (pidfd < 0 || !QCoreApplication::instance() || !QAbstractEventDispatcher::instance()) {
        if (pidfd >= 0)
            ::close(pidfd);
        return;
    }
    child.pidfd = pidfd;
    child.notifier = new QSocketNotifier(pidfd, QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(child.notifier, &QSocketNotifier::activated, child.notifier,
                     [pid] { reapIfEnded(pid); });
}

bool pollPidfd(int pidfd, int ms)
{
    pollfd entry{pidfd, POLLIN, 0};
    const int ready = ::poll(&entry, 1, ms);
    return ready > 0;
}

// Without a pidfd (the kernel refused one): ask in short steps whether the child has ended.
bool pollChild(pid_t pid, int ms)
{
    QDeadlineTimer until(ms);
    for (;;) {
        siginfo_t info{};
        if (::waitid(P_PID, pid, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid)
            return true;
        if (until.hasExpired())
            return false;
        ::usleep(static_cast<useconds_t>(std::min<qint64>(until.remainingTime(), 5) * 1000));
    }
}

// Waits until endedWithin reports an end or the time-out runs out; true when it ended.
bool waitForEnd(const std::function<bool(int)> &endedWithin, const WaitOptions &options)
{
    const QDeadlineTimer deadline(options.timeoutMs, Qt::PreciseTimer);
    for (;;) {
        const int remaining = static_cast<int>(std::max<qint64>(deadline.remainingTime(), 0));
        const int slice = options.betweenSlices ? std::min(remaining, options.sliceMs) : remaining;
        if (endedWithin(slice))
            return true;
        if (deadline.hasExpired())
            return false;
        if (options.betweenSlices)
            options.betweenSlices();
    }
}

} // namespace

QString ProcessOutcome::describe() const
{
    switch (end) {
    case End::Exited:
        return QStringLiteral("exited with status %1").arg(exitStatus);
    case End::Signalled:
        return QStringLiteral("was killed by signal %1 (%2)")
            .arg(signal)
            .arg(QString::fromLocal8Bit(::strsignal(signal)));
    case End::StillRunning:
        return QStringLiteral("was still running when the wait ran out");
    case End::NotFound:
        break;
    }
    return QStringLiteral("could not be watched");
}

ChildEnvironment::ChildEnvironment()
{
    for (char **entry = environ; *entry; ++entry)
        m_entries += QByteArray(*entry);
    pointAtEntries();
}

// The pointer array the launch hands over, rebuilt whenever the entries change.
void ChildEnvironment::pointAtEntries()
{
    m_pointers.clear();
    for (QByteArray &entry : m_entries)
        m_pointers.push_back(entry.data());
    m_pointers.push_back(nullptr);
}

void ChildEnvironment::setUnlessSet(const QByteArray &name, const QByteArray &value)
{
    for (const QByteArray &entry : std::as_const(m_entries))
        if (entry.startsWith(name + '='))
            return;
    m_entries += name + '=' + value;
    pointAtEntries();
}

int processHandle(qint32 pid)
{
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

std::optional<ProcessOutcome> reapConverter(qint32 pid, bool wait)
{
    return reap(pid, wait ? 0 : WNOHANG);
}

qint32 launchConverter(const QStringList &arguments, const ChildEnvironment *environment)
{
    reapEndedConverters();
    if (arguments.isEmpty())
        throw LaunchError("No program to start");
    QByteArrayList encoded;
    for (const QString &argument : arguments)
        encoded += encodeFileName(argument);
    std::vector<char *> argv;
    for (QByteArray &argument : encoded)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    const QByteArray program = findProgram(encoded.first());
    if (program.isEmpty())
        throw LaunchError("Cannot start " + encoded.first().toStdString() + ": " + std::strerror(ENOENT));
    int standardError = -1;
    const int capture = errorcapture::open(&standardError);
    if (capture < 0)
        throw LaunchError(std::string("Cannot catch the converter's messages: ") + std::strerror(errno));
    const pid_t pid =
        spawnChild(program, argv.data(), environment ? environment->get() : environ, standardError);
    const int error = errno;
    ::close(standardError);
    if (pid < 0) {
        errorcapture::take(capture);
        throw LaunchError("Cannot start " + encoded.first().toStdString() + ": " + std::strerror(error));
    }
    children()[pid].capture = capture;
    return pid;
}

ProcessOutcome WaitForProcess(qint32 pid, const WaitOptions &options)
{
    const bool ours = children().count(pid) > 0;
    const int pidfd = processHandle(pid);
    if (pidfd < 0 && !ours)
        return {};
    bool ended = false;
    try {
        ended = pidfd >= 0 ? waitForEnd([pidfd](int ms) { return pollPidfd(pidfd, ms); }, options)
                           : waitForEnd([pid](int ms) { return pollChild(pid, ms); }, options);
    } catch (...) { // from betweenSlices: the child is still to be reaped
        if (ours)
            leaveRunning(pid, pidfd, options.whenEndedLater);
        else if (pidfd >= 0)
            ::close(pidfd);
        throw;
    }
    if (!ended) {
        ProcessOutcome outcome;
        outcome.end = ProcessOutcome::End::StillRunning;
        if (ours)
            leaveRunning(pid, pidfd, options.whenEndedLater);
        else
            ::close(pidfd);
        return outcome;
    }
    if (pidfd >= 0)
        ::close(pidfd);
    return ours ? reap(pid, 0).value_or(ProcessOutcome{}) : ProcessOutcome{};
}

int reapEndedConverters()
{
    std::vector<pid_t> waiting;
    for (const auto &[pid, child] : children())
        if (child.leftRunning)
            waiting.push_back(pid);
    int reaped = 0;
    for (pid_t pid : waiting)
        reaped += reapIfEnded(pid) ? 1 : 0;
    return reaped;
}

int convertersLeftRunning()
{
    int count = 0;
    for (const auto &entry : children())
        count += entry.second.leftRunning ? 1 : 0;
    return count;
}
