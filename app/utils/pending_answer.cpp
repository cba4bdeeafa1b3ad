#include "utils/pending_answer.h"

#include <QCoroSignal>

QCoro::Task<QVariant> PendingAnswer::wait()
{
    const QVariant answer = co_await qCoro(this, &PendingAnswer::given);
    deleteLater();
    co_return answer;
}
