#pragma once

#include <QCoroTask>
#include <QFuture>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

class QNetworkAccessManager;

// Chat media as local files, so the conversation shows them without downloading again.
// One file per media URL. A file takes its final name only when complete; part files that a killed
// program left go at start. The folder keeps to a budget: past it the files used least recently go
// (a hit marks a file used, through its modification time, so the order outlives a restart), except
// files that are open (shown or playing) or being written. Never fails: every failure answers none.
class MediaFileCacheService : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 defaultBudgetBytes = qint64(1024) * 1024 * 1024;
    // What a conversation downloads ahead, before a tap: pictures and voice messages up to this
    // size, at most this many at once in the whole program.
    static constexpr qint64 primeMaxBytes = 5 * 1024 * 1024;
    static constexpr int maxPrimesAtOnce = 3;

    // `folder` is created, with missing parents, on first use; without an absolute one nothing
    // is cached.
    MediaFileCacheService(QNetworkAccessManager &network, QString folder,
                          qint64 budgetBytes = defaultBudgetBytes, QObject *parent = nullptr);

    // The folder "chat_media_cache" below the application's data folder.
    // Defined in app/app/app_wiring.cpp.
    static MediaFileCacheService &instance();

    // The cached file of `url`, downloaded first when missing. Only http and https URLs are
    // downloaded, without credentials, and only up to `DownloadLimits::mediaBytes`; any status
    // but 200, and a larger file, give none and leave no file.
    QCoro::Task<std::optional<QString>> getOrDownload(QString url);
    // A copy of the local file as the cache file of `url`, e.g. of a sent picture.
    QCoro::Task<std::optional<QString>> storeFromLocalFile(QString url, QString localPath);

    // Whether a message of `type` ("image", "voice", ...) and `fileSize` (none: unknown) is
    // downloaded ahead; files, videos and larger media wait for a tap (`getOrDownload`).
    static bool primesAhead(const QString &type, std::optional<qint64> fileSize);
    // `getOrDownload` ahead of a tap for `page`: up to `primeMaxBytes` (a larger file gives none),
    // at most `maxPrimesAtOnce` at a time, the others waiting their turn.
    QCoro::Task<std::optional<QString>> prime(QString url, const QObject *page);
    // Ends `page`'s running and waiting primes (they give none), e.g. when it closes.
    void cancelPrimes(const QObject *page);

    // A page shows or plays the cache file at `path`: it stays until each `markOpen` has had its
    // `markClosed`.
    void markOpen(const QString &path);
    void markClosed(const QString &path);

    // The cache file name of a URL: its UTF-8 bytes in URL-safe Base64 without "=" when that is
    // at most 120 characters, else the same of the URL's SHA-256; then `extensionFromUrl`.
    static QString fileNameForUrl(const QString &url);
    // The lower-cased extension of the URL's path with its dot, e.g. ".mp4"; empty unless it is
    // one to nine letters or digits.
    static QString extensionFromUrl(const QString &url);

    static constexpr int maxEncodedUrlLength = 120;

signals:
    // A prime has ended and its place is free.
    void primeEnded();

private:
    // Empty when no safe path inside the folder exists.
    QString pathForUrl(const QString &url) const;
    QCoro::Task<std::optional<QString>> fetch(QString url, qint64 maxBytes, QPointer<QObject> lifetime);
    // Drops the least recently used files until the folder fits the budget again; `kept` stays.
    QCoro::Task<> keepToBudget(QString kept);
    // Until the part files of an earlier run are gone, no write starts.
    QCoro::Task<> partFilesCleared();

    QNetworkAccessManager &m_network;
    QString m_folder;
    qint64 m_budgetBytes;
    // One per page with primes: destroyed to end them.
    QHash<const QObject *, QPointer<QObject>> m_primeGroups;
    int m_runningPrimes = 0;
    // Paths of open files, each with how many times it is open.
    QHash<QString, int> m_openFiles;
    QFuture<void> m_partFilesCleared;
};
