#pragma once

#include "services/keyring.h"

#include <QHash>

// A keyring that answers from memory, or that no one answers when `available` is false.
class FakeKeyring : public Keyring
{
public:
    bool available = true;
    bool writesFail = false;
    QHash<QString, QString> entries;

    QCoro::Task<KeyringAnswer> read(QString key) override
    {
        if (!available)
            co_return KeyringAnswer{};
        co_return KeyringAnswer{true, entries.contains(key) ? std::optional<QString>(entries.value(key))
                                                            : std::nullopt};
    }

    QCoro::Task<bool> write(QString key, QString value) override
    {
        if (!available || writesFail)
            co_return false;
        entries.insert(key, value);
        co_return true;
    }

    QCoro::Task<bool> remove(QString key) override
    {
        if (!available)
            co_return false;
        entries.remove(key);
        co_return true;
    }
};
