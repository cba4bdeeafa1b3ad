#pragma once

#include <QQmlNetworkAccessManagerFactory>
#include <QString>

// The network access of the QML engines: every picture a view loads from the network is kept on
// disk in `folder` and answered from there while the server's caching headers allow. Without a
// folder nothing is kept.
class NetworkImageCache : public QQmlNetworkAccessManagerFactory
{
public:
    static constexpr const char *folderName = "network_images";

    explicit NetworkImageCache(QString folder);

    // The program's cache, below its data folder. Defined in app/app/app_wiring.cpp.
    static NetworkImageCache &instance();

    // Called by the engine's threads: each gets its own access manager on the one folder.
    QNetworkAccessManager *create(QObject *parent) override;

private:
    const QString m_folder;
};
