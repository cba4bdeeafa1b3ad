/*
 * All copies point at one State, whose flag and signal carry a cancel to every registered abort.
 */
#include "api/request_cancellation.h"

#include <QObject>

// A QObject, so that a request's abort is disconnected when the request goes.
class RequestCancellation::State : public QObject
{
    Q_OBJECT
public:
    bool cancelled = false;

signals:
    void cancelRequested();
};

RequestCancellation::RequestCancellation() : m_state(std::make_shared<State>()) {}

void RequestCancellation::cancel() const
{
    // A second cancel() emits nothing, so each abort runs at most once.
    if (m_state->cancelled)
        return;
    m_state->cancelled = true;
    emit m_state->cancelRequested();
}

bool RequestCancellation::isCancelled() const
{
    return m_state->cancelled;
}

void RequestCancellation::whenCancelled(const QObject *context, std::function<void()> abort) const
{
    // Only later cancels reach `abort`, so a caller must check isCancelled() first for a cancel
    // already made.
    QObject::connect(m_state.get(), &State::cancelRequested, context, std::move(abort));
}

#include "request_cancellation.moc"
