/*
 * Keeps downloaded avatar images as files in one folder, keyed by URL, with a JSON index holding
 * each file name, store time and last use. `ensureLoaded` reads the index once. `file` serves a
 * fresh entry or starts `download`, which writes to a part file, renames it into place and evicts
 * the least recently used entries beyond `maxEntries`. Disk work runs on the one-thread pool
 * `m_disk`, and `m_saveTimer` batches index writes. `m_generation`, raised by `emptyCache`, and
 * `m_dropped`, filled by `removeFile`, tell a running download that its result is no longer
 * wanted.
 */
#include "services/media/avatar_image_cache.h"

#include "services/media/download_limits.h"
#include "services/media/file_download.h"
#include "utils/cache_folder.h"
#include "utils/signal_awaiter.h"

#include <QCoroFuture>
#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUrl>
#include <QtConcurrentRun>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

QString fileNameFor(const QString &url)
{
    // SHA-256 gives 32 bytes, which unpadded base64url turns into 43 characters from
    // [A-Za-z0-9_-], so every such name passes `isOwnFileName`.
    return QString::fromLatin1(QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Sha256)
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// Names in the index are ours; anything else (a hand-edited index) must not reach outside the folder.
bool isOwnFileName(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
    return pattern.match(name).hasMatch();
}

bool writeFile(const QString &folder, const QString &name, const QByteArray &bytes)
{
    if (!QDir().mkpath(folder))
        return false;
    QSaveFile file(QDir(folder).filePath(name));
    // `QSaveFile` replaces the file only on commit, so a reader sees the old index or the new one,
    // never a half-written one.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

bool removeFiles(const QStringList &paths)
{
    for (const QString &path : paths)
        QFile::remove(path);
    // Returns a value only so it can run as a `QFuture<bool>` job; failed removals are ignored.
    return true;
}

bool removeEverything(const QString &folder)
{
    QDir dir(folder);
    // Only files are removed, hidden ones included: the images, the index and any part files.
    // Subfolders stay.
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden);
    for (const QString &name : names)
        dir.remove(name);
    return true;
}

} // namespace

AvatarImageCache::AvatarImageCache(QNetworkAccessManager &network, Settings settings, QObject *parent)
    : QObject(parent), m_network(network), m_settings(std::move(settings))
{
    // With one thread, disk jobs run one at a time, so a save queued after a removal runs after
    // it.
    m_disk.setMaxThreadCount(1);
    m_saveTimer.setSingleShot(true);
    m_saveTimer.setInterval(m_settings.saveDelay);
    connect(&m_saveTimer, &QTimer::timeout, this, &AvatarImageCache::saveNow);
}

AvatarImageCache::~AvatarImageCache()
{
    if (m_saveTimer.isActive()) {
        m_saveTimer.stop();
        // A pending index write is started now, and `waitForDone` lets it finish before the pool
        // goes.
        saveNow();
    }
    m_disk.waitForDone();
}

AvatarImageCache::Index AvatarImageCache::readIndex(const QString &folder)
{
    Index index;
    QFile file(QDir(folder).filePath(QString::fromLatin1(indexFileName)));
    if (!file.open(QIODevice::ReadOnly))
        return index;
    const QJsonArray entries =
        QJsonDocument::fromJson(file.readAll()).object().value(QLatin1StringView("entries")).toArray();
    for (const QJsonValue &value : entries) {
        const QJsonObject json = value.toObject();
        const QString url = json.value(QLatin1StringView("url")).toString();
        const QString name = json.value(QLatin1StringView("file")).toString();
        // Entries with no URL, a foreign file name or no file on disk are dropped, so the loaded
        // index holds only files that exist.
        if (url.isEmpty() || !isOwnFileName(name) || !QFileInfo(QDir(folder).filePath(name)).isFile())
            continue;
        index.insert(url, {name, qint64(json.value(QLatin1StringView("stored")).toDouble()),
                           qint64(json.value(QLatin1StringView("used")).toDouble())});
    }
    return index;
}

bool AvatarImageCache::writeIndex(const QString &folder, const Index &index)
{
    QJsonArray entries;
    for (auto it = index.cbegin(); it != index.cend(); ++it) {
        // Times go out as doubles, as all JSON numbers are; millisecond timestamps stay far below
        // 2^53 and keep every digit.
        entries.append(QJsonObject{{QStringLiteral("url"), it.key()},
                                   {QStringLiteral("file"), it->file},
                                   {QStringLiteral("stored"), double(it->storedMs)},
                                   {QStringLiteral("used"), double(it->usedMs)}});
    }
    const QByteArray json =
        QJsonDocument(QJsonObject{{QStringLiteral("entries"), entries}}).toJson(QJsonDocument::Compact);
    return writeFile(folder, QString::fromLatin1(indexFileName), json);
}

