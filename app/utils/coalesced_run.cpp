/*
 * Runs the job so that triggers arriving during a run collapse into one more run, then emits idle.
 */
#include "utils/coalesced_run.h"

#include <QPointer>

CoalescedRun::CoalescedRun(Job job, QObject *parent) : QObject(parent), m_job(std::move(job)) {}

void CoalescedRun::trigger()
{
    if (m_running) {
        m_queued = true;
        return;
    }
    loop();
}

QCoro::Task<> CoalescedRun::loop()
{
    QPointer<CoalescedRun> self(this);
    m_running = true;
    do {
        m_queued = false;
        const QCoro::Task<> run = m_job();
        co_await run;
        // The job may destroy this object; return before touching any member again.
        if (!self)
            co_return;
    } while (m_queued);
    m_running = false;
    emit idle();
}
