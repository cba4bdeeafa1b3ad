#pragma once

#include "platform/preferences.h"

#include <QHash>
#include <QSet>
#include <QThreadPool>
#include <QTimer>

#include <chrono>

class SessionSecretStore;

// Preferences in an owner-only JSON file in the config folder. Reads come from memory; writes
// are collected and reach the file within `flushDelay` of the last one, on a worker thread,
// and synchronously through `flushNow` when the application quits. Secret keys never go into
// this file: they live in the session secret store.
class PreferencesStore : public Preferences
{
    Q_OBJECT
public:
    struct Options
    {
        QString filePath;
        SessionSecretStore *secrets = nullptr;
        QSet<QString> secretKeys;
        std::chrono::milliseconds flushDelay = std::chrono::milliseconds(200);
    };

    explicit PreferencesStore(Options options, QObject *parent = nullptr);
    ~PreferencesStore() override;

    // Reads the file and the secrets once; later calls return at once, so a second load cannot
    // bring back what was removed since.
    QCoro::Task<> load() override;
    QVariant value(const QString &key) const override;
    void setValue(const QString &key, const QVariant &value) override;
    void remove(const QString &key) override;
    void clear() override;
    QStringList keys() const override;

    // Writes what is pending and waits for writes in flight.
    void flushNow();

signals:
    // The file was written once more.
    void saved();

private:
    void changed(const QString &key);
    QByteArray serialize() const;
    void writeInBackground();

    Options m_options;
    QHash<QString, QVariant> m_values;
    QTimer m_flushTimer;
    QThreadPool m_writer;
    bool m_dirty = false;
    bool m_loadStarted = false;
};
