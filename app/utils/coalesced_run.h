#pragma once

#include <QCoroTask>
#include <QObject>

#include <functional>

// Runs a job one at a time: a trigger while it runs leaves one more run queued, however many
// triggers come, so a burst of triggers costs at most two runs.
class CoalescedRun : public QObject
{
    Q_OBJECT
public:
    using Job = std::function<QCoro::Task<>()>;

    explicit CoalescedRun(Job job, QObject *parent = nullptr);

    void trigger();
    bool running() const { return m_running; }

signals:
    // After the last queued run.
    void idle();

private:
    QCoro::Task<> loop();

    Job m_job;
    bool m_running = false;
    bool m_queued = false;
};
