/*
 * Turns the event and the attendees' start points into what the travel map draws. inputs keeps the
 * attendees that have both a mode and a point, and makes one marker for each. It then builds the
 * lines: each car driver's route runs from their point through their riders, in the order
 * TravelRoute picks, to the venue. Every traveller of the listed modes that no route passed
 * through gets a straight line to the venue. identity and dataKey turn the result into strings
 * that decide whether to make a new map or only redraw.
 */
#include "screens/events/travel_map_data.h"

#include "models/transport_mode.h"
#include "utils/decimal_text.h"

#include <QSet>
#include <QStringList>

namespace {

bool is(const EventAttendee &attendee, const QString &mode)
{
    // Comparing the optional with a string is false when no mode is set.
    return attendee.transportMode == mode;
}

// Travellers that get a line of their own when no driver's route takes them.
bool travelsAlone(const EventAttendee &attendee)
{
    // car and local are not listed: drivers draw their own routes, and local attendees draw no
    // line.
    static const QSet<QString> modes{QStringLiteral("train"), QStringLiteral("need_ride"),
                                     QStringLiteral("need_sleep"), QStringLiteral("need_couch"),
                                     QStringLiteral("ride_with")};
    return attendee.transportMode && modes.contains(*attendee.transportMode);
}

QString fixed(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

QString pointKey(MapPoint point)
{
    // Points that agree to six decimals give the same key.
    return fixed(point.latitude, 6) + QLatin1Char('_') + fixed(point.longitude, 6);
}

} // namespace

namespace TravelMapData {

std::optional<MapPoint> eventLatLng(const Event &event)
{
    const std::optional<double> latitude = decimalFromText(event.locationLat);
    const std::optional<double> longitude = decimalFromText(event.locationLon);
    if (!latitude || !longitude)
        return std::nullopt;
    const MapPoint point{*latitude, *longitude};
    return isValidMapPoint(point) ? std::optional<MapPoint>(point) : std::nullopt;
}

QList<EventAttendee> mappedAttendees(const QList<EventAttendee> &attendees,
                                     const QHash<QString, MapPoint> &points)
{
    QList<EventAttendee> mapped;
    for (const EventAttendee &attendee : attendees) {
        if (attendee.transportMode && points.contains(attendee.id))
            mapped.append(attendee);
    }
    return mapped;
}

QList<TravelRoute::Dash> buildTravelLines(MapPoint venue, const QList<EventAttendee> &mapped,
                                          const QHash<QString, MapPoint> &points)
{
    QList<TravelRoute::Dash> lines;
    // routed is indexed like mapped and marks the riders that some driver's route already passes
    // through.
    QList<bool> routed(mapped.size(), false);
    for (const EventAttendee &driver : mapped) {
        // A driver without a point draws nothing.
        if (!is(driver, QStringLiteral("car")) || !points.contains(driver.id))
            continue;
        const MapPoint start = points.value(driver.id);
        QList<qsizetype> riders;
        QList<MapPoint> riderPoints;
        for (qsizetype i = 0; i < mapped.size(); ++i) {
            // A rider needs a point too, and riders of any mode count, not only ride_with.
            if (mapped.at(i).rideDriverUserId == driver.id && points.contains(mapped.at(i).id)) {
                riders.append(i);
                riderPoints.append(points.value(mapped.at(i).id));
            }
        }
        QList<MapPoint> route{start};
        // shortestPickupOrder gives indices into riderPoints, and riders maps them back to
        // positions in mapped. For example, riders [3, 5] with order [1, 0] give start,
        // mapped[5]'s point, mapped[3]'s point, venue.
        for (const int index : TravelRoute::shortestPickupOrder(start, riderPoints, venue)) {
            route.append(riderPoints.at(index));
            routed[riders.at(index)] = true;
        }
        route.append(venue);
        // A driver without riders still gets a straight path from the start to the venue.
        lines.append(TravelRoute::dashedPath(route));
    }
    for (qsizetype i = 0; i < mapped.size(); ++i) {
        // A ride_with attendee whose driver is not a car or has no point is not routed, so they
        // get a line of their own.
        if (!routed.at(i) && travelsAlone(mapped.at(i)) && points.contains(mapped.at(i).id))
            lines.append(TravelRoute::dashedPath({points.value(mapped.at(i).id), venue}));
    }
    return lines;
}

QList<TravelMapMarker> markers(const QList<EventAttendee> &mapped, const QHash<QString, MapPoint> &points)
{
    QList<TravelMapMarker> result;
    for (const EventAttendee &attendee : mapped) {
        std::optional<QString> avatar = attendee.avatarUrl;
        // Blank and missing avatar addresses become the same none.
        if (avatar && avatar->trimmed().isEmpty())
            avatar.reset();
        const TravelMapMarkerMember member{.displayName = attendee.displayName, .avatarUrl = avatar};
        const TravelMapMarker marker{.attendeeId = attendee.id,
                                     .point = points.value(attendee.id),
                                     .emoji = TransportMode::mapEmojiOf(attendee.transportMode),
                                     .members = {member}};
        result.append(marker);
    }
    return result;
}

TravelMapInputs inputs(MapPoint venue, const QList<EventAttendee> &attendees,
                       const QHash<QString, MapPoint> &points)
{
    const QList<EventAttendee> mapped = mappedAttendees(attendees, points);
    return {.eventPoint = venue,
            .markers = markers(mapped, points),
            .lines = buildTravelLines(venue, mapped, points)};
}

QString identity(const TravelMapInputs &inputs)
{
    // Uses the venue at five decimals and the two counts. Moving a marker keeps the identity,
    // while adding one changes it.
    return QStringLiteral("travel_%1_%2_%3_%4")
        .arg(fixed(inputs.eventPoint.latitude, 5), fixed(inputs.eventPoint.longitude, 5))
        .arg(inputs.markers.size())
        .arg(inputs.lines.size());
}

QString dataKey(const TravelMapInputs &inputs)
{
    // Each marker adds its id, six-decimal point, member count and emoji. Names and avatar
    // addresses are not part of the key, so changing only those counts as no change.
    QStringList markers;
    for (const TravelMapMarker &marker : inputs.markers) {
        markers.append(marker.attendeeId + QLatin1Char('_') + pointKey(marker.point) + QLatin1Char('_') +
                       QString::number(marker.members.size()) + QLatin1Char('_') + marker.emoji);
    }
    QStringList dashes;
    for (const TravelRoute::Dash &dash : inputs.lines)
        dashes.append(pointKey(dash.from) + QLatin1Char('_') + pointKey(dash.to));
    return pointKey(inputs.eventPoint) + QStringLiteral("::") + markers.join(QLatin1Char('|')) +
           QStringLiteral("::") + dashes.join(QLatin1Char('|'));
}

} // namespace TravelMapData
