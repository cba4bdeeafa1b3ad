#pragma once

#include <QFuture>
#include <QQmlNetworkAccessManagerFactory>
#include <QString>
#include <QUrl>

// The network access of the QML engines: every picture a view loads from the network is kept on
// disk in `folder` and answered from there while the server's caching headers allow. Without a
// folder nothing is kept. A body past `DownloadLimits::pictureBytes` is cut off: the engine would
// hold all of it in memory.
class NetworkImageCache : public QQmlNetworkAccessManagerFactory
{
public:
    static constexpr const char *folderName = "network_images";

    explicit NetworkImageCache(QString folder);

    // The program's cache, below its data folder. Defined in app/app/app_wiring.cpp.
    static NetworkImageCache &instance();

    // Called by the engine's threads: each gets its own access manager on the one folder.
    QNetworkAccessManager *create(QObject *parent) override;

    // Empty when nothing is kept.
    QString folder() const { return m_folder; }

    // Forgets what is kept for `url`, on a worker thread, so that the next load fetches it again.
    QFuture<void> evict(QUrl url) const;

private:
    const QString m_folder;
};
