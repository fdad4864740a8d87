#pragma once

#include <QObject>
#include <QStringList>

#include "engine/converter/launcher.h"

class QSocketNotifier;
class QTimer;

// One converter as the event loop sees it, the one way this program runs a converter:
// started at once, watched through its process handle, never waited for. Reports once when
// its wait runs out (and goes on watching: a converter is never killed for being slow) and
// once when it has ended and been reaped, with its outcome.
class ConverterProcess : public QObject {
    Q_OBJECT

public:
    explicit ConverterProcess(QObject *parent = nullptr);
    // A converter still running is killed and reaped: nothing of it outlives its owner.
    ~ConverterProcess() override;

    // Before start(): the folder it starts in (this program's current one by default), and how
    // much of its standard output is kept in the outcome (none: it goes to the null device).
    void setFolder(const QString &folder) { m_settings.folder = folder; }
    void setKeptOutputBytes(qsizetype bytes) { m_settings.keptOutputBytes = bytes; }

    // False when the program cannot be started: outcome() then says why, and no signal comes.
    // With no environment, the child gets this program's.
    bool start(const QStringList &arguments, const ChildEnvironment *environment, int timeoutMs);
    // SIGTERM to it and its group now, SIGKILL if it has not ended graceMs later.
    void terminate(int graceMs);
    bool isRunning() const { return m_child.pid > 0; }
    bool wasTerminated() const { return m_terminated; }
    // How it ended, once finished() has come, or why it did not start.
    const ProcessOutcome &outcome() const { return m_outcome; }

signals:
    void timedOut();
    void finished(const ProcessOutcome &outcome);

private:
    void watch(int timeoutMs);
    void checkEnded();
    void forget();

    LaunchSettings m_settings;
    LaunchedChild m_child;
    ProcessOutcome m_outcome;
    int m_handle = -1;
    bool m_terminated = false;
    QSocketNotifier *m_notifier = nullptr;
    QTimer *m_timeout = nullptr;
    QTimer *m_poll = nullptr; // only where the kernel gives no process handle
    QTimer *m_kill = nullptr;
};
