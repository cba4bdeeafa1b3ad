/*
 * Queues confirm dialogs, shows the first one, and resumes each waiting caller once its own dialog
 * is answered.
 */
#include "app/dialog_host.h"

#include <QCoroSignal>

QCoro::Task<bool> DialogHost::confirm(ConfirmDialog dialog)
{
    const int id = ++m_lastId;
    m_queue.append({id, std::move(dialog)});
    if (m_queue.size() == 1)
        emit currentChanged();
    for (;;) {
        // Every waiter hears each answer, so it keeps waiting until the answered id is its own.
        const auto [answeredId, confirmed] = co_await qCoro(this, &DialogHost::answered);
        if (answeredId == id)
            co_return confirmed;
    }
}

void DialogHost::answer(int id, bool confirmed)
{
    if (!open() || m_queue.first().id != id)
        return;
    m_queue.removeFirst();
    emit currentChanged();
    emit answered(id, confirmed);
}
