#pragma once

#include "screens/places/band_location_points.h"
#include "widgets/map_controller.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <optional>
#include <variant>

// Draws the band's places on its map and brings them into view: once the map exists and its style
// is loaded, both markers are registered, one symbol per place is added and the camera flies to
// the places played today (or all). A camera that comes to rest tilted away from the map's tilt is
// sent there once more.
class BandLocationsMap : public QObject
{
    Q_OBJECT
public:
    static constexpr double tilt = 28;
    static constexpr double startZoom = 11;
    static constexpr double targetZoom = 13;
    static constexpr double boundsMargin = 70;

    // Where the camera goes: one place at the target zoom, or the rectangle around several.
    using CameraTarget = std::variant<MapCamera, MapBounds>;

    BandLocationsMap(MapController &controller, QList<BandLocationPoint> points, QObject *parent = nullptr);

    // The camera the map starts with: on the first place.
    static MapCamera startCamera(const QList<BandLocationPoint> &points);
    // The current places with sane coordinates, else all such places; none without any.
    static std::optional<CameraTarget> fitTarget(const QList<BandLocationPoint> &points);

private:
    QCoro::Task<> drawAndFit();
    QCoro::Task<> drawMarkers();
    QCoro::Task<> moveCamera();
    void checkTilt(const MapCamera &camera);

    QPointer<MapController> m_controller;
    QList<BandLocationPoint> m_points;
    bool m_created = false;
    bool m_styleLoaded = false;
    std::optional<CameraTarget> m_target;
    bool m_corrected = false;
};
