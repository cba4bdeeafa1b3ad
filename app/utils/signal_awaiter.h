#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <coroutine>
#include <memory>
#include <optional>
#include <tuple>
#include <type_traits>

// Waits in a coroutine for the next emission of one signal, optionally within a time limit.
// The emission arrives queued, through a receiver object that lives and dies with the awaiter:
// an emission still queued when the wait ended (a second emission, or the time limit won) is
// dropped with the receiver instead of reaching a finished wait. QCoro 0.8's `qCoro(object,
// &Class::signal)` queues its call to the awaiter itself and crashes in exactly that case.
//
//   const int status = co_await awaitSignal(player, &Player::statusChanged);
//   const std::optional<int> status = co_await awaitSignal(player, &Player::statusChanged, 5s);
//
// The result is the signal's one argument, a tuple of several, or an empty tuple for none. A
// sender destroyed during an unlimited wait never resumes it, as with QCoro. Signals with Qt's
// private tag argument (QTimer::timeout) cannot be awaited: the tag arrives as a null reference.
namespace signal_awaiter_detail {

template <typename Signal> struct Arguments;

template <typename R, typename C, typename... Args> struct Arguments<R (C::*)(Args...)>
{
    using type = std::tuple<std::remove_cvref_t<Args>...>;
};

template <typename R, typename C, typename Arg> struct Arguments<R (C::*)(Arg)>
{
    using type = std::remove_cvref_t<Arg>;
};

} // namespace signal_awaiter_detail

template <typename Sender, typename Signal, bool Limited> class SignalAwaiter
{
public:
    using Value = typename signal_awaiter_detail::Arguments<Signal>::type;

    SignalAwaiter(Sender *sender, Signal signal, std::chrono::milliseconds limit)
        : m_sender(sender), m_signal(signal), m_limit(limit)
    {}
    // Moved only before the wait starts (the compiler may move it into the coroutine frame).
    SignalAwaiter(SignalAwaiter &&) noexcept = default;
    SignalAwaiter(const SignalAwaiter &) = delete;
    SignalAwaiter &operator=(const SignalAwaiter &) = delete;
    SignalAwaiter &operator=(SignalAwaiter &&) = delete;

    // A limited wait on a sender that is already gone ends at once, empty.
    bool await_ready() const noexcept { return Limited && m_sender.isNull(); }

    void await_suspend(std::coroutine_handle<> waiting)
    {
        m_waiting = waiting;
        m_receiver = std::make_unique<QObject>();
        if (m_sender.isNull())
            return;
        m_connection = QObject::connect(
            m_sender.data(), m_signal, m_receiver.get(),
            [this](auto &&...args) {
                if (!end())
                    return;
                m_value.emplace(std::forward<decltype(args)>(args)...);
                // Last: resuming may destroy this awaiter and its receiver.
                m_waiting.resume();
            },
            Qt::QueuedConnection);
        if constexpr (Limited) {
            m_timer = new QTimer(m_receiver.get());
            m_timer->setSingleShot(true);
            QObject::connect(m_timer, &QTimer::timeout, m_receiver.get(), [this] {
                if (end())
                    m_waiting.resume();
            });
            m_timer->start(m_limit);
        }
    }

    auto await_resume()
    {
        if constexpr (Limited)
            return std::move(m_value);
        else
            return std::move(*m_value);
    }

private:
    // Takes no second emission and stops the time limit; false when the wait had ended before
    // (the awaiter can outlive its wait inside a larger expression).
    bool end()
    {
        if (m_ended)
            return false;
        m_ended = true;
        QObject::disconnect(m_connection);
        if (m_timer)
            m_timer->stop();
        return true;
    }

    QPointer<Sender> m_sender;
    Signal m_signal;
    std::chrono::milliseconds m_limit;
    std::coroutine_handle<> m_waiting;
    // Destroyed with the awaiter; Qt drops the calls still queued for it.
    std::unique_ptr<QObject> m_receiver;
    // The time limit, a child of the receiver.
    QTimer *m_timer = nullptr;
    QMetaObject::Connection m_connection;
    bool m_ended = false;
    std::optional<Value> m_value;
};

// Until the next emission of `signal` by `sender`.
template <typename Sender, typename Signal>
SignalAwaiter<Sender, Signal, false> awaitSignal(Sender *sender, Signal signal)
{
    return {sender, signal, std::chrono::milliseconds(-1)};
}

// Until the next emission, or empty once `limit` has passed first.
template <typename Sender, typename Signal>
SignalAwaiter<Sender, Signal, true> awaitSignal(Sender *sender, Signal signal,
                                                std::chrono::milliseconds limit)
{
    return {sender, signal, limit};
}
