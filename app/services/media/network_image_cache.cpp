#include "services/media/network_image_cache.h"

#include <QNetworkAccessManager>
#include <QNetworkDiskCache>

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
