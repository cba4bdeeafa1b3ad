/*
 * Declares the Keyring that reads, writes and removes entries through QtKeychain, all under the
 * service name given at construction.
 */
#pragma once

#include "services/keyring.h"

// The desktop keyring (Secret Service) through QtKeychain.
class QtKeychainKeyring : public Keyring
{
public:
    explicit QtKeychainKeyring(QString serviceName);

    QCoro::Task<KeyringAnswer> read(QString key) override;
    QCoro::Task<bool> write(QString key, QString value) override;
    QCoro::Task<bool> remove(QString key) override;

private:
    QString m_serviceName;
};
