/*
 * Starts one converter child and follows it through the event loop to its end. A launch arms a
 * watch for the exit and a single timeout, which only announces that the wait is over. Normal
 * exits and requested stops both pass through the same check, which reaps the child, releases the
 * watch and then emits the outcome.
 */
#include "engine/converter/converterprocess.h"

#include <QSocketNotifier>
#include <QTimer>

#include <csignal>

#include <unistd.h>

#include "engine/converter/processgroup.h"

namespace {

constexpr int PollMs = 20;

} // namespace

ConverterProcess::ConverterProcess(QObject *parent)
    : QObject(parent)
{}

ConverterProcess::~ConverterProcess()
{
    // Killed before it is reaped, while the process id is still this child's; finished() is not
    // emitted.
    if (isRunning()) {
        signalConverterGroup(m_child.pid, SIGKILL);
        reapChild(m_child, true);
    }
    forget();
}

bool ConverterProcess::start(const QStringList &arguments, const ChildEnvironment *environment, int timeoutMs)
{
    if (isRunning())
        return false;
    m_settings.environment = environment;
    // Cleared first, so that a failed launch leaves its own startFailure and nothing from an
    // earlier run.
    m_outcome = {};
    m_terminated = false;
    m_child = launchChild(arguments, m_settings, &m_outcome.startFailure);
    m_settings.environment = nullptr; // the caller's, and only for the launch
    if (!isRunning())
        return false;
    watch(timeoutMs);
    return true;
}

void ConverterProcess::watch(int timeoutMs)
{
    m_handle = processHandle(m_child.pid);
    if (m_handle >= 0) {
        m_notifier = new QSocketNotifier(m_handle, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &ConverterProcess::checkEnded);
    } else {
        // Without a handle the end is noticed by polling, up to about PollMs late.
        if (!m_poll) {
            m_poll = new QTimer(this);
            connect(m_poll, &QTimer::timeout, this, &ConverterProcess::checkEnded);
        }
        m_poll->start(PollMs);
    }
    if (!m_timeout) {
        m_timeout = new QTimer(this);
        m_timeout->setSingleShot(true);
        connect(m_timeout, &QTimer::timeout, this, &ConverterProcess::timedOut);
    }
    m_timeout->start(timeoutMs);
}

void ConverterProcess::terminate(int graceMs)
{
    if (!isRunning() || m_terminated)
        return;
    // A second call returns above, so it cannot extend the grace time.
    m_terminated = true;
    // Stopped: it ends as stopped, never as left running after the wait.
    m_timeout->stop();
    signalConverterGroup(m_child.pid, SIGTERM);
    if (!m_kill) {
        m_kill = new QTimer(this);
        m_kill->setSingleShot(true);
        connect(m_kill, &QTimer::timeout, this, [this] {
            if (isRunning())
                signalConverterGroup(m_child.pid, SIGKILL);
        });
    }
    m_kill->start(graceMs);
}

void ConverterProcess::checkEnded()
{
    if (!isRunning())
        return;
    // A stopped converter's children go with it, while its zombie still holds the group's id.
    if (m_terminated && hasEnded(m_child.pid))
        signalConverterGroup(m_child.pid, SIGKILL);
    const std::optional<ProcessOutcome> outcome = reapChild(m_child);
    // No outcome yet is normal when polling: the next tick asks again.
    if (!outcome)
        return;
    // Reset before the signal, so its receivers find no converter running.
    m_child = {};
    m_outcome = *outcome;
    forget();
    emit finished(m_outcome);
}

void ConverterProcess::forget()
{
    if (m_notifier) {
        m_notifier->setEnabled(false); // before its descriptor is closed
        // Deleted later because this can run inside the notifier's own activated().
        m_notifier->deleteLater();
        m_notifier = nullptr;
    }
    if (m_handle >= 0)
        ::close(m_handle);
    m_handle = -1;
    // A kill timer left running could hit the next child started here.
    for (QTimer *timer : {m_timeout, m_poll, m_kill})
        if (timer)
            timer->stop();
}
