/*
 * Keeps media downloaded from URLs as files in one folder, each named from its URL, and hands out
 * their paths. fetch returns a present file and marks it as used. Otherwise it waits for the
 * startup sweep of leftover part files, downloads into a fresh part file and renames that into
 * place. Last, it trims the folder to its byte budget, oldest use first, sparing open files and
 * the new one. prime runs fetches with a limit on how many run at once, grouped per page so that
 * cancelPrimes can stop one page's downloads. Disk work runs on QtConcurrent pool threads.
 */
#include "services/media/media_file_cache_service.h"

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
#include <QPointer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>
#include <QtConcurrentRun>

#include <cstdio>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

// URL-safe base64 without padding, so names hold neither '/' nor '='.
constexpr auto base64Url = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

// Only http or https with a host passes; file, data and relative URLs are refused.
bool isDownloadable(const QUrl &url)
{
    return url.isValid() &&
           (url.scheme() == QLatin1StringView("http") || url.scheme() == QLatin1StringView("https")) &&
           !url.host().isEmpty();
}

constexpr QLatin1StringView partMark(".part-");

// A name of its own beside the final file, for one writer.
QString partPathFor(const QString &finalPath)
{
    // A random 64-bit value as 16 zero-padded hex digits, so two writers of one URL do not share a
    // part file.
    return finalPath + partMark +
           QStringLiteral("%1").arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
}

bool isPartFile(const QFileInfo &file)
{
    // Any file whose name holds the mark counts, wherever the mark appears in the name.
    return file.fileName().contains(partMark);
}

// What a program killed while writing left behind; no write of this run has started yet.
void removePartFiles(const QString &folder)
{
    // Folders the cache does not own are skipped, so their files are never deleted.
    if (!isOwnCacheFolder(folder))
        return;
    for (const QFileInfo &file : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden)) {
        if (isPartFile(file))
            QFile::remove(file.absoluteFilePath());
    }
}

// A reader never sees a half file, and of two writers of one URL the later simply replaces the
// earlier's identical file. The part file goes either way.
bool moveIntoPlace(const QString &partPath, const QString &finalPath)
{
    // On POSIX rename replaces an existing final file in one step, so readers see either the old
    // file or the new one.
    if (std::rename(QFile::encodeName(partPath).constData(), QFile::encodeName(finalPath).constData()) != 0) {
        QFile::remove(partPath);
        return false;
    }
    return true;
}

bool placeAtomically(const QString &finalPath, const std::function<bool(QFile &)> &write)
{
    // Missing parent folders are created first; if that fails, no file is written at all.
    if (!QDir().mkpath(QFileInfo(finalPath).absolutePath()))
        return false;
    const QString partPath = partPathFor(finalPath);
    QFile part(partPath);
    if (!part.open(QIODevice::WriteOnly))
        return false;
    // The file counts as written only when the callback succeeds and the flush succeeds too;
    // otherwise the part file is removed.
    const bool written = write(part) && part.flush();
    part.close();
    if (!written) {
        QFile::remove(partPath);
        return false;
    }
    return moveIntoPlace(partPath, finalPath);
}

// True when the file is there; it is then marked as used now (where the folder allows it).
bool markUsed(const QString &path)
{
    // A directory or a missing path is a miss. A failed time update still counts as a hit.
    if (!QFileInfo(path).isFile())
        return false;
    ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), nullptr, 0);
    return true;
}

// The oldest files by last use go first; `kept` (open files) and part files of running writes are
// left alone, and the next oldest goes in their place.
void dropLeastRecentlyUsed(const QString &folder, qint64 budgetBytes, const QSet<QString> &kept)
{
    // Sorted by modification time, oldest first; markUsed keeps that time as the time of last use.
    const QFileInfoList files =
        QDir(folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Time | QDir::Reversed);
    // Spared files and part files count towards the total, even though they are never removed.
    qint64 total = 0;
    for (const QFileInfo &file : files)
        total += file.size();
    for (const QFileInfo &file : files) {
        // With a budget of 100 and files of 50 (spared), 60 and 40, oldest first, the total is
        // 150: the 50 is skipped, the 60 goes, 90 remain and the loop stops.
        if (total <= budgetBytes)
            break;
        if (kept.contains(file.absoluteFilePath()) || isPartFile(file))
            continue;
        // A file that cannot be removed still counts towards the total, so the next oldest goes in
        // its place.
        if (QFile::remove(file.absoluteFilePath()))
            total -= file.size();
    }
}

