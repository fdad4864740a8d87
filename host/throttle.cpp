#include "host/throttle.h"

#include <utility>

Throttle::Throttle(int intervalMilliseconds, std::function<void()> action)
    : m_action(std::move(action))
    , m_interval(intervalMilliseconds)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(intervalMilliseconds);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { runNow(); });
    m_sinceRun.start();
}

void Throttle::request()
{
    if (m_sinceRun.hasExpired(m_interval))
        runNow();
    else if (!m_timer.isActive())
        m_timer.start();
}

void Throttle::runNow()
{
    m_timer.stop();
    m_sinceRun.restart();
    m_action();
}

void Throttle::cancel()
{
    m_timer.stop();
}
