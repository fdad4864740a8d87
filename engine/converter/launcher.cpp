#include "engine/converter/launcher.h"

#include <cerrno>
#include <cstring>

#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/converter/childoutput.h"
#include "engine/converter/childspawn.h"
#include "engine/files/nativename.h"

extern char **environ;

namespace {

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

void dropCaptures(const LaunchedChild &child)
{
    if (child.errorCapture >= 0)
        childoutput::take(child.errorCapture);
    if (child.outputCapture >= 0)
        childoutput::take(child.outputCapture);
}

QString cannotStart(const QByteArray &program, int error)
{
    return QStringLiteral("Cannot start %1: %2")
        .arg(QString::fromLocal8Bit(program), QString::fromLocal8Bit(std::strerror(error)));
}

// The capture of one output: its ticket, with the child's end in *writeEnd; -1 when no pipe
// could be made, with *why said.
int openCapture(int *writeEnd, qsizetype keptBytes, QString *why)
{
    const int ticket = childoutput::open(writeEnd, keptBytes);
    if (ticket < 0)
        *why = QStringLiteral("Cannot catch the converter's messages: ")
               + QString::fromLocal8Bit(std::strerror(errno));
    return ticket;
}

} // namespace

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

void ChildEnvironment::set(const QByteArray &name, const QByteArray &value)
{
    m_entries.removeIf([&name](const QByteArray &entry) { return entry.startsWith(name + '='); });
    m_entries += name + '=' + value;
    pointAtEntries();
}

int processHandle(pid_t pid)
{
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

LaunchedChild launchChild(const QStringList &arguments, const LaunchSettings &settings, QString *why)
{
    if (arguments.isEmpty()) {
        *why = QStringLiteral("No program to start");
        return {};
    }
    QByteArrayList encoded;
    for (const QString &argument : arguments)
        encoded += encodeFileName(argument);
    std::vector<char *> argv;
    for (QByteArray &argument : encoded)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    const QByteArray program = findProgram(encoded.first());
    if (program.isEmpty()) {
        *why = cannotStart(encoded.first(), ENOENT);
        return {};
    }
    LaunchedChild child;
    ChildPlaces places;
    child.errorCapture = openCapture(&places.standardError, childoutput::KeptErrorBytes, why);
    if (child.errorCapture < 0)
        return {};
    if (settings.keptOutputBytes > 0) {
        child.outputCapture = openCapture(&places.standardOutput, settings.keptOutputBytes, why);
        if (child.outputCapture < 0) {
            ::close(places.standardError);
            dropCaptures(child);
            return {};
        }
    }
    const QByteArray folder = encodeFileName(settings.folder);
    if (!settings.folder.isEmpty())
        places.folder = folder.constData();
    child.pid = spawnChild(program, argv.data(), settings.environment ? settings.environment->get() : environ,
                           places);
    const int error = errno;
    for (const int end : {places.standardError, places.standardOutput})
        if (end >= 0)
            ::close(end);
    if (child.pid < 0) {
        dropCaptures(child);
        *why = cannotStart(encoded.first(), error);
        return {};
    }
    return child;
}

std::optional<ProcessOutcome> reapChild(const LaunchedChild &child, bool wait)
{
    int status = 0;
    pid_t result;
    do {
        result = ::waitpid(child.pid, &status, wait ? 0 : WNOHANG);
    } while (result < 0 && errno == EINTR);
    if (result == 0)
        return std::nullopt;
    ProcessOutcome outcome = outcomeOf(status);
    if (result != child.pid)
        outcome.end = ProcessOutcome::End::Lost;
    if (child.errorCapture >= 0) {
        const CapturedOutput caught = childoutput::take(child.errorCapture);
        outcome.standardError = caught.head;
        outcome.standardErrorLines = caught.lines;
    }
    if (child.outputCapture >= 0)
        outcome.standardOutput = childoutput::take(child.outputCapture).head;
    return outcome;
}
