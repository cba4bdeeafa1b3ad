#pragma once

// Great-circle distances as Qt Positioning measures them.
namespace GeoDistance {

// Metres between two points given in degrees.
double metres(double fromLatitude, double fromLongitude, double toLatitude, double toLongitude);

// False only when the points are surely more than `radius` metres apart; a test in degrees,
// far cheaper than `metres`, that never rules out a point `metres` finds within the radius.
bool mayBeWithin(double fromLatitude, double fromLongitude, double toLatitude, double toLongitude,
                 double radius);

} // namespace GeoDistance
