#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <utility>

// Lets coroutines take turns on a shared resource in call order without blocking the UI thread:
// each awaits `next()`, works while it holds the returned turn, and the turn ends when it is
// destroyed.
class SerialTurns : public QObject
{
    Q_OBJECT
public:
    class Turn
    {
    public:
        Turn() = default;
        explicit Turn(SerialTurns *owner) : m_owner(owner) {}
        Turn(Turn &&other) noexcept : m_owner(std::exchange(other.m_owner, nullptr)) {}
        Turn &operator=(Turn &&other) noexcept;
        Turn(const Turn &) = delete;
        Turn &operator=(const Turn &) = delete;
        ~Turn();

    private:
        QPointer<SerialTurns> m_owner;
    };

    using QObject::QObject;

    QCoro::Task<Turn> next();

signals:
    void turnEnded();

private:
    void endTurn();

    quint64 m_issued = 0;
    quint64 m_serving = 0;
};
