#include "services/media/media_file_cache_service.h"

#include "services/media/download_limits.h"
#include "services/media/file_download.h"
#include "utils/cache_folder.h"

#include <QCoroFuture>
#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUrl>
#include <QtConcurrentRun>

#include <cstdio>
#include <memory>

namespace {

constexpr auto base64Url = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

bool isDownloadable(const QUrl &url)
{
    return url.isValid() &&
           (url.scheme() == QLatin1StringView("http") || url.scheme() == QLatin1StringView("https")) &&
           !url.host().isEmpty();
}

// A name of its own beside the final file, for one writer.
QString partPathFor(const QString &finalPath)
{
    return finalPath +
           QStringLiteral(".part-%1").arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
}

// A reader never sees a half file, and of two writers of one URL the later simply replaces the
// earlier's identical file. The part file goes either way.
bool moveIntoPlace(const QString &partPath, const QString &finalPath)
{
    if (std::rename(QFile::encodeName(partPath).constData(), QFile::encodeName(finalPath).constData()) != 0) {
        QFile::remove(partPath);
        return false;
    }
    return true;
}

bool placeAtomically(const QString &finalPath, const std::function<bool(QFile &)> &write)
{
    if (!QDir().mkpath(QFileInfo(finalPath).absolutePath()))
        return false;
    const QString partPath = partPathFor(finalPath);
    QFile part(partPath);
    if (!part.open(QIODevice::WriteOnly))
        return false;
    const bool written = write(part) && part.flush();
    part.close();
    if (!written) {
        QFile::remove(partPath);
        return false;
    }
    return moveIntoPlace(partPath, finalPath);
}

bool copyFile(const QString &finalPath, const QString &source)
{
    return placeAtomically(finalPath, [&source](QFile &target) {
        QFile input(source);
        if (!input.open(QIODevice::ReadOnly))
            return false;
        while (!input.atEnd()) {
            const QByteArray chunk = input.read(1 << 20);
            if (chunk.isEmpty() || target.write(chunk) != chunk.size())
                return false;
        }
        return true;
    });
}

} // namespace

MediaFileCacheService::MediaFileCacheService(QNetworkAccessManager &network, QString folder, QObject *parent)
    : QObject(parent), m_network(network), m_folder(std::move(folder))
{}

QString MediaFileCacheService::extensionFromUrl(const QString &url)
{
    const QUrl parsed(url);
    if (!parsed.isValid())
        return {};
    const QString path = parsed.path(QUrl::FullyDecoded);
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0)
        return {};
    const QString extension = name.mid(dot).toLower();
    static const QRegularExpression allowed(QStringLiteral("^\\.[a-z0-9]{1,9}$"));
    return allowed.match(extension).hasMatch() ? extension : QString();
}

QString MediaFileCacheService::fileNameForUrl(const QString &url)
{
    const QByteArray bytes = url.toUtf8();
    QByteArray stem = bytes.toBase64(base64Url);
    // A cut name would give every URL with the same long start one shared file.
    if (stem.size() > maxEncodedUrlLength)
        stem = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toBase64(base64Url);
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
    if (QFileInfo(path).absolutePath() != QDir::cleanPath(folder.absolutePath()))
        return {};
    return path;
}

QCoro::Task<std::optional<QString>> MediaFileCacheService::getOrDownload(QString url)
{
    QPointer<MediaFileCacheService> self(this);
    const QUrl parsed(url);
    if (url.isEmpty() || !isDownloadable(parsed))
        co_return std::nullopt;
    const QString path = pathForUrl(url);
    if (path.isEmpty())
        co_return std::nullopt;
    // Each future is named, then awaited: g++ 12 destroys a lambda inside a co_await expression twice.
    QFuture<bool> cachedJob = QtConcurrent::run([path] { return QFileInfo(path).isFile(); });
    const bool cached = co_await cachedJob;
    if (!self)
        co_return std::nullopt;
    if (cached)
        co_return path;

    const QString partPath = partPathFor(path);
    QCoro::Task<FileDownload::Result> downloading =
        FileDownload::toFile(m_network, parsed, partPath, DownloadLimits::mediaBytes);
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
    co_return path;
}

QCoro::Task<std::optional<QString>> MediaFileCacheService::storeFromLocalFile(QString url, QString localPath)
{
    QPointer<MediaFileCacheService> self(this);
    if (url.isEmpty() || localPath.isEmpty())
        co_return std::nullopt;
    const QString path = pathForUrl(url);
    if (path.isEmpty())
        co_return std::nullopt;
    QFuture<bool> storedJob = QtConcurrent::run([path, localPath] {
        if (!QFileInfo(localPath).isFile())
            return false;
        return QFileInfo(path).isFile() || copyFile(path, localPath);
    });
    const bool stored = co_await storedJob;
    if (!self || !stored)
        co_return std::nullopt;
    co_return path;
}
