#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QFuture>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>

class QNetworkAccessManager;

// The image cache of avatars: one file per image URL in its own folder, with an index of when
// each was stored and last used. An entry is downloaded again once it is older than the stale
// period; beyond the entry limit the least recently used ones go. Files are written on one
// background thread in call order, so the UI thread never waits on the disk.
class AvatarImageCache : public QObject
{
    Q_OBJECT
public:
    struct Settings
    {
        // Absolute; without one the cache keeps nothing and deletes nothing.
        QString folder;
        int maxEntries = 500;
        std::chrono::seconds stalePeriod{2'592'000};
        // The current time; tests move it on.
        std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); };
        // How long index changes gather before they are written.
        std::chrono::milliseconds saveDelay{500};
    };

    AvatarImageCache(QNetworkAccessManager &network, Settings settings, QObject *parent = nullptr);
    // Writes pending index changes before it goes.
    ~AvatarImageCache() override;

    // The local file of the image at `url`: the cached one while fresh, else downloaded (http and
    // https only, without credentials). None when the image cannot be had.
    QCoro::Task<std::optional<QString>> file(QString url);
    // Forgets the image of `url` and deletes its file; a download of it still running is not kept.
    QCoro::Task<> removeFile(QString url);
    // Forgets every image and deletes every file of the folder.
    QCoro::Task<> emptyCache();
    // The URLs that have an entry, sorted.
    QCoro::Task<QStringList> cachedUrls();

    static constexpr const char *indexFileName = "index.json";

signals:
    // A download of `url` ended, kept or not; waiters for the same URL look again.
    void downloadEnded(const QString &url);

private:
    struct Entry
    {
        QString file;
        qint64 storedMs = 0;
        qint64 usedMs = 0;
    };
    using Index = QHash<QString, Entry>;

    static Index readIndex(const QString &folder);
    static bool writeIndex(const QString &folder, const Index &index);

    QCoro::Task<bool> ensureLoaded();
    QCoro::Task<std::optional<QString>> download(QString url);
    // Drops the least recently used entries beyond the limit; their files' paths.
    QStringList evictOverflow();
    void scheduleSave();
    void saveNow();
    QString pathOf(const Entry &entry) const;

    QNetworkAccessManager &m_network;
    Settings m_settings;
    QThreadPool m_disk;
    QTimer m_saveTimer;
    Index m_entries;
    bool m_loaded = false;
    std::optional<QFuture<Index>> m_loading;
    QSet<QString> m_downloading;
    // Downloads whose URL was removed while they ran.
    QSet<QString> m_dropped;
    quint64 m_generation = 0;
};
