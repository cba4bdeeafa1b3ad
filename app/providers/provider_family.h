#pragma once

#include <functional>
#include <memory>

class ProviderContainer;

// Describes state holders made per key, one member for each: an event by its slug, a list by
// its filter. The key needs equality and qHash.
template <typename T, typename Key> struct ProviderFamily
{
    using Factory = std::function<std::unique_ptr<T>(ProviderContainer &, const Key &)>;

    const char *name;
    // Members are kept for the whole run once created; otherwise each goes with its last watcher.
    bool keepAlive;
    Factory create;
};
