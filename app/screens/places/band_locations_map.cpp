/*
 * Drives a map controller through its signals. created arms the drawer, the next styleLoaded draws
 * markers and then moves the camera, and cameraIdle may trigger one corrective move. The
 * coroutines check QPointer guards after each await, because the controller or this object can go
 * away while a map call is pending.
 */
#include "screens/places/band_locations_map.h"

#include "screens/places/band_marker_image.h"

#include <QDebug>

#include <algorithm>
#include <cmath>

namespace {

bool usable(const BandLocationPoint &point)
{
    return isValidMapPoint({point.lat, point.lng});
}

} // namespace

BandLocationsMap::BandLocationsMap(MapController &controller, QList<BandLocationPoint> points,
                                   QObject *parent)
    : QObject(parent), m_controller(&controller), m_points(std::move(points))
{
    connect(&controller, &MapController::created, this, [this] { m_created = true; });
    connect(&controller, &MapController::styleLoaded, this, [this] {
        // A style load before created is ignored; markers are drawn only after both.
        if (!m_created)
            return;
        m_styleLoaded = true;
        drawAndFit();
    });
    connect(&controller, &MapController::cameraIdle, this, &BandLocationsMap::checkTilt);
}

MapCamera BandLocationsMap::startCamera(const QList<BandLocationPoint> &points)
{
    // value(0) yields a default point at 0, 0 when the list is empty.
    const BandLocationPoint first = points.value(0);
    return {.target = {first.lat, first.lng}, .zoom = startZoom, .tilt = tilt, .bearing = 0};
}

std::optional<BandLocationsMap::CameraTarget>
BandLocationsMap::fitTarget(const QList<BandLocationPoint> &points)
{
    QList<BandLocationPoint> targets;
    // Current places win: if any exists, all other places are left out of the view.
    std::copy_if(points.begin(), points.end(), std::back_inserter(targets),
                 [](const BandLocationPoint &point) { return usable(point) && point.isCurrent; });
    if (targets.isEmpty())
        std::copy_if(points.begin(), points.end(), std::back_inserter(targets), usable);
    if (targets.isEmpty())
        return std::nullopt;
    if (targets.size() == 1)
        return MapCamera{.target = {targets.first().lat, targets.first().lng},
                         .zoom = targetZoom,
                         .tilt = tilt,
                         .bearing = 0};
    // Bounds start at the first target and widen per point; targets (48, 11) and (47, 12) give
    // southWest (47, 11) and northEast (48, 12).
    MapBounds bounds{.southWest = {targets.first().lat, targets.first().lng},
                     .northEast = {targets.first().lat, targets.first().lng}};
    for (const BandLocationPoint &point : targets) {
        bounds.southWest = {std::min(bounds.southWest.latitude, point.lat),
                            std::min(bounds.southWest.longitude, point.lng)};
        bounds.northEast = {std::max(bounds.northEast.latitude, point.lat),
                            std::max(bounds.northEast.longitude, point.lng)};
    }
    return bounds;
}

QCoro::Task<> BandLocationsMap::drawAndFit()
{
    QPointer<BandLocationsMap> self(this);
    co_await drawMarkers();
    if (!self)
        co_return;
    co_await moveCamera();
}

QCoro::Task<> BandLocationsMap::drawMarkers()
{
    QPointer<BandLocationsMap> self(this);
    const QPointer<MapController> map = m_controller;
    if (!map || !m_styleLoaded)
        co_return;
    const QString other = QString::fromLatin1(BandMarkerImage::otherName);
    const QString current = QString::fromLatin1(BandMarkerImage::currentName);
    const QByteArray otherPng = BandMarkerImage::png(false);
    const QByteArray currentPng = BandMarkerImage::png(true);
    // Both marker images are registered before any symbol uses them, and old symbols are cleared
    // so a repeated style load does not stack markers.
    co_await map->addImage(other, otherPng);
    if (!map)
        co_return;
    co_await map->addImage(current, currentPng);
    if (!map)
        co_return;
    co_await map->removeAllSymbols();
    if (!self || !map)
        co_return;
    // After each await only the controller is rechecked, so the loop reads locals only.
    const QList<BandLocationPoint> points = m_points;
    for (const BandLocationPoint &point : points) {
        const MapSymbol symbol{.image = point.isCurrent ? current : other,
                               .anchor = QStringLiteral("center"),
                               .position = {point.lat, point.lng},
                               .iconSize = 0.9,
                               .zIndex = point.isCurrent ? 2.0 : 1.0};
        const ApiResult<int> added = co_await map->addSymbol(symbol);
        if (!map)
            co_return;
        // A failed symbol is logged and skipped; the remaining places are still drawn.
        if (!added.ok())
            qDebug() << "[BandLocationsMap] symbol not added:" << added.error();
    }
}

QCoro::Task<> BandLocationsMap::moveCamera()
{
    m_target = fitTarget(m_points);
    const QPointer<MapController> map = m_controller;
    if (!map || !m_target)
        co_return;
    if (const auto *camera = std::get_if<MapCamera>(&*m_target)) {
        const MapCamera target = *camera;
        co_await map->animateCamera(target);
    } else {
        const MapBounds bounds = std::get<MapBounds>(*m_target);
        co_await map->animateCameraToBounds(bounds, boundsMargin);
    }
}

void BandLocationsMap::checkTilt(const MapCamera &camera)
{
    // A tilt within 0.5 of 28 counts as right. A camera resting at 0 is moved once more, and
    // m_corrected limits that to one try for the object's life.
    if (!m_target || m_corrected || std::abs(camera.tilt - tilt) < 0.5)
        return;
    m_corrected = true;
    // The task is started without being awaited.
    moveCamera();
}
