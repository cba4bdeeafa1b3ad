#pragma once

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class Keyring;

// Keeps session secrets in the system keyring, or in an owner-only file when no keyring answers.
// The file is never written while the keyring answers; a secret found there while it answers
// moves into the keyring. Writes run one after another in the order they were asked for.
class SessionSecretStore : public QObject
{
    Q_OBJECT
public:
    SessionSecretStore(Keyring *keyring, QString fallbackPath, QObject *parent = nullptr);

    QCoro::Task<QHash<QString, QString>> load(QStringList keys);
    // No value removes the secret from both homes.
    void store(const QString &key, std::optional<QString> value);
    bool isIdle() const { return !m_running; }

signals:
    // Every requested change has reached the keyring or the file (or failed in both).
    void settled();

private:
    QCoro::Task<> persistPending();
    QCoro::Task<bool> writeFileEntry(QString key, std::optional<QString> value);
    void noteFallback();

    Keyring *m_keyring;
    QString m_fallbackPath;
    QHash<QString, std::optional<QString>> m_pending;
    bool m_running = false;
    bool m_fallbackNoted = false;
};
