/*
 * Runs a yes-or-no question as a coroutine. `ask` opens the dialog and awaits a PendingAnswer.
 * `answer` or the destructor settles it, and `answer` clears m_pending first.
 */
#include "widgets/add_friend_dialog.h"

#include "utils/pending_answer.h"

AddFriendDialogState::~AddFriendDialogState()
{
    if (m_pending)
        m_pending->give(false);
}

QCoro::Task<bool> AddFriendDialogState::ask(QString name)
{
    // Any question still open is answered no before m_pending is replaced by the new one.
    answer(false);
    auto *pending = new PendingAnswer;
    m_pending = pending;
    m_name = std::move(name);
    m_open = true;
    emit changed();
    // Touches only the answer afterwards: this state may be gone by then.
    const QVariant add = co_await pending->wait();
    co_return add.toBool();
}

void AddFriendDialogState::answer(bool add)
{
    if (!m_open)
        return;
    m_open = false;
    emit changed();
    if (PendingAnswer *pending = std::exchange(m_pending, nullptr))
        pending->give(add);
}