bool copyFile(const QString &finalPath, const QString &source)
{
    return placeAtomically(finalPath, [&source](QFile &target) {
        QFile input(source);
        if (!input.open(QIODevice::ReadOnly))
            return false;
        while (!input.atEnd()) {
            // The copy runs in 1 MiB chunks; an empty read or a short write fails the whole copy,
            // and placeAtomically then removes the part file.
            const QByteArray chunk = input.read(1 << 20);
            if (chunk.isEmpty() || target.write(chunk) != chunk.size())
                return false;
        }
        return true;
    });
}

} // namespace

// The part-file sweep starts at once on a pool thread. Every write waits for it first, so the
// sweep never deletes a part file of this run.
MediaFileCacheService::MediaFileCacheService(QNetworkAccessManager &network, QString folder,
                                             qint64 budgetBytes, QObject *parent)
    : QObject(parent), m_network(network), m_folder(std::move(folder)), m_budgetBytes(budgetBytes),
      m_partFilesCleared(QtConcurrent::run(removePartFiles, m_folder))
{}

void MediaFileCacheService::markOpen(const QString &path)
{
    // Counts per absolute path, so a file opened twice stays spared until it is closed twice.
    ++m_openFiles[QFileInfo(path).absoluteFilePath()];
}

void MediaFileCacheService::markClosed(const QString &path)
{
    const auto open = m_openFiles.find(QFileInfo(path).absoluteFilePath());
    // Closing a path that was never opened does nothing.
    if (open != m_openFiles.end() && --open.value() <= 0)
        m_openFiles.erase(open);
}

QCoro::Task<> MediaFileCacheService::partFilesCleared()
{
    // Awaits a copy of the stored future; once the sweep has ended, this returns at once.
    QFuture<void> clearing = m_partFilesCleared;
    co_await clearing;
}

bool MediaFileCacheService::primesAhead(const QString &type, std::optional<qint64> fileSize)
{
    // Only images and voice messages are primed; an unknown size is allowed, a known one must not
    // exceed primeMaxBytes.
    const bool kind = type == QLatin1StringView("image") || type == QLatin1StringView("voice");
    return kind && (!fileSize || *fileSize <= primeMaxBytes);
}

QCoro::Task<std::optional<QString>> MediaFileCacheService::prime(QString url, const QObject *page)
{
    QPointer<MediaFileCacheService> self(this);
    // On a page's first prime the slot is null and gets a new group object, parented to the
    // service.
    QPointer<QObject> &slot = m_primeGroups[page];
    if (!slot)
        slot = new QObject(this);
    const QPointer<QObject> group = slot;
    // Waits while maxPrimesAtOnce fetches are running. Each primeEnded wakes every waiter; one
    // that finds its page cancelled or the service gone leaves without taking a place.
    while (m_runningPrimes >= maxPrimesAtOnce) {
        co_await awaitSignal(this, &MediaFileCacheService::primeEnded);
        if (!self || !group)
            co_return std::nullopt;
    }
    ++m_runningPrimes;
    // The group is the fetch's lifetime, so deleting it in cancelPrimes aborts the running
    // download.
    QCoro::Task<std::optional<QString>> fetching = fetch(url, primeMaxBytes, group);
    const std::optional<QString> path = co_await fetching;
    if (!self)
        co_return std::nullopt;
    // The place is given back and waiters are woken even when the page was cancelled in the
    // meantime.
    --m_runningPrimes;
    emit primeEnded();
    // A path that arrives after the page was cancelled is dropped.
    co_return group ? path : std::nullopt;
}

void MediaFileCacheService::cancelPrimes(const QObject *page)
{
    // Taking the slot out means a later prime of the same page starts a new group.
    const QPointer<QObject> group = m_primeGroups.take(page);
    if (!group)
        return;
    delete group.data();
    // Waiting primes of the page wake up and see that they are over.
    emit primeEnded();
}

QString MediaFileCacheService::extensionFromUrl(const QString &url)
{
    const QUrl parsed(url);
    if (!parsed.isValid())
        return {};
    // For the path "/a/photo.JPG" the name is "photo.JPG" and the dot sits at 5, giving ".jpg";
    // the query never enters the path.
    const QString path = parsed.path(QUrl::FullyDecoded);
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A name without a dot, or with a leading dot only as in ".profile", gives no extension.
    if (dot <= 0)
        return {};
    const QString extension = name.mid(dot).toLower();
    // Allows only a dot followed by 1 to 9 lowercase letters or digits.
    static const QRegularExpression allowed(QStringLiteral("^\\.[a-z0-9]{1,9}$"));
    return allowed.match(extension).hasMatch() ? extension : QString();
}

