/*
 * Follows network reachability through QNetworkInformation. It keeps a cached flag that starts
 * true and emits onlineChanged only when the flag flips.
 */
#include "services/connectivity_service.h"

#include <QNetworkInformation>

namespace {

bool reachable(QNetworkInformation::Reachability reachability)
{
    // Unknown, Local, Site and Online all count as online; only Disconnected counts as offline.
    return reachability != QNetworkInformation::Reachability::Disconnected;
}

} // namespace

ConnectivityService::ConnectivityService(QObject *parent) : Connectivity(parent)
{
    // Without a backend the flag stays true for the object's whole life.
    if (!QNetworkInformation::loadDefaultBackend())
        return;
    QNetworkInformation *information = QNetworkInformation::instance();
    m_online = reachable(information->reachability());
    connect(information, &QNetworkInformation::reachabilityChanged, this,
            [this](QNetworkInformation::Reachability reachability) {
                const bool online = reachable(reachability);
                // A change between online kinds, such as Site to Online, emits nothing.
                if (online == m_online)
                    return;
                m_online = online;
                emit onlineChanged(online);
            });
}

bool ConnectivityService::isOnline() const
{
    return m_online;
}
