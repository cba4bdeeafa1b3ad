/*
 * A one-shot timer driven by advance: it counts the remaining time down and fires once when it
 * reaches zero, e.g. started at 100 ms, advance(60) then advance(40) fires.
 */
#include "manual_timer.h"

void ManualTimer::start(std::chrono::milliseconds interval)
{
    m_active = true;
    m_interval = interval;
    m_remaining = interval;
}

void ManualTimer::stop()
{
    m_active = false;
}

void ManualTimer::advance(std::chrono::milliseconds elapsed)
{
    if (!m_active)
        return;
    m_remaining -= elapsed;
    if (m_remaining > std::chrono::milliseconds(0))
        return;
    m_active = false;
    emit timeout();
}