QString MediaFileCacheService::fileNameForUrl(const QString &url)
{
    const QByteArray bytes = url.toUtf8();
    // The name is the whole URL, so each URL gets its own file and the same URL always maps to the
    // same name.
    QByteArray stem = bytes.toBase64(base64Url);
    // A cut name would give every URL with the same long start one shared file.
    if (stem.size() > maxEncodedUrlLength)
        stem = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toBase64(base64Url);
    // The extension is kept, so the cached file keeps a type recognisable from its name.
    return QString::fromLatin1(stem) + extensionFromUrl(url);
}

QString MediaFileCacheService::pathForUrl(const QString &url) const
{
    if (!isOwnCacheFolder(m_folder)) {
        qDebug().noquote() << "[MediaCache] no folder of its own (" + m_folder + "); nothing is cached";
        return {};
    }
    const QDir folder(m_folder);
    const QString path = QDir::cleanPath(folder.absoluteFilePath(fileNameForUrl(url)));
    // A path whose parent folder is not the cache folder itself is refused.
    if (QFileInfo(path).absolutePath() != QDir::cleanPath(folder.absolutePath()))
        return {};
    return path;
}

QCoro::Task<std::optional<QString>> MediaFileCacheService::getOrDownload(QString url)
{
    // Uses the general media limit and no lifetime, so this fetch is never cancelled.
    return fetch(std::move(url), DownloadLimits::mediaBytes, {});
}

QCoro::Task<std::optional<QString>> MediaFileCacheService::fetch(QString url, qint64 maxBytes,
                                                                 QPointer<QObject> lifetime)
{
    QPointer<MediaFileCacheService> self(this);
    const bool bound = !lifetime.isNull();
    const QUrl parsed(url);
    if (url.isEmpty() || !isDownloadable(parsed))
        co_return std::nullopt;
    const QString path = pathForUrl(url);
    if (path.isEmpty())
        co_return std::nullopt;
    // Each future is named, then awaited: g++ 12 destroys a lambda inside a co_await expression twice.
    QFuture<bool> cachedJob = QtConcurrent::run([path] { return markUsed(path); });
    // Only the final name is checked, so a part file never counts as a hit.
    const bool cached = co_await cachedJob;
    if (!self || (bound && !lifetime))
        co_return std::nullopt;
    if (cached)
        co_return path;

    // The sweep must end first, or it could delete the part file written next.
    QCoro::Task<> clearing = partFilesCleared();
    co_await clearing;
    if (!self || (bound && !lifetime))
        co_return std::nullopt;
    // Every download gets a fresh part file, so concurrent fetches of one URL do not write into
    // each other.
    const QString partPath = partPathFor(path);
    QCoro::Task<FileDownload::Result> downloading =
        FileDownload::toFile(m_network, parsed, partPath, maxBytes, lifetime);
    const FileDownload::Result downloaded = co_await downloading;
    if (!downloaded.ok()) {
        qDebug().noquote() << "[MediaCache] download failed:" << downloaded.error;
        co_return std::nullopt;
    }
    // Placed even when the service is gone, so no part file stays behind.
    QFuture<bool> placing = QtConcurrent::run([partPath, path] { return moveIntoPlace(partPath, path); });
    const bool placed = co_await placing;
    if (!self || !placed)
        co_return std::nullopt;
    // The new file is spared, so if it alone exceeds the budget, all older files go instead.
    QCoro::Task<> trimming = keepToBudget(path);
    co_await trimming;
    co_return path;
}

QCoro::Task<> MediaFileCacheService::keepToBudget(QString kept)
{
    // The spared set holds the open files plus the new file; a copy of it is handed to the pool
    // thread.
    QSet<QString> open(m_openFiles.keyBegin(), m_openFiles.keyEnd());
    open.insert(QFileInfo(kept).absoluteFilePath());
    QFuture<void> trimming = QtConcurrent::run(dropLeastRecentlyUsed, m_folder, m_budgetBytes, open);
    co_await trimming;
}

QCoro::Task<std::optional<QString>> MediaFileCacheService::storeFromLocalFile(QString url, QString localPath)
{
    QPointer<MediaFileCacheService> self(this);
    if (url.isEmpty() || localPath.isEmpty())
        co_return std::nullopt;
    const QString path = pathForUrl(url);
    if (path.isEmpty())
        co_return std::nullopt;
    QCoro::Task<> clearing = partFilesCleared();
    co_await clearing;
    if (!self)
        co_return std::nullopt;
    // A file already cached wins and is only marked as used; otherwise the local file is copied in
    // through a part file.
    QFuture<bool> storedJob = QtConcurrent::run([path, localPath] {
        if (!QFileInfo(localPath).isFile())
            return false;
        return markUsed(path) || copyFile(path, localPath);
    });
    const bool stored = co_await storedJob;
    if (!self || !stored)
        co_return std::nullopt;
    QCoro::Task<> trimming = keepToBudget(path);
    co_await trimming;
    co_return path;
}
