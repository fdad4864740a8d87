#include "engine/converterprocess.h"

#include "engine/processgroup.h"

#include <QSocketNotifier>
#include <QTimer>

#include <csignal>

#include <unistd.h>

namespace {

constexpr int PollMs = 20;

} // namespace

ConverterProcess::ConverterProcess(QObject *parent)
    : QObject(parent)
{}

ConverterProcess::~ConverterProcess()
{
    if (m_pid > 0) {
        signalConverterGroup(m_pid, SIGKILL);
        reapConverter(m_pid, true);
    }
    forget();
}

void ConverterProcess::start(const QStringList &arguments, const ChildEnvironment *environment, int timeoutMs)
{
    m_pid = launchConverter(arguments, environment);
    m_handle = processHandle(m_pid);
    if (m_handle >= 0) {
        m_notifier = new QSocketNotifier(m_handle, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &ConverterProcess::checkEnded);
    } else {
        m_poll = new QTimer(this);
        connect(m_poll, &QTimer::timeout, this, &ConverterProcess::checkEnded);
        m_poll->start(PollMs);
    }
    m_timeout = new QTimer(this);
    m_timeout->setSingleShot(true);
    connect(m_timeout, &QTimer::timeout, this, &ConverterProcess::timedOut);
    m_timeout->start(timeoutMs);
}

void ConverterProcess::terminate(int graceMs)
{
    if (m_pid <= 0 || m_terminated)
        return;
    m_terminated = true;
    // Stopped: it ends as stopped, never as left running after the wait.
    m_timeout->stop();
    signalConverterGroup(m_pid, SIGTERM);
    m_kill = new QTimer(this);
    m_kill->setSingleShot(true);
    connect(m_kill, &QTimer::timeout, this, [this] {
        if (m_pid > 0)
            signalConverterGroup(m_pid, SIGKILL);
    });
    m_kill->start(graceMs);
}

void ConverterProcess::checkEnded()
{
    if (m_pid <= 0)
        return;
    // A stopped converter's children go with it, while its zombie still holds the group's id.
    if (m_terminated && hasEnded(m_pid))
        signalConverterGroup(m_pid, SIGKILL);
    const std::optional<ProcessOutcome> outcome = reapConverter(m_pid);
    if (!outcome)
        return;
    m_pid = 0;
    forget();
    emit finished(*outcome);
}

void ConverterProcess::forget()
{
    if (m_notifier) {
        m_notifier->setEnabled(false); // before its descriptor is closed
        m_notifier->deleteLater();
        m_notifier = nullptr;
    }
    if (m_handle >= 0)
        ::close(m_handle);
    m_handle = -1;
    for (QTimer *timer : {m_timeout, m_poll, m_kill})
        if (timer)
            timer->stop();
}
