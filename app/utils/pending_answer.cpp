/*
 * Waits for the first answer given, then schedules this object's deletion and returns that answer.
 */
#include "utils/pending_answer.h"

#include "utils/signal_awaiter.h"

QCoro::Task<QVariant> PendingAnswer::wait()
{
    const QVariant answer = co_await awaitSignal(this, &PendingAnswer::given);
    deleteLater();
    co_return answer;
}
