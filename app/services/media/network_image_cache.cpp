#include "services/media/network_image_cache.h"

#include "services/media/download_limits.h"

#include <QDebug>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QtConcurrent>

namespace {

// Aborts every reply whose announced or received size passes the picture limit. The engine reads a
// reply only once it has finished, so without a bound the network thread queues the body into it
// faster than an abort follows (800 MiB on a loaded machine). The reply's read buffer stops the
// download a little past the limit; the margin lets the last blocks before a full buffer carry it
// past the limit, as Qt may hold back a block that does not fit. Progress signals are throttled,
// so each arrival also checks what is held.
constexpr qint64 readBufferMargin = 8 * 1024 * 1024;

class CappedNetworkAccessManager : public QNetworkAccessManager
{
public:
    using QNetworkAccessManager::QNetworkAccessManager;

protected:
    QNetworkReply *createRequest(Operation operation, const QNetworkRequest &request,
                                 QIODevice *outgoingData) override
    {
        QNetworkReply *reply = QNetworkAccessManager::createRequest(operation, request, outgoingData);
        reply->setReadBufferSize(DownloadLimits::pictureBytes + readBufferMargin);
        const auto cut = [reply] {
            qDebug().noquote() << "[NetworkImageCache] picture larger than the limit:" << reply->url().host();
            reply->abort();
        };
        connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, cut] {
            if (reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() >
                DownloadLimits::pictureBytes)
                cut();
        });
        connect(reply, &QNetworkReply::downloadProgress, reply, [reply, cut](qint64 received, qint64) {
            if (received > DownloadLimits::pictureBytes && reply->isRunning())
                cut();
        });
        connect(reply, &QNetworkReply::readyRead, reply, [reply, cut] {
            if (reply->bytesAvailable() > DownloadLimits::pictureBytes && reply->isRunning())
                cut();
        });
        return reply;
    }
};

} // namespace

NetworkImageCache::NetworkImageCache(QString folder) : m_folder(std::move(folder)) {}

QNetworkAccessManager *NetworkImageCache::create(QObject *parent)
{
    auto *network = new CappedNetworkAccessManager(parent);
    if (!m_folder.isEmpty()) {
        auto *cache = new QNetworkDiskCache(network);
        cache->setCacheDirectory(m_folder);
        network->setCache(cache);
    }
    return network;
}

QFuture<void> NetworkImageCache::evict(QUrl url) const
{
    return QtConcurrent::run([folder = m_folder, url = std::move(url)] {
        if (folder.isEmpty())
            return;
        // The engines' caches read their entries from the folder, so a cache of its own may remove one.
        QNetworkDiskCache cache;
        cache.setCacheDirectory(folder);
        cache.remove(url);
    });
}