QString AvatarImageCache::pathOf(const Entry &entry) const
{
    return QDir(m_settings.folder).filePath(entry.file);
}

QCoro::Task<bool> AvatarImageCache::ensureLoaded()
{
    if (m_loaded)
        co_return true;
    if (!isOwnCacheFolder(m_settings.folder)) {
        qDebug().noquote() << "[AvatarCache] no folder of its own (" + m_settings.folder +
                                  "); nothing is read, kept or deleted";
        co_return false;
    }
    QPointer<AvatarImageCache> self(this);
    // Each future is named, then awaited: g++ 12 destroys a lambda inside a co_await expression twice.
    if (!m_loading)
        m_loading = QtConcurrent::run(&m_disk, [folder = m_settings.folder] { return readIndex(folder); });
    // Concurrent callers await the same shared read, which only the first of them started.
    const QFuture<Index> loading = *m_loading;
    const Index index = co_await loading;
    if (!self)
        co_return false;
    // Only the first caller to resume installs the index; later ones find `m_loaded` set.
    if (!m_loaded) {
        m_entries = index;
        m_loaded = true;
        m_loading.reset();
    }
    co_return true;
}

QCoro::Task<std::optional<QString>> AvatarImageCache::file(QString url)
{
    QPointer<AvatarImageCache> self(this);
    const QUrl parsed(url);
    if (!parsed.isValid() || parsed.host().isEmpty() ||
        (parsed.scheme() != QLatin1StringView("http") && parsed.scheme() != QLatin1StringView("https")))
        co_return std::nullopt;
    if (!co_await ensureLoaded() || !self)
        co_return std::nullopt;
    // One download per URL: later callers wait for it and then find its entry.
    while (m_downloading.contains(url)) {
        // Every `downloadEnded` wakes all waiters, and each checks again whether its URL is still
        // downloading.
        co_await awaitSignal(this, &AvatarImageCache::downloadEnded);
        if (!self)
            co_return std::nullopt;
    }

    const qint64 now = m_settings.now().toMSecsSinceEpoch();
    const auto found = m_entries.constFind(url);
    // `stalePeriod` is counted in seconds here. For example, 86400 makes an entry older than
    // 86,400,000 ms stale, and it is downloaded again.
    if (found != m_entries.cend() && now - found->storedMs < qint64(m_settings.stalePeriod.count()) * 1000) {
        const QString path = pathOf(*found);
        QFuture<bool> presentJob = QtConcurrent::run(&m_disk, [path] { return QFileInfo(path).isFile(); });
        const bool present = co_await presentJob;
        if (!self)
            co_return std::nullopt;
        // The entry is looked up again, since it may have been removed or emptied while the disk
        // check ran.
        const auto entry = m_entries.find(url);
        if (present && entry != m_entries.end()) {
            // Marking the use keeps the entry from being among the next evicted.
            entry->usedMs = now;
            scheduleSave();
            co_return path;
        }
    }
    // A stale, missing or removed entry is fetched anew, and the rename in `download` overwrites
    // the old file of the same name.
    co_return co_await download(url);
}

