#pragma once

#include "api/api_result.h"
#include "providers/provider_family.h"
#include "providers/provider_lease.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>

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
    // Empty for a holder that start-up must hand in with `overrideWithValue`.
    Factory create;
};

// The app-wide state container: holders are created on first use and cached; tests replace
// holders at the root with `overrideWith` or `overrideWithValue` before anything reads them.
// A holder that cannot be made fails its reads with "<name> not overridden".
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

    // Every reader gets `object`, which the caller made and keeps alive beyond the container.
    template <typename T> void overrideWithValue(const Provider<T> &provider, T &object)
    {
        m_overrides.insert(&provider, [holder = &object](ProviderContainer &) {
            return std::shared_ptr<void>(holder, [](void *) {});
        });
    }

    // For holders kept for the whole run; a released holder would vanish under the caller.
    template <typename T> ApiResult<T *> read(const Provider<T> &provider)
    {
        Q_ASSERT(provider.keepAlive);
        return found<T>(entry(m_entries, static_cast<const void *>(&provider), provider.name,
                              provider.keepAlive, [&] { return make(provider); }),
                        provider.name);
    }
    template <typename T, typename Key>
    ApiResult<T *> read(const ProviderFamily<T, Key> &family, const Key &key)
    {
        Q_ASSERT(family.keepAlive);
        return found<T>(
            entry(members(family), key, family.name, family.keepAlive, [&] { return make(family, key); }),
            family.name);
    }

    // For pages: the holder stays alive while a lease on it exists.
    template <typename T> ProviderLease<T> watch(const Provider<T> &provider)
    {
        Entry *watched = entry(m_entries, static_cast<const void *>(&provider), provider.name,
                               provider.keepAlive, [&] { return make(provider); });
        if (!watched)
            return {};
        ++watched->watchers;
        return ProviderLease<T>(static_cast<T *>(watched->holder.get()),
                                [container = QPointer(this), key = static_cast<const void *>(&provider)] {
                                    if (container)
                                        container->release(&container->m_entries, key);
                                });
    }
    template <typename T, typename Key>
    ProviderLease<T> watch(const ProviderFamily<T, Key> &family, const Key &key)
    {
        Entry *watched =
            entry(members(family), key, family.name, family.keepAlive, [&] { return make(family, key); });
        if (!watched)
            return {};
        ++watched->watchers;
        return ProviderLease<T>(static_cast<T *>(watched->holder.get()),
                                [container = QPointer(this), family = &family, key] {
                                    if (container)
                                        container->release(container->existingMembers(*family), key);
                                });
    }

    // Starts a new run of an asynchronous holder that is alive; one that is not starts afresh
    // at its next watch anyway.
    template <typename T> void invalidate(const Provider<T> &provider)
    {
        if (T *holder = alive<T>(&m_entries, static_cast<const void *>(&provider)))
            holder->invalidate();
    }
    template <typename T, typename Key> void invalidate(const ProviderFamily<T, Key> &family, const Key &key)
    {
        if (T *holder = alive<T>(existingMembers(family), key))
            holder->invalidate();
    }

    template <typename T> bool isAlive(const Provider<T> &provider) const
    {
        return m_entries.contains(&provider);
    }
    template <typename T, typename Key>
    bool isAlive(const ProviderFamily<T, Key> &family, const Key &key) const
    {
        return alive<T>(existingMembers(family), key) != nullptr;
    }

private:
    struct Entry
    {
        std::shared_ptr<void> holder;
        int watchers = 0;
        bool keepAlive = false;
    };
    template <typename Key> using Entries = QHash<Key, Entry>;

    template <typename T> std::shared_ptr<void> make(const Provider<T> &provider)
    {
        const auto override = m_overrides.constFind(&provider);
        if (override != m_overrides.constEnd())
            return (*override)(*this);
        return provider.create ? std::shared_ptr<void>(provider.create(*this)) : nullptr;
    }
    template <typename T, typename Key>
    std::shared_ptr<void> make(const ProviderFamily<T, Key> &family, const Key &key)
    {
        return family.create ? std::shared_ptr<void>(family.create(*this, key)) : nullptr;
    }

    // The members of one family, keyed by its own key type.
    template <typename T, typename Key> Entries<Key> &members(const ProviderFamily<T, Key> &family)
    {
        std::shared_ptr<void> &table = m_families[&family];
        if (!table)
            table = std::make_shared<Entries<Key>>();
        return *static_cast<Entries<Key> *>(table.get());
    }
    template <typename T, typename Key>
    Entries<Key> *existingMembers(const ProviderFamily<T, Key> &family) const
    {
        return static_cast<Entries<Key> *>(m_families.value(&family).get());
    }

    // The entry under `key`, made by `make` when missing; none when nothing can make it.
    template <typename Key, typename Make>
    Entry *entry(Entries<Key> &entries, const Key &key, const char *name, bool keepAlive, Make make)
    {
        if (auto existing = entries.find(key); existing != entries.end())
            return &*existing;
        // Made before the insert: the factory may read other holders of this table.
        std::shared_ptr<void> holder = make();
        if (!holder) {
            reportMissing(name);
            return nullptr;
        }
        return &*entries.insert(key, Entry{std::move(holder), 0, keepAlive});
    }

    template <typename T> static ApiResult<T *> found(Entry *entry, const char *name)
    {
        if (!entry)
            return ApiResult<T *>::failure(missingText(name));
        return ApiResult<T *>::success(static_cast<T *>(entry->holder.get()));
    }

    template <typename T, typename Key> static T *alive(const Entries<Key> *entries, const Key &key)
    {
        if (!entries)
            return nullptr;
        const auto existing = entries->constFind(key);
        return existing != entries->constEnd() ? static_cast<T *>(existing->holder.get()) : nullptr;
    }

    template <typename Key> static void release(Entries<Key> *entries, const Key &key)
    {
        if (!entries)
            return;
        auto existing = entries->find(key);
        if (existing == entries->end())
            return;
        if (--existing->watchers == 0 && !existing->keepAlive) {
            // Out of the table before it goes: its destructor may release holders of its own.
            const std::shared_ptr<void> holder = std::move(existing->holder);
            entries->erase(existing);
        }
    }

    static QString missingText(const char *name);
    void reportMissing(const char *name);

    Entries<const void *> m_entries;
    // Per family, the table of its members.
    QHash<const void *, std::shared_ptr<void>> m_families;
    QHash<const void *, std::function<std::shared_ptr<void>(ProviderContainer &)>> m_overrides;
    QSet<QByteArray> m_reportedMissing;
};
