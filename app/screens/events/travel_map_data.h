#pragma once

#include "models/event.h"
#include "models/event_attendee.h"
#include "screens/events/travel_route.h"
#include "widgets/map_geometry.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

struct TravelMapMarkerMember
{
    QString displayName;
    // None for a blank address.
    std::optional<QString> avatarUrl;

    friend bool operator==(const TravelMapMarkerMember &, const TravelMapMarkerMember &) = default;
};

// One picture on the travel map: where an attendee's journey starts, with the members it shows.
struct TravelMapMarker
{
    QString attendeeId;
    MapPoint point;
    QString emoji;
    QList<TravelMapMarkerMember> members;

    friend bool operator==(const TravelMapMarker &, const TravelMapMarker &) = default;
};

// What the travel map shows: the venue, the markers and the dashes of the lines.
struct TravelMapInputs
{
    MapPoint eventPoint;
    QList<TravelMapMarker> markers;
    QList<TravelRoute::Dash> lines;

    friend bool operator==(const TravelMapInputs &, const TravelMapInputs &) = default;
};

// The travel map computed from the event and its attendees' start points; nothing kept.
namespace TravelMapData {

// The venue from the event's coordinate texts; none when either is missing, unreadable or off
// the map.
std::optional<MapPoint> eventLatLng(const Event &event);
// The attendees with a transport mode and a point, in list order.
QList<EventAttendee> mappedAttendees(const QList<EventAttendee> &attendees,
                                     const QHash<QString, MapPoint> &points);
// Every driver's route through the riders to the venue, then a straight line for each other
// traveller; `mapped` as `mappedAttendees` gives them.
QList<TravelRoute::Dash> buildTravelLines(MapPoint venue, const QList<EventAttendee> &mapped,
                                          const QHash<QString, MapPoint> &points);
// One marker per mapped attendee, with the attendee as its one member.
QList<TravelMapMarker> markers(const QList<EventAttendee> &mapped, const QHash<QString, MapPoint> &points);
TravelMapInputs inputs(MapPoint venue, const QList<EventAttendee> &attendees,
                       const QHash<QString, MapPoint> &points);
// "travel_<lat>_<lng>_<markers>_<dashes>": a new identity makes a new map.
QString identity(const TravelMapInputs &inputs);
// Equal for inputs that draw the same picture.
QString dataKey(const TravelMapInputs &inputs);

} // namespace TravelMapData
