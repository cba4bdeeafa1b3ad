#pragma once

// Great-circle distances as Qt Positioning measures them.
namespace GeoDistance {

// Metres between two points given in degrees.
double metres(double fromLatitude, double fromLongitude, double toLatitude, double toLongitude);

} // namespace GeoDistance
