#include "services/session_secret_store.h"

#include "services/keyring.h"

#include <QCoroFuture>
#include <QDebug>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSaveFile>
#include <QtConcurrent>

namespace {

QJsonObject readSecrets(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

bool writeSecrets(const QString &path, const QJsonObject &secrets)
{
    if (secrets.isEmpty())
        return !QFile::exists(path) || QFile::remove(path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(QJsonDocument(secrets).toJson(QJsonDocument::Compact));
    return file.commit();
}

} // namespace

SessionSecretStore::SessionSecretStore(Keyring *keyring, QString fallbackPath, QObject *parent)
    : QObject(parent), m_keyring(keyring), m_fallbackPath(std::move(fallbackPath))
{}

QCoro::Task<QHash<QString, QString>> SessionSecretStore::load(QStringList keys)
{
    QPointer<SessionSecretStore> self(this);
    const QString path = m_fallbackPath;
    // Named, not a temporary of the co_await: g++ 12 destroys such temporaries twice.
    QFuture<QJsonObject> reading = QtConcurrent::run([path] { return readSecrets(path); });
    const QJsonObject inFile = co_await reading;
    QHash<QString, QString> found;
    for (const QString &key : keys) {
        if (!self)
            co_return found;
        const std::optional<QString> fileValue =
            inFile.contains(key) ? std::optional<QString>(inFile.value(key).toString()) : std::nullopt;
        KeyringAnswer answer;
        if (m_keyring)
            answer = co_await m_keyring->read(key);
        if (!self)
            co_return found;
        if (!answer.answered) {
            noteFallback();
            if (fileValue)
                found.insert(key, *fileValue);
            continue;
        }
        if (answer.value) {
            found.insert(key, *answer.value);
            if (fileValue)
                store(key, *answer.value); // drops the stale file copy
        } else if (fileValue) {
            found.insert(key, *fileValue);
            store(key, *fileValue); // moves it into the keyring
        }
    }
    co_return found;
}

void SessionSecretStore::store(const QString &key, std::optional<QString> value)
{
    m_pending.insert(key, std::move(value));
    if (!m_running)
        persistPending();
}

QCoro::Task<> SessionSecretStore::persistPending()
{
    QPointer<SessionSecretStore> self(this);
    m_running = true;
    while (!m_pending.isEmpty()) {
        const QString key = m_pending.begin().key();
        const std::optional<QString> value = m_pending.take(key);

        // Each co_await in a plain statement: g++ 12 is unreliable with co_await inside ?:.
        bool keyringDone = false;
        if (m_keyring && value)
            keyringDone = co_await m_keyring->write(key, *value);
        else if (m_keyring)
            keyringDone = co_await m_keyring->remove(key);
        if (!self)
            co_return;

        bool fileDone = true;
        if (keyringDone || !value) {
            fileDone = co_await writeFileEntry(key, std::nullopt);
        } else {
            noteFallback();
            fileDone = co_await writeFileEntry(key, value);
        }
        if (!self)
            co_return;
        if (value && !keyringDone && !fileDone)
            qWarning().noquote() << "[Preferences] could not store the secret" << key
                                 << "in the keyring or the file; it holds for this run only";
    }
    m_running = false;
    emit settled();
}

QCoro::Task<bool> SessionSecretStore::writeFileEntry(QString key, std::optional<QString> value)
{
    const QString path = m_fallbackPath;
    QFuture<bool> writing = QtConcurrent::run([path, key, value] {
        QJsonObject secrets = readSecrets(path);
        if (!value && !secrets.contains(key))
            return true;
        if (value)
            secrets.insert(key, *value);
        else
            secrets.remove(key);
        return writeSecrets(path, secrets);
    });
    co_return co_await writing;
}

void SessionSecretStore::noteFallback()
{
    if (m_fallbackNoted)
        return;
    m_fallbackNoted = true;
    qInfo().noquote() << "[Preferences] no keyring answered; session secrets are kept in an owner-only file";
}
