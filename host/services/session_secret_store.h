#pragma once

#include <QCoroTask>
#include <QHash>
#include <QJsonValue>
#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

class Keyring;

// Keeps session secrets in the system keyring, or in an owner-only file when no keyring answers.
// The file holds a secret only while no keyring takes it; a secret found there while the keyring
// answers moves into the keyring. Writes run one after another in the order they were asked for.
//
// A removal first leaves a mark in the file, which stands until the keyring has let the secret
// go: a keyring that refuses the removal (locked, prompt dismissed, no answer) or a quit that
// cuts it short cannot bring the secret back at the next load.
class SessionSecretStore : public QObject
{
    Q_OBJECT
public:
    SessionSecretStore(Keyring *keyring, QString fallbackPath, QObject *parent = nullptr);

    QCoro::Task<QHash<QString, QString>> load(QStringList keys);
    // No value removes the secret from both homes.
    void store(const QString &key, std::optional<QString> value);
    bool isIdle() const { return !m_running; }
    // Runs the event loop until every requested change has settled or `limit` has passed, as the
    // quit does; true when nothing is left running.
    bool waitUntilSettled(std::chrono::milliseconds limit);

signals:
    // Every requested change has reached the keyring or the file (or failed in both).
    void settled();

private:
    QCoro::Task<> persistPending();
    QCoro::Task<> persistValue(QString key, QString value);
    QCoro::Task<> persistRemoval(QString key);
    // `entry`: a text stores the secret, null marks it removed, undefined erases both.
    QCoro::Task<bool> writeFileEntry(QString key, QJsonValue entry);
    void noteFallback();

    Keyring *m_keyring;
    QString m_fallbackPath;
    QHash<QString, std::optional<QString>> m_pending;
    bool m_running = false;
    bool m_fallbackNoted = false;
};
