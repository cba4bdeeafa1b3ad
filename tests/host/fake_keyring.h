/*
 * A Keyring double kept in memory: each operation first waits out `delay` through answerTime, then
 * looks at the flags. When `available` is false, reads give a default KeyringAnswer and writes and
 * removals give false. writesFail and removalsFail make only their own operation fail. Writes and
 * removals that succeed change `entries`, which tests may fill or inspect directly.
 */
#pragma once

#include "services/keyring.h"

#include <QCoroTimer>
#include <QHash>

#include <chrono>

// A keyring that answers from memory, or that no one answers when `available` is false.
class FakeKeyring : public Keyring
{
public:
    bool available = true;
    bool writesFail = false;
    bool removalsFail = false;
    // How long each answer takes.
    std::chrono::milliseconds delay{0};
    QHash<QString, QString> entries;

    QCoro::Task<KeyringAnswer> read(QString key) override
    {
        co_await answerTime();
        if (!available)
            co_return KeyringAnswer{};
        // A reachable keyring answers true, with the value or with nullopt for a missing key, so a
        // missing key reads differently from an unreachable keyring.
        co_return KeyringAnswer{true, entries.contains(key) ? std::optional<QString>(entries.value(key))
                                                            : std::nullopt};
    }

    QCoro::Task<bool> write(QString key, QString value) override
    {
        co_await answerTime();
        if (!available || writesFail)
            co_return false;
        entries.insert(key, value);
        co_return true;
    }

    QCoro::Task<bool> remove(QString key) override
    {
        co_await answerTime();
        if (!available || removalsFail)
            co_return false;
        entries.remove(key);
        co_return true;
    }

private:
    QCoro::Task<> answerTime()
    {
        // With the default zero delay no timer is started.
        if (delay > std::chrono::milliseconds(0))
            co_await QCoro::sleepFor(delay);
    }
};
