#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

// What the system keyring said. `answered` is false when no keyring could be reached.
struct KeyringAnswer
{
    bool answered = false;
    std::optional<QString> value;
};

// The system's secret store, one entry per key.
class Keyring
{
public:
    virtual ~Keyring();

    virtual QCoro::Task<KeyringAnswer> read(QString key) = 0;
    // Each returns whether the keyring answered and did it; removing a missing entry succeeds.
    virtual QCoro::Task<bool> write(QString key, QString value) = 0;
    virtual QCoro::Task<bool> remove(QString key) = 0;
};
