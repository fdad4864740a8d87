#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include <functional>

// Runs an action at most once per interval. A request when the last run is older than the
// interval runs it at once; a request sooner runs it when the interval is over, once for
// all the requests in between. The embedded host's window paints its console and status
// through it, so that a run sending a line or a figure every few milliseconds costs a few
// paints a second instead of one each.

// Four times a second: live to the eye. Each paint also wakes the painter's helper threads,
// which on a small file costs more than its conversion's share of the run.
inline constexpr int RefreshMilliseconds = 250;

class Throttle {
public:
    Throttle(int intervalMilliseconds, std::function<void()> action);

    void request();
    // Runs the action at once, and counts the interval from now.
    void runNow();
    // Forgets a request still waiting for its time.
    void cancel();

private:
    std::function<void()> m_action;
    QTimer m_timer;
    QElapsedTimer m_sinceRun;
    int m_interval;
};
