/*
 * Serves coroutines in asking order: next() hands out rising tickets and waits on turnEnded until
 * its ticket is served; ending a Turn advances the served count.
 */
#include "utils/serial_turns.h"

#include "utils/signal_awaiter.h"

SerialTurns::Turn &SerialTurns::Turn::operator=(Turn &&other) noexcept
{
    if (this != &other) {
        if (m_owner)
            m_owner->endTurn();
        m_owner = std::exchange(other.m_owner, nullptr);
    }
    return *this;
}

SerialTurns::Turn::~Turn()
{
    if (m_owner)
        m_owner->endTurn();
}

QCoro::Task<SerialTurns::Turn> SerialTurns::next()
{
    QPointer<SerialTurns> self(this);
    const quint64 ticket = m_issued++;
    while (ticket != m_serving) {
        co_await awaitSignal(this, &SerialTurns::turnEnded);
        // The queue was destroyed while waiting; the empty Turn returned ends nothing.
        if (!self)
            co_return Turn();
    }
    co_return Turn(this);
}

void SerialTurns::endTurn()
{
    ++m_serving;
    emit turnEnded();
}
