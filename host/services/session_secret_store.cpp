/*
 * Keeps session secrets in the keyring, with an owner-only JSON file as fallback and as the record
 * of pending removals. store queues the latest change per key, and persistPending works through
 * the queue one key at a time. A value goes to the keyring and is then erased from the file, or
 * goes into the file if the keyring fails. A removal writes a null mark, removes the key from the
 * keyring, then erases the mark. load reconciles the file with the keyring.
 */
#include "services/session_secret_store.h"

#include "services/keyring.h"

#include <QCoroFuture>
#include <QDebug>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSaveFile>
#include <QTimer>
#include <QtConcurrent>

namespace {

// A missing or unreadable file, or one that is not a JSON object, reads as empty.
QJsonObject readSecrets(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

bool writeSecrets(const QString &path, const QJsonObject &secrets)
{
    // With no secrets left the file is deleted rather than written empty; a file that is already
    // absent counts as success.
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
        const QJsonValue fileEntry = inFile.value(key);
        // A missing key reads as Undefined, so only an explicit null mark from persistRemoval
        // lands here.
        if (fileEntry.isNull()) {
            // Removed, though the keyring may still hold it: try the removal again.
            store(key, std::nullopt);
            continue;
        }
        const std::optional<QString> fileValue =
            fileEntry.isString() ? std::optional<QString>(fileEntry.toString()) : std::nullopt;
        KeyringAnswer answer;
        if (m_keyring)
            answer = co_await m_keyring->read(key);
        if (!self)
            co_return found;
        // Without a keyring answer the file copy is the only source, and it stays in the file.
        if (!answer.answered) {
            noteFallback();
            if (fileValue)
                found.insert(key, *fileValue);
            continue;
        }
        // When both places hold a value the keyring wins, and storing it again erases the file
        // copy once the keyring write succeeds.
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
    // Only the newest change per key is kept; a value stored and then removed before it was
    // persisted leaves only the removal.
    m_pending.insert(key, std::move(value));
    // A running loop picks up the new entry itself, so only one persistPending runs at a time.
    if (!m_running)
        persistPending();
}

bool SessionSecretStore::waitUntilSettled(std::chrono::milliseconds limit)
{
    if (!m_running)
        return true;
    // Spins a local event loop so the awaited keyring and file jobs can finish; it ends on settled
    // or when the limit passes.
    QEventLoop loop;
    QTimer::singleShot(limit, &loop, &QEventLoop::quit);
    connect(this, &SessionSecretStore::settled, &loop, &QEventLoop::quit);
    loop.exec();
    if (m_running)
        qWarning() << "[Preferences] secret changes were still running after" << limit.count() << "ms";
    return !m_running;
}

QCoro::Task<> SessionSecretStore::persistPending()
{
    QPointer<SessionSecretStore> self(this);
    m_running = true;
    while (!m_pending.isEmpty()) {
        // Keys are taken in hash order, not in the order they were stored.
        const QString key = m_pending.begin().key();
        const std::optional<QString> value = m_pending.take(key);
        // Each co_await in a plain statement: g++ 12 is unreliable with co_await inside ?:.
        if (value)
            co_await persistValue(key, *value);
        else
            co_await persistRemoval(key);
        if (!self)
            co_return;
    }
    m_running = false;
    emit settled();
}

QCoro::Task<> SessionSecretStore::persistValue(QString key, QString value)
{
    QPointer<SessionSecretStore> self(this);
    bool keyringDone = false;
    if (m_keyring)
        keyringDone = co_await m_keyring->write(key, value);
    if (!self)
        co_return;
    // The file copy is erased only after the keyring holds the value, so a failure never leaves
    // the secret in neither place.
    if (keyringDone) {
        co_await writeFileEntry(key, QJsonValue(QJsonValue::Undefined));
        co_return;
    }
    noteFallback();
    const bool fileDone = co_await writeFileEntry(key, value);
    if (self && !fileDone)
        qWarning().noquote() << "[Preferences] could not store the secret" << key
                             << "in the keyring or the file; it holds for this run only";
}

QCoro::Task<> SessionSecretStore::persistRemoval(QString key)
{
    QPointer<SessionSecretStore> self(this);
    // Undefined tells writeFileEntry to erase the key, while Null is the removal mark that is kept
    // in the file.
    const QJsonValue erased(QJsonValue::Undefined);
    if (!m_keyring) {
        co_await writeFileEntry(key, erased);
        co_return;
    }
    // The mark comes first, so that a quit during the keyring's answer leaves it in place.
    const bool marked = co_await writeFileEntry(key, QJsonValue(QJsonValue::Null));
    if (!self)
        co_return;
    const bool removed = co_await m_keyring->remove(key);
    if (!self)
        co_return;
    if (removed) {
        co_await writeFileEntry(key, erased);
        co_return;
    }
    // A failed keyring removal leaves the null mark, so the next load treats the key as removed
    // and calls store to try again.
    if (marked)
        qWarning().noquote() << QStringLiteral(
                                    "[Preferences] the keyring did not remove the secret %1; it counts "
                                    "as removed until a later removal succeeds")
                                    .arg(key);
    else
        qWarning().noquote() << "[Preferences] the keyring did not remove the secret" << key
                             << "and the removal could not be noted; it may be back at the next start";
}

QCoro::Task<bool> SessionSecretStore::writeFileEntry(QString key, QJsonValue entry)
{
    const QString path = m_fallbackPath;
    // The read, change and rewrite happen in one task, and persistPending awaits each one before
    // the next, so these tasks do not overlap.
    QFuture<bool> writing = QtConcurrent::run([path, key, entry] {
        QJsonObject secrets = readSecrets(path);
        if (entry.isUndefined() && !secrets.contains(key))
            return true;
        if (entry.isUndefined())
            secrets.remove(key);
        else
            secrets.insert(key, entry);
        return writeSecrets(path, secrets);
    });
    co_return co_await writing;
}

void SessionSecretStore::noteFallback()
{
    // The fallback is logged once per store, however often the keyring fails.
    if (m_fallbackNoted)
        return;
    m_fallbackNoted = true;
    qInfo().noquote() << "[Preferences] no keyring answered; session secrets are kept in an owner-only file";
}
