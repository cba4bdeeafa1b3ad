#pragma once

#include <cmath>

// A place on the map, in degrees.
struct MapPoint
{
    double latitude = 0;
    double longitude = 0;

    friend bool operator==(const MapPoint &, const MapPoint &) = default;
};

// Finite, the latitude within ±90 and the longitude within ±180: a point a map can show.
inline bool isValidMapPoint(MapPoint point)
{
    return std::isfinite(point.latitude) && std::isfinite(point.longitude) &&
           std::abs(point.latitude) <= 90 && std::abs(point.longitude) <= 180;
}

// Where the map looks from: the point in the middle, the zoom level, the tilt away from straight
// down and the bearing from north, both in degrees.
struct MapCamera
{
    MapPoint target;
    double zoom = 0;
    double tilt = 0;
    double bearing = 0;

    friend bool operator==(const MapCamera &, const MapCamera &) = default;
};

// The rectangle between two corners.
struct MapBounds
{
    MapPoint southWest;
    MapPoint northEast;

    friend bool operator==(const MapBounds &, const MapBounds &) = default;
};