QCoro::Task<std::optional<QString>> AvatarImageCache::download(QString url)
{
    QPointer<AvatarImageCache> self(this);
    // The generation is taken before the first await, so an `emptyCache` in the meantime marks
    // this download unwanted.
    const quint64 generation = m_generation;
    m_downloading.insert(url);
    m_dropped.remove(url);
    // Each path that returns while the object is alive ends here, clearing the URL's flags and
    // waking the callers waiting in `file`.
    const auto finish = [this, url](std::optional<QString> path) {
        m_downloading.remove(url);
        m_dropped.remove(url);
        emit downloadEnded(url);
        return path;
    };

    const QString name = fileNameFor(url);
    const QString path = QDir(m_settings.folder).filePath(name);
    // A name of its own: after `emptyCache` a new download of the URL may run beside the old one.
    const QString partPath =
        path +
        QStringLiteral(".part-%1").arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
    QCoro::Task<FileDownload::Result> downloading =
        FileDownload::toFile(m_network, QUrl(url), partPath, DownloadLimits::avatarBytes);
    const FileDownload::Result downloaded = co_await downloading;
    if (!self) {
        // Nobody waits for it: the cache is gone.
        static_cast<void>(QtConcurrent::run([partPath] { QFile::remove(partPath); }));
        co_return std::nullopt;
    }
    if (!downloaded.ok()) {
        qDebug().noquote() << "[AvatarCache] download failed:" << downloaded.error;
        co_return finish(std::nullopt);
    }
    const auto stillWanted = [this, generation, url] {
        return generation == m_generation && !m_dropped.contains(url);
    };
    // `keep` is decided before the job is queued; a change after that is caught by the second
    // check below.
    const bool keep = stillWanted();
    QFuture<bool> placing = QtConcurrent::run(&m_disk, [partPath, path, keep] {
        // rename(2) replaces an older file at once: readers see the old or the new one.
        if (keep &&
            std::rename(QFile::encodeName(partPath).constData(), QFile::encodeName(path).constData()) == 0)
            return true;
        QFile::remove(partPath);
        return false;
    });
    const bool placed = co_await placing;
    if (!self)
        co_return std::nullopt;
    if (placed && !stillWanted()) {
        // Emptied or removed while the file was put in place.
        QFuture<bool> removal = QtConcurrent::run(&m_disk, [path] { return QFile::remove(path); });
        co_await removal;
        if (!self)
            co_return std::nullopt;
    }
    // A file that was placed but is no longer wanted has just been removed, so no entry is made
    // for it.
    if (!placed || !stillWanted())
        co_return finish(std::nullopt);
    const qint64 now = m_settings.now().toMSecsSinceEpoch();
    m_entries.insert(url, {name, now, now});
    const QStringList evicted = evictOverflow();
    scheduleSave();
    if (!evicted.isEmpty()) {
        QFuture<bool> eviction = QtConcurrent::run(&m_disk, [evicted] { return removeFiles(evicted); });
        co_await eviction;
        if (!self)
            co_return std::nullopt;
    }
    co_return finish(path);
}

QStringList AvatarImageCache::evictOverflow()
{
    QStringList evicted;
    // For example, `maxEntries` 500 with 501 entries removes the one with the smallest `usedMs`; a
    // negative limit counts as 0.
    while (m_entries.size() > qsizetype(std::max(0, m_settings.maxEntries))) {
        const auto oldest =
            std::min_element(m_entries.cbegin(), m_entries.cend(),
                             [](const Entry &a, const Entry &b) { return a.usedMs < b.usedMs; });
        evicted.append(pathOf(*oldest));
        m_entries.erase(oldest);
    }
    return evicted;
}

QCoro::Task<> AvatarImageCache::removeFile(QString url)
{
    QPointer<AvatarImageCache> self(this);
    if (!co_await ensureLoaded() || !self)
        co_return;
    // A download of this URL that is still running will discard its result instead of adding it
    // back.
    if (m_downloading.contains(url))
        m_dropped.insert(url);
    const auto found = m_entries.constFind(url);
    if (found == m_entries.cend())
        co_return;
    const QString path = pathOf(*found);
    // The entry goes first, so no caller is handed the file while it is being deleted.
    m_entries.erase(found);
    scheduleSave();
    QFuture<bool> removal = QtConcurrent::run(&m_disk, [path] { return QFile::remove(path); });
    co_await removal;
}

QCoro::Task<> AvatarImageCache::emptyCache()
{
    QPointer<AvatarImageCache> self(this);
    if (!co_await ensureLoaded() || !self)
        co_return;
    // Downloads still running are not kept.
    ++m_generation;
    m_entries.clear();
    // The index file is deleted below with everything else; stopping the timer keeps a pending
    // save from writing it again.
    m_saveTimer.stop();
    QFuture<bool> removal =
        QtConcurrent::run(&m_disk, [folder = m_settings.folder] { return removeEverything(folder); });
    co_await removal;
}

QCoro::Task<QStringList> AvatarImageCache::cachedUrls()
{
    QPointer<AvatarImageCache> self(this);
    if (!co_await ensureLoaded() || !self)
        co_return QStringList();
    // QHash keys come in no set order, so sorting makes the list stable.
    QStringList urls = m_entries.keys();
    urls.sort();
    co_return urls;
}

void AvatarImageCache::scheduleSave()
{
    // The timer is not restarted, so a write happens at most `saveDelay` after the first change
    // and covers every change made until then.
    if (!m_saveTimer.isActive())
        m_saveTimer.start();
}

void AvatarImageCache::saveNow()
{
    // The job gets its own copy of the entries, so later changes on this thread do not reach a
    // write in progress.
    m_disk.start([folder = m_settings.folder, index = m_entries] { writeIndex(folder, index); });
}
