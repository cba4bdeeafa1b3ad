#include "services/media/network_image_cache.h"

#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QtConcurrent>

NetworkImageCache::NetworkImageCache(QString folder) : m_folder(std::move(folder)) {}

QNetworkAccessManager *NetworkImageCache::create(QObject *parent)
{
    auto *network = new QNetworkAccessManager(parent);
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
