/*
 * Places the venue marker on the map once the controller has reported both creation and a loaded
 * style. It fetches the marker PNG through the injected callback, adds it as a named image, then
 * adds a centred symbol at the venue. A style load before creation adds nothing, and each style
 * load after creation adds the marker again.
 */
#include "screens/places/location_map.h"

#include "screens/places/venue_marker_image.h"

#include <QDebug>

LocationMap::LocationMap(MapController &controller, MapPoint venue, MarkerImage marker, QObject *parent)
    : QObject(parent), m_controller(&controller), m_venue(venue), m_marker(std::move(marker))
{
    connect(&controller, &MapController::created, this, [this] { m_created = true; });
    connect(&controller, &MapController::styleLoaded, this, [this] {
        if (m_created)
            addMarker();
    });
}

MapCamera LocationMap::startCamera(MapPoint venue)
{
    return {.target = venue, .zoom = zoom, .tilt = tilt, .bearing = 0};
}

QCoro::Task<> LocationMap::addMarker()
{
    QPointer<LocationMap> self(this);
    const MarkerImage marker = m_marker;
    // The callback is copied to a local first, so it outlives this object while the coroutine
    // waits.
    const QByteArray png = co_await marker();
    if (!self || !m_controller)
        co_return;
    const QPointer<MapController> map = m_controller;
    const QString name = QString::fromLatin1(VenueMarkerImage::name);
    const MapCallError added = co_await map->addImage(name, png);
    if (!self || !map)
        co_return;
    if (added) {
        qDebug() << "[LocationMap] marker image not added:" << *added;
        co_return;
    }
    const MapSymbol symbol{
        .image = name, .anchor = QStringLiteral("center"), .position = m_venue, .iconSize = 1.0};
    co_await map->addSymbol(symbol);
}
