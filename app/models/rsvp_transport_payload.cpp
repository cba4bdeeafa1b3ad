/*
 * Builds a default transport plan for a travel day, and writes a plan as ordered JSON members. The
 * transport mode decides which start-station keys are written.
 */
#include "models/rsvp_transport_payload.h"

#include <QTime>

namespace {

void appendStart(OrderedJsonMembers &members, const QString &prefix, const RsvpTransportPayload &plan)
{
    // The name is always written; the coordinates only when known. With the prefix "trainStation"
    // the keys are trainStationName, trainStationLat and trainStationLng.
    members.append({prefix + QStringLiteral("Name"), plan.stationName});
    if (plan.stationLat)
        members.append({prefix + QStringLiteral("Lat"), *plan.stationLat});
    if (plan.stationLng)
        members.append({prefix + QStringLiteral("Lng"), *plan.stationLng});
}

} // namespace

RsvpTransportPayload RsvpTransportPayload::defaultFor(QDate travelDay)
{
    // The default is no transport, departing at noon local time on the travel day.
    return {.transportMode = QStringLiteral("none"),
            .eventDate = travelDay,
            .plannedDepartureAt = QDateTime(travelDay, QTime(12, 0), Qt::LocalTime)};
}

OrderedJsonMembers RsvpTransportPayload::toJson() const
{
    // The departure is sent in UTC with milliseconds. For example, noon local time at UTC+2
    // becomes "…T10:00:00.000Z".
    OrderedJsonMembers members{
        {QStringLiteral("transportMode"), transportMode},
        {QStringLiteral("plannedDepartureAt"),
         plannedDepartureAt.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'"))}};
    if (carSeatsFree)
        members.append({QStringLiteral("carSeatsFree"), *carSeatsFree});
    members.append({QStringLiteral("hostSleepSpots"), hostSleepSpots});
    members.append({QStringLiteral("hostPartyCouchSpots"), hostPartyCouchSpots});
    // Train plans name a train station, while car and the three need modes name a pickup station.
    // Any other mode, such as "none", writes no station.
    if (transportMode == QLatin1StringView("train"))
        appendStart(members, QStringLiteral("trainStation"), *this);
    else if (transportMode == QLatin1StringView("car") || transportMode == QLatin1StringView("need_ride") ||
             transportMode == QLatin1StringView("need_sleep") ||
             transportMode == QLatin1StringView("need_couch"))
        appendStart(members, QStringLiteral("pickupStation"), *this);
    return members;
}
