#pragma once

#include <QObject>
#include <QStringList>

#include "engine/launcher.h"

class QSocketNotifier;
class QTimer;

// One converter as the event loop sees it: started at once, watched through its process
// handle, never waited for. Reports once when the wait runs out (and goes on watching: a
// converter is never killed for being slow) and once when it has ended and been reaped.
class ConverterProcess : public QObject {
    Q_OBJECT

public:
    explicit ConverterProcess(QObject *parent = nullptr);
    // A converter still running is killed and reaped: nothing of it outlives its owner.
    ~ConverterProcess() override;

    // Throws LaunchError when the program cannot be started.
    void start(const QStringList &arguments, const ChildEnvironment *environment, int timeoutMs);
    // SIGTERM now, SIGKILL if it has not ended graceMs later.
    void terminate(int graceMs);
    bool isRunning() const { return m_pid > 0; }
    bool wasTerminated() const { return m_terminated; }

signals:
    void timedOut();
    void finished(const ProcessOutcome &outcome);

private:
    void checkEnded();
    void forget();

    qint32 m_pid = 0;
    int m_handle = -1;
    bool m_terminated = false;
    QSocketNotifier *m_notifier = nullptr;
    QTimer *m_timeout = nullptr;
    QTimer *m_poll = nullptr; // only where the kernel gives no process handle
    QTimer *m_kill = nullptr;
};
