/*
 * Runs a card's answer through the host's callback and holds busy while it runs, so the buttons
 * stay disabled; tap only forwards to the host's tap callback.
 */
#include "widgets/request_card.h"

#include <QPointer>

RequestCardState::RequestCardState(RequestCardFace face, Action onAction, std::function<void()> onTap,
                                   QObject *parent)
    : QObject(parent), m_face(std::move(face)), m_onAction(std::move(onAction)), m_onTap(std::move(onTap))
{}

void RequestCardState::tap() const
{
    if (m_onTap)
        m_onTap();
}

QCoro::Task<bool> RequestCardState::answer(QString action)
{
    // A second press while busy returns false without calling the host.
    if (m_busy || !m_onAction)
        co_return false;
    QPointer<RequestCardState> self(this);
    // The card may go while the answer runs; its callback must outlive it.
    const Action onAction = m_onAction;
    setBusy(true);
    bool taken = false;
    try {
        taken = co_await onAction(action);
    } catch (...) {
        // Busy is cleared on a throwing callback too, before the error passes on, but only if the
        // card still exists.
        if (self)
            self->setBusy(false);
        throw;
    }
    if (self)
        self->setBusy(false);
    co_return taken;
}

void RequestCardState::setBusy(bool busy)
{
    m_busy = busy;
    emit busyChanged();
}
