#pragma once

#include "widgets/map_geometry.h"

#include <QList>

// The travel map's lines: in which order a driver picks up the riders, and the dashes a route is
// drawn with. Distances are straight lines in degrees.
namespace TravelRoute {

struct Dash
{
    MapPoint from;
    MapPoint to;

    friend bool operator==(const Dash &, const Dash &) = default;
};

inline constexpr double dashLength = 0.035;
inline constexpr double gapLength = 0.02;
// Beyond this many riders every order is too many to try.
inline constexpr int exhaustiveLimit = 7;

double distance(MapPoint a, MapPoint b);
// The riders' positions in pickup order: the cheapest order from `start` through all riders to
// `destination` for two to seven riders (the first one found among equals), else always the
// nearest next rider.
QList<int> shortestPickupOrder(MapPoint start, const QList<MapPoint> &riders, MapPoint destination);
// Dashes along the path through `points`; none for fewer than two.
QList<Dash> dashedPath(const QList<MapPoint> &points);

} // namespace TravelRoute
