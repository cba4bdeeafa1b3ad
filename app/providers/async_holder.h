#pragma once

#include <QMap>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

// What every asynchronous holder offers whatever its value's type: the three things a page
// shows (value, loading, error), a new run on demand, and word of each change.
class AsyncHolder
{
    struct Listeners;

public:
    // Hears of changes while it exists; harmless when it outlives the holder.
    class Listening
    {
    public:
        Listening() = default;
        Listening(Listening &&other) noexcept = default;
        Listening &operator=(Listening &&other) noexcept;
        Listening(const Listening &) = delete;
        Listening &operator=(const Listening &) = delete;
        ~Listening() { stop(); }

    private:
        friend class AsyncHolder;
        Listening(std::weak_ptr<Listeners> listeners, quint64 id)
            : m_listeners(std::move(listeners)), m_id(id)
        {}
        void stop();

        std::weak_ptr<Listeners> m_listeners;
        quint64 m_id = 0;
    };

    AsyncHolder(const AsyncHolder &) = delete;
    AsyncHolder &operator=(const AsyncHolder &) = delete;
    virtual ~AsyncHolder();

    virtual bool loading() const = 0;
    // The text of the last run's failure; none after a success.
    virtual std::optional<QString> error() const = 0;
    // The last good value; invalid before the first.
    virtual QVariant variantValue() const = 0;
    // Starts a new run that keeps the shown value; the answer of any older run is dropped.
    virtual void invalidate() = 0;
    // Moves with each change of the value, not with loading or an error: a listener that shows only
    // the value skips the changes that do not touch it.
    quint64 revision() const { return m_revision; }

    [[nodiscard]] Listening listen(std::function<void()> onChange);

protected:
    AsyncHolder();

    void notifyChanged();
    void valueReplaced() { ++m_revision; }
    // Expires with the holder; a run checks it after each await before it touches the holder.
    std::weak_ptr<const void> lifetime() const { return m_alive; }

private:
    std::shared_ptr<Listeners> m_listeners;
    std::shared_ptr<const bool> m_alive = std::make_shared<const bool>(true);
    quint64 m_revision = 0;
};
