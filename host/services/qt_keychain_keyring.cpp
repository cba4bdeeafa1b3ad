/*
 * Runs each keyring operation as a QtKeychain job on the coroutine's frame: run starts it, waits
 * for finished and returns its error. read treats a missing entry as answered with no value and
 * any other error as unanswered; remove counts a missing entry as removed.
 */
#include "services/qt_keychain_keyring.h"

#include "utils/signal_awaiter.h"

#include <qt6keychain/keychain.h>

namespace {

template <typename Job> QCoro::Task<QKeychain::Error> run(Job &job)
{
    // The job belongs to the caller's coroutine frame, so it must not delete itself when it
    // finishes.
    job.setAutoDelete(false);
    job.start();
    co_await awaitSignal(&job, &QKeychain::Job::finished);
    co_return job.error();
}

} // namespace

QtKeychainKeyring::QtKeychainKeyring(QString serviceName) : m_serviceName(std::move(serviceName)) {}

QCoro::Task<KeyringAnswer> QtKeychainKeyring::read(QString key)
{
    QKeychain::ReadPasswordJob job(m_serviceName);
    job.setKey(key);
    const QKeychain::Error error = co_await run(job);
    if (error == QKeychain::NoError)
        co_return KeyringAnswer{true, job.textData()};
    co_return KeyringAnswer{error == QKeychain::EntryNotFound, std::nullopt};
}

QCoro::Task<bool> QtKeychainKeyring::write(QString key, QString value)
{
    QKeychain::WritePasswordJob job(m_serviceName);
    job.setKey(key);
    job.setTextData(value);
    co_return co_await run(job) == QKeychain::NoError;
}

QCoro::Task<bool> QtKeychainKeyring::remove(QString key)
{
    QKeychain::DeletePasswordJob job(m_serviceName);
    job.setKey(key);
    const QKeychain::Error error = co_await run(job);
    co_return error == QKeychain::NoError || error == QKeychain::EntryNotFound;
}
