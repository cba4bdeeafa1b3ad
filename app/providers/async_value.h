#pragma once

#include "api/api_result.h"
#include "api/request_cancellation.h"
#include "providers/async_holder.h"

#include <QCoroTask>

#include <concepts>
#include <functional>
#include <optional>

// A holder whose value is fetched: made with its fetch, it runs it at once and again at each
// invalidate(). One run at a time counts: a newer run cancels the requests of the one before
// and drops its answer. A failure keeps the last good value beside the error; the page decides
// what to show from the three.
template <typename T> class AsyncValue final : public AsyncHolder
{
public:
    // Hands the cancellation to every request it sends. Runs may outlive the holder: the fetch
    // is copied into each run.
    using Fetch = std::function<QCoro::Task<ApiResult<T>>(RequestCancellation)>;

    explicit AsyncValue(Fetch fetch) : m_fetch(std::move(fetch)) { start(); }
    ~AsyncValue() override
    {
        ++m_generation;
        m_running.cancel();
    }

    const std::optional<T> &value() const { return m_value; }
    bool loading() const override { return m_loading; }
    std::optional<QString> error() const override { return m_error; }
    QVariant variantValue() const override { return m_value ? QVariant::fromValue(*m_value) : QVariant(); }
    void invalidate() override { start(); }

private:
    void start()
    {
        // Counted before the cancel: an aborted run may resume inside it and must find itself stale.
        const quint64 generation = ++m_generation;
        m_running.cancel();
        m_running = RequestCancellation();
        m_loading = true;
        const std::weak_ptr<const void> alive = lifetime();
        notifyChanged();
        // A listener may have released the holder or started a newer run.
        if (!alive.expired() && generation == m_generation)
            run(generation, m_fetch, m_running);
    }

    QCoro::Task<> run(quint64 generation, Fetch fetch, RequestCancellation cancellation)
    {
        const std::weak_ptr<const void> alive = lifetime();
        const ApiResult<T> answer = co_await fetch(cancellation);
        if (alive.expired() || generation != m_generation)
            co_return;
        if (answer.ok()) {
            if (!holds(answer.value())) {
                m_value = answer.value();
                valueReplaced();
            }
            m_error.reset();
        } else {
            m_error = answer.error();
        }
        m_loading = false;
        notifyChanged();
    }

    // A poll mostly brings back what it had: an equal answer keeps the value and its revision.
    bool holds(const T &value) const
    {
        if constexpr (std::equality_comparable<T>)
            return m_value && *m_value == value;
        else
            return false;
    }

    Fetch m_fetch;
    RequestCancellation m_running;
    quint64 m_generation = 0;
    std::optional<T> m_value;
    std::optional<QString> m_error;
    bool m_loading = false;
};
