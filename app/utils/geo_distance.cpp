#include "utils/geo_distance.h"

#include <QGeoCoordinate>

#include <cmath>

namespace {

// Qt Positioning's mean Earth radius, in metres.
constexpr double earthRadius = 6371007.2;
// Room for rounding on both sides of the comparison.
constexpr double slack = 1.001;

} // namespace

namespace GeoDistance {

double metres(double fromLatitude, double fromLongitude, double toLatitude, double toLongitude)
{
    return QGeoCoordinate(fromLatitude, fromLongitude).distanceTo(QGeoCoordinate(toLatitude, toLongitude));
}

bool mayBeWithin(double fromLatitude, double fromLongitude, double toLatitude, double toLongitude,
                 double radius)
{
    // Any way between the points crosses their difference in latitude, at a degree's length of
    // a meridian, and their difference in longitude, at least at the length a degree has on the
    // parallel nearest a pole that such a way can reach.
    const double reach = radius / earthRadius * 180 / M_PI * slack;
    if (std::abs(fromLatitude - toLatitude) > reach)
        return false;
    const double polewards = std::max(std::abs(fromLatitude), std::abs(toLatitude)) + reach;
    if (polewards >= 90)
        return true;
    double longitudes = std::fmod(std::abs(fromLongitude - toLongitude), 360.0);
    longitudes = std::min(longitudes, 360 - longitudes);
    return longitudes * std::cos(polewards * M_PI / 180) <= reach;
}

} // namespace GeoDistance
