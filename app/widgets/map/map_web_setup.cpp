/*
 * Builds the map view's shared web profile once and a web channel per bridge, exposing the bridge
 * to page scripts as mapBridge.
 */
#include "map_web_setup.h"

#include "map_request_interceptor.h"
#include "widgets/map_environment.h"

#include <QDebug>
#include <QDir>
#include <QWebEngineCookieStore>

QQuickWebEngineProfile *MapWebSetup::profileFor(MapBridge *bridge)
{
    // Once made, the profile is returned for every later bridge, even one whose data folder
    // differs; a null bridge before then yields null.
    if (m_profile || !bridge)
        return m_profile;
    const MapEnvironment &environment = bridge->environment();
    auto *profile = new QQuickWebEngineProfile(this);
    // C++ ownership keeps QML from collecting the profile; this object deletes it as its child.
    QQmlEngine::setObjectOwnership(profile, QQmlEngine::CppOwnership);
    const QString folder = environment.webDataFolder();
    // Without a data folder the profile stays in memory.
    if (!folder.isEmpty()) {
        profile->setStorageName(QStringLiteral("map"));
        profile->setPersistentStoragePath(QDir(folder).filePath(QStringLiteral("storage")));
    }
    // The page loads nothing from the web itself: the program fetches for it, without a cache.
    profile->setHttpCacheType(QQuickWebEngineProfile::NoCache);
    profile->setPersistentCookiesPolicy(QQuickWebEngineProfile::NoPersistentCookies);
    // The filter turns down every cookie request it is asked about.
    profile->cookieStore()->setCookieFilter(
        [](const QWebEngineCookieStore::FilterRequest &) { return false; });
    profile->setUrlRequestInterceptor(new MapRequestInterceptor(profile));
    qDebug().noquote() << "[Map] web profile made, data in"
                       << (folder.isEmpty() ? QStringLiteral("memory") : folder);
    m_profile = profile;
    return profile;
}

QQmlWebChannel *MapWebSetup::channelFor(MapBridge *bridge)
{
    if (!bridge)
        return nullptr;
    // A channel already made for this bridge is reused, so repeated calls register the bridge
    // once.
    if (auto *channel = bridge->findChild<QQmlWebChannel *>(QString(), Qt::FindDirectChildrenOnly))
        return channel;
    auto *channel = new QQmlWebChannel(bridge);
    // C++ ownership keeps QML from collecting the channel; the bridge deletes it as its child.
    QQmlEngine::setObjectOwnership(channel, QQmlEngine::CppOwnership);
    channel->registerObject(QStringLiteral("mapBridge"), bridge);
    return channel;
}
