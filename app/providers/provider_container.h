#pragma once

#include <QHash>
#include <QObject>

#include <functional>
#include <memory>

class ProviderContainer;

// Describes one state holder: how to make it and whether it outlives the pages that use it.
template <typename T> struct Provider
{
    using Factory = std::function<std::unique_ptr<T>(ProviderContainer &)>;

    const char *name;
    // Kept for the whole run once created; otherwise released when its last watcher goes.
    bool keepAlive;
    Factory create;
};

template <typename T> class ProviderLease;

// The app-wide state container: holders are created on first use and cached; tests replace
// holders at the root with `overrideWith` before anything reads them.
class ProviderContainer : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~ProviderContainer() override;

    template <typename T>
    void overrideWith(const Provider<T> &provider, typename Provider<T>::Factory factory)
    {
        m_overrides.insert(&provider, [factory = std::move(factory)](ProviderContainer &container) {
            return std::shared_ptr<void>(factory(container));
        });
    }

    // For holders kept for the whole run; a released holder would vanish under the caller.
    template <typename T> T &read(const Provider<T> &provider)
    {
        Q_ASSERT(provider.keepAlive);
        return *static_cast<T *>(entry(provider).holder.get());
    }

    // For pages: the holder stays alive while a lease on it exists.
    template <typename T> ProviderLease<T> watch(const Provider<T> &provider);

    template <typename T> bool isAlive(const Provider<T> &provider) const
    {
        return m_entries.contains(&provider);
    }

private:
    template <typename T> friend class ProviderLease;

    struct Entry
    {
        std::shared_ptr<void> holder;
        int watchers = 0;
        bool keepAlive = false;
    };

    template <typename T> Entry &entry(const Provider<T> &provider)
    {
        auto found = m_entries.find(&provider);
        if (found != m_entries.end())
            return *found;
        Entry created;
        created.keepAlive = provider.keepAlive;
        auto override = m_overrides.constFind(&provider);
        created.holder = override != m_overrides.constEnd() ? (*override)(*this)
                                                            : std::shared_ptr<void>(provider.create(*this));
        return *m_entries.insert(&provider, std::move(created));
    }

    void release(const void *key);

    QHash<const void *, Entry> m_entries;
    QHash<const void *, std::function<std::shared_ptr<void>(ProviderContainer &)>> m_overrides;
};

// A page's claim on a holder; moving keeps the claim, destruction gives it up.
template <typename T> class ProviderLease
{
public:
    ProviderLease() = default;
    ProviderLease(ProviderContainer *container, const void *key, T *holder)
        : m_container(container), m_key(key), m_holder(holder)
    {}
    ProviderLease(ProviderLease &&other) noexcept { *this = std::move(other); }
    ProviderLease &operator=(ProviderLease &&other) noexcept
    {
        if (this != &other) {
            reset();
            std::swap(m_container, other.m_container);
            std::swap(m_key, other.m_key);
            std::swap(m_holder, other.m_holder);
        }
        return *this;
    }
    ProviderLease(const ProviderLease &) = delete;
    ProviderLease &operator=(const ProviderLease &) = delete;
    ~ProviderLease() { reset(); }

    T *get() const { return m_holder; }
    T *operator->() const { return m_holder; }
    T &operator*() const { return *m_holder; }

    void reset()
    {
        if (m_container)
            m_container->release(m_key);
        m_container = nullptr;
        m_key = nullptr;
        m_holder = nullptr;
    }

private:
    ProviderContainer *m_container = nullptr;
    const void *m_key = nullptr;
    T *m_holder = nullptr;
};

template <typename T> ProviderLease<T> ProviderContainer::watch(const Provider<T> &provider)
{
    Entry &found = entry(provider);
    ++found.watchers;
    return ProviderLease<T>(this, &provider, static_cast<T *>(found.holder.get()));
}
