/*
 * Collapses event coordinates into distinct map places. It keeps the order in which each place
 * first appears and marks a place current if any of its events runs today.
 */
#include "screens/places/band_location_points.h"

#include "utils/decimal_text.h"
#include "utils/event_days.h"

#include <QHash>

namespace {

QString placeKey(double lat, double lng)
{
    // Six decimals make the key, so 48.1234561 and 48.1234564 share one place.
    return QString::number(lat, 'f', 6) + QLatin1Char(':') + QString::number(lng, 'f', 6);
}

} // namespace

QList<BandLocationPoint> bandLocationPoints(const QList<Event> &events, QDate today)
{
    QList<BandLocationPoint> points;
    QHash<QString, qsizetype> indexByKey;
    for (const Event &event : events) {
        const std::optional<double> lat = decimalFromText(event.locationLat);
        const std::optional<double> lng = decimalFromText(event.locationLon);
        if (!lat || !lng)
            continue;
        const bool runsToday = EventDays::isRunningToday(event.date, event.endDate, today);
        const QString key = placeKey(*lat, *lng);
        const auto found = indexByKey.constFind(key);
        if (found == indexByKey.constEnd()) {
            indexByKey.insert(key, points.size());
            points.append({.lat = *lat, .lng = *lng, .isCurrent = runsToday});
        } else if (runsToday) {
            points[*found].isCurrent = true;
        }
    }
    return points;
}
