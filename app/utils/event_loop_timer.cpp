/*
 * Implements the one-shot timer interface over a private QTimer and relays its timeout to the base
 * class's timeout signal.
 */
#include "utils/event_loop_timer.h"

EventLoopTimer::EventLoopTimer(QObject *parent) : OneShotTimer(parent)
{
    m_timer.setSingleShot(true);
    // PreciseTimer keeps millisecond accuracy instead of letting Qt coarsen the interval.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &OneShotTimer::timeout);
}

void EventLoopTimer::start(std::chrono::milliseconds interval)
{
    m_timer.start(interval);
}

void EventLoopTimer::stop()
{
    m_timer.stop();
}

bool EventLoopTimer::isActive() const
{
    return m_timer.isActive();
}
