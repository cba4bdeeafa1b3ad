/*
 * Keeps every preference in m_values and mirrors it to two places. Non-secret keys go to a JSON
 * file and secret keys go to the SessionSecretStore. load reads the file on the single writer
 * thread and then asks the secret store. Each change goes through changed, which either hands a
 * secret to the secret store or marks the file dirty and restarts the debounce timer. flushNow,
 * also run by the destructor, drains the writer and writes synchronously.
 */
#include "services/preferences_store.h"

#include "services/session_secret_store.h"

#include <QCoroFuture>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSaveFile>
#include <QtConcurrent>

namespace {

struct FileContents
{
    QJsonObject values;
    QString problem;
};

// A missing file is no problem and gives an empty object; an unreadable file, bad JSON or a
// non-object gives an empty object with the reason.
FileContents readPreferences(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        return {{}, file.errorString()};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError)
        return {{}, error.errorString()};
    if (!document.isObject())
        return {{}, QStringLiteral("not a JSON object")};
    return {document.object(), {}};
}

// A broken file is kept for inspection instead of being overwritten by the next save.
void setAside(const QString &path, const QString &problem)
{
    // The UTC timestamp suffix keeps earlier set-aside copies from being replaced.
    const QString aside = path + QStringLiteral(".corrupt-") +
                          QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss"));
    const bool moved = QFile::rename(path, aside);
    qWarning().noquote() << "[Preferences] unreadable preferences file (" + problem + "); starting empty,"
                         << (moved ? "kept it as " + aside : QStringLiteral("could not move it aside"));
}

bool writeFile(const QString &path, const QByteArray &contents)
{
    // The folder is created first since it may not exist yet; QSaveFile writes a temporary and
    // renames it on commit, so a failed write leaves the old file whole.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(contents);
    return file.commit();
}

} // namespace

PreferencesStore::PreferencesStore(Options options, QObject *parent)
    : Preferences(parent), m_options(std::move(options))
{
    m_writer.setMaxThreadCount(1); // one writer keeps the saves in order
    // Single-shot and restarted by every change, so a burst of changes leads to one save
    // flushDelay after the last.
    m_flushTimer.setSingleShot(true);
    m_flushTimer.setInterval(m_options.flushDelay);
    connect(&m_flushTimer, &QTimer::timeout, this, &PreferencesStore::writeInBackground);
}

PreferencesStore::~PreferencesStore()
{
    flushNow();
}

QCoro::Task<> PreferencesStore::load()
{
    if (m_loadStarted)
        co_return;
    m_loadStarted = true;
    QPointer<PreferencesStore> self(this);
    // The read runs on the same one-thread writer pool as the saves, so it cannot overlap a write
    // of the file.
    const QString path = m_options.filePath;
    // Named, not a temporary of the co_await: g++ 12 destroys such temporaries twice.
    QFuture<FileContents> reading = QtConcurrent::run(&m_writer, [path] {
        FileContents read = readPreferences(path);
        if (!read.problem.isEmpty())
            setAside(path, read.problem);
        return read;
    });
    const FileContents contents = co_await reading;
    if (!self)
        co_return;
    for (auto it = contents.values.begin(); it != contents.values.end(); ++it) {
        // Secret keys found in the file are ignored, and keys set before loading finished keep
        // their newer value.
        if (m_options.secretKeys.contains(it.key()) || m_values.contains(it.key()))
            continue;
        const QVariant stored = it.value().toVariant();
        if (stored.typeId() == QMetaType::QString || stored.typeId() == QMetaType::Bool)
            m_values.insert(it.key(), stored);
    }
    if (!m_options.secrets)
        co_return;
    const QHash<QString, QString> secrets = co_await m_options.secrets->load(m_options.secretKeys.values());
    if (!self)
        co_return;
    for (auto it = secrets.begin(); it != secrets.end(); ++it) {
        if (!m_values.contains(it.key()))
            m_values.insert(it.key(), it.value());
    }
}

QVariant PreferencesStore::value(const QString &key) const
{
    return m_values.value(key);
}

void PreferencesStore::setValue(const QString &key, const QVariant &value)
{
    if (!isStorable(value))
        return;
    auto found = m_values.constFind(key);
    // The type must match as well as the value, so, for example, the string "true" replacing the
    // boolean true still counts as a change.
    if (found != m_values.constEnd() && found->typeId() == value.typeId() && *found == value)
        return;
    m_values.insert(key, value);
    changed(key);
}

void PreferencesStore::remove(const QString &key)
{
    if (m_values.remove(key) > 0)
        changed(key);
}

void PreferencesStore::clear()
{
    const QStringList removed = m_values.keys();
    m_values.clear();
    for (const QString &key : removed)
        changed(key);
}

QStringList PreferencesStore::keys() const
{
    return m_values.keys();
}

void PreferencesStore::changed(const QString &key)
{
    if (m_options.secretKeys.contains(key)) {
        if (m_options.secrets) {
            const QVariant current = m_values.value(key);
            // A removed key reads as an invalid QVariant, which becomes nullopt, a removal, for
            // the secret store.
            m_options.secrets->store(key, current.isValid() ? std::optional<QString>(current.toString())
                                                            : std::nullopt);
        }
        return;
    }
    m_dirty = true;
    m_flushTimer.start();
}

QByteArray PreferencesStore::serialize() const
{
    QJsonObject object;
    for (auto it = m_values.begin(); it != m_values.end(); ++it) {
        if (!m_options.secretKeys.contains(it.key()))
            object.insert(it.key(), QJsonValue::fromVariant(it.value()));
    }
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

void PreferencesStore::writeInBackground()
{
    if (!m_dirty)
        return;
    // Cleared before the job starts, so a change made while it runs marks the store dirty again
    // and gets its own save.
    m_dirty = false;
    const QString path = m_options.filePath;
    // The destructor waits for this pool, so `this` outlives the job.
    m_writer.start([this, path, contents = serialize()] {
        if (!writeFile(path, contents))
            qWarning().noquote() << "[Preferences] could not write" << path;
        // Queued, so saved is emitted on the thread this object lives on, not on the worker.
        QMetaObject::invokeMethod(this, &PreferencesStore::saved, Qt::QueuedConnection);
    });
}

void PreferencesStore::flushNow()
{
    m_flushTimer.stop();
    // A background save in flight finishes first, so the synchronous write below is the last one
    // and is not overtaken.
    m_writer.waitForDone();
    if (!m_dirty)
        return;
    m_dirty = false;
    if (!writeFile(m_options.filePath, serialize()))
        qWarning().noquote() << "[Preferences] could not write" << m_options.filePath;
    emit saved();
}
