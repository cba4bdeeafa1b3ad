#pragma once

#include <concepts>
#include <functional>
#include <utility>

// A claim on a state holder; moving keeps the claim, destruction gives it up. Empty when the
// holder could not be made.
template <typename T> class ProviderLease
{
public:
    ProviderLease() = default;
    ProviderLease(T *holder, std::function<void()> release) : m_holder(holder), m_release(std::move(release))
    {}
    // A lease on a holder, seen through one of its bases.
    template <typename U>
    requires std::convertible_to<U *, T *> ProviderLease(ProviderLease<U> &&other)
    noexcept : m_holder(std::exchange(other.m_holder, nullptr)), m_release(std::exchange(other.m_release, {}))
    {}
    ProviderLease(ProviderLease &&other) noexcept { *this = std::move(other); }
    ProviderLease &operator=(ProviderLease &&other) noexcept
    {
        if (this != &other) {
            reset();
            m_holder = std::exchange(other.m_holder, nullptr);
            m_release = std::exchange(other.m_release, {});
        }
        return *this;
    }
    ProviderLease(const ProviderLease &) = delete;
    ProviderLease &operator=(const ProviderLease &) = delete;
    ~ProviderLease() { reset(); }

    T *get() const { return m_holder; }
    T *operator->() const { return m_holder; }
    T &operator*() const { return *m_holder; }
    explicit operator bool() const { return m_holder != nullptr; }

    void reset()
    {
        m_holder = nullptr;
        if (auto release = std::exchange(m_release, {}))
            release();
    }

private:
    template <typename U> friend class ProviderLease;

    T *m_holder = nullptr;
    std::function<void()> m_release;
};
