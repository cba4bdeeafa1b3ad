#include "utils/geo_distance.h"

#include <QGeoCoordinate>

namespace GeoDistance {

double metres(double fromLatitude, double fromLongitude, double toLatitude, double toLongitude)
{
    return QGeoCoordinate(fromLatitude, fromLongitude).distanceTo(QGeoCoordinate(toLatitude, toLongitude));
}

} // namespace GeoDistance
