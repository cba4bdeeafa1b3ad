#pragma once

#include "widgets/map_bridge.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQmlWebChannel>
#include <QQuickWebEngineProfile>

// What the web view of a map page is made with: the one web profile of every map page, which
// keeps no cookies and no HTTP cache and lets through only the requests the map page may make;
// and the web channel that carries the map's bridge.
class MapWebSetup : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    // Made with the first map, from the environment of that map's bridge.
    Q_INVOKABLE QQuickWebEngineProfile *profileFor(MapBridge *bridge);
    // The channel with the bridge as its only object, "mapBridge"; one per bridge.
    Q_INVOKABLE QQmlWebChannel *channelFor(MapBridge *bridge);

private:
    QPointer<QQuickWebEngineProfile> m_profile;
};
