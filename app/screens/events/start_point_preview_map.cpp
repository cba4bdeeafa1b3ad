/*
 * Keeps the preview map's camera on one point. Once the controller reports the map created, every
 * camera move and every later change of the point animates the camera to that point, at the fixed
 * zoom, flat and facing north.
 */
#include "screens/events/start_point_preview_map.h"

StartPointPreviewMap::StartPointPreviewMap(MapController &controller, MapPoint point, QObject *parent)
    : QObject(parent), m_controller(&controller), m_point(point)
{
    // A view shown again makes the map anew, with the camera it was first made with.
    connect(&controller, &MapController::created, this, [this] {
        m_created = true;
        moveCamera();
    });
}

MapCamera StartPointPreviewMap::cameraOn(MapPoint point)
{
    return {.target = point, .zoom = zoom, .tilt = 0, .bearing = 0};
}

void StartPointPreviewMap::setPoint(MapPoint point)
{
    if (point == m_point)
        return;
    m_point = point;
    // Before the map exists there is no camera to move, and the created handler later moves it to
    // the newest point.
    if (m_created)
        moveCamera();
}

QCoro::Task<> StartPointPreviewMap::moveCamera()
{
    const QPointer<MapController> map = m_controller;
    if (!map)
        co_return;
    const MapCamera camera = cameraOn(m_point);
    co_await map->animateCamera(camera);
}
