#pragma once

#include "widgets/map_controller.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <functional>

// Puts the venue's marker on its map once the map exists and its style is loaded.
class LocationMap : public QObject
{
    Q_OBJECT
public:
    static constexpr double tilt = 50;
    static constexpr double zoom = 15.5;

    // The marker's PNG, made when the map asks for it.
    using MarkerImage = std::function<QCoro::Task<QByteArray>()>;

    LocationMap(MapController &controller, MapPoint venue, MarkerImage marker, QObject *parent = nullptr);

    static MapCamera startCamera(MapPoint venue);

private:
    QCoro::Task<> addMarker();

    QPointer<MapController> m_controller;
    MapPoint m_venue;
    MarkerImage m_marker;
    bool m_created = false;
};
