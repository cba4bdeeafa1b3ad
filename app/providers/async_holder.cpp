#include "providers/async_holder.h"

struct AsyncHolder::Listeners
{
    QMap<quint64, std::function<void()>> callbacks;
    quint64 nextId = 1;
};

AsyncHolder::Listening &AsyncHolder::Listening::operator=(Listening &&other) noexcept
{
    if (this != &other) {
        stop();
        m_listeners = std::move(other.m_listeners);
        m_id = other.m_id;
    }
    return *this;
}

void AsyncHolder::Listening::stop()
{
    if (const std::shared_ptr<Listeners> listeners = m_listeners.lock())
        listeners->callbacks.remove(m_id);
    m_listeners.reset();
}

AsyncHolder::AsyncHolder() : m_listeners(std::make_shared<Listeners>()) {}

AsyncHolder::~AsyncHolder()
{
    // Ends a notification under way: the listeners after the one that released the holder.
    m_listeners->callbacks.clear();
}

AsyncHolder::Listening AsyncHolder::listen(std::function<void()> onChange)
{
    const quint64 id = m_listeners->nextId++;
    m_listeners->callbacks.insert(id, std::move(onChange));
    return Listening(m_listeners, id);
}

void AsyncHolder::notifyChanged()
{
    // A listener may stop itself or others, or release the holder: each is looked up anew.
    const std::shared_ptr<Listeners> listeners = m_listeners;
    const QList<quint64> ids = listeners->callbacks.keys();
    for (const quint64 id : ids) {
        const auto callback = listeners->callbacks.constFind(id);
        if (callback == listeners->callbacks.constEnd())
            continue;
        const std::function<void()> call = *callback;
        call();
    }
}
