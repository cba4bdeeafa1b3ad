#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

class QNetworkAccessManager;

// Chat media as local files, so the conversation shows them without downloading again.
// One file per media URL, never expired. A file takes its final name only when complete.
// Never fails: every failure answers none.
class MediaFileCacheService : public QObject
{
    Q_OBJECT
public:
    // `folder` is created, with missing parents, on first use; without an absolute one nothing
    // is cached.
    MediaFileCacheService(QNetworkAccessManager &network, QString folder, QObject *parent = nullptr);

    // The folder "chat_media_cache" below the application's data folder.
    // Defined in app/app/app_wiring.cpp.
    static MediaFileCacheService &instance();

    // The cached file of `url`, downloaded first when missing. Only http and https URLs are
    // downloaded, without credentials, and only up to `DownloadLimits::mediaBytes`; any status
    // but 200, and a larger file, give none and leave no file.
    QCoro::Task<std::optional<QString>> getOrDownload(QString url);
    // A copy of the local file as the cache file of `url`, e.g. of a sent picture.
    QCoro::Task<std::optional<QString>> storeFromLocalFile(QString url, QString localPath);

    // The cache file name of a URL: its UTF-8 bytes in URL-safe Base64 without "=" when that is
    // at most 120 characters, else the same of the URL's SHA-256; then `extensionFromUrl`.
    static QString fileNameForUrl(const QString &url);
    // The lower-cased extension of the URL's path with its dot, e.g. ".mp4"; empty unless it is
    // one to nine letters or digits.
    static QString extensionFromUrl(const QString &url);

    static constexpr int maxEncodedUrlLength = 120;

private:
    // Empty when no safe path inside the folder exists.
    QString pathForUrl(const QString &url) const;

    QNetworkAccessManager &m_network;
    QString m_folder;
};
