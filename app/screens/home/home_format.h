#pragma once

#include "data/beer_checkin.h"
#include "data/event_location.h"
#include "data/gathering.h"
#include "models/event.h"
#include "models/streamer_info.h"
#include "platform/geolocation.h"
#include "providers/events_provider.h"
#include "utils/event_days.h"

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

using Position = std::optional<Geolocation::Position>;

// The rules and texts of the home feed and its cards, free of views and of the clock: every
// time-dependent rule takes the moment it applies to.
namespace HomeFormat {

inline constexpr qint64 activeSeconds = 3600;
inline constexpr int maxGatherings = 12;
inline constexpr qsizetype eventsPerColumn = 3;

// 1 when just made or dated ahead, 0 from an hour on.
double fillLevel(const BeerCheckin &checkin, qint64 nowSeconds);
bool isActiveSession(const BeerCheckin &checkin, qint64 nowSeconds);
// The active check-ins, newest first.
QList<BeerCheckin> activeCheckins(const QList<BeerCheckin> &checkins, qint64 nowSeconds);

QColor drinkColor(const QString &drink);
// The subtype's label when one is given, else the kind's.
QString drinkLabel(const BeerCheckin &checkin);

QString placeEmoji(const QString &placeType);
// An unknown place type reads as itself.
QString placeLabel(const QString &placeType);
// An unknown key reads as itself.
QString itemLabel(const QString &key);

// Whether a venue this far away is named: under 500 m for a check-in, up to 500 m for a gathering.
bool namesVenueOfCheckin(double metres);
bool namesVenueOfGathering(double metres);

// "Zu Hause" at home or without a position; a venue under 500 m; else none.
std::optional<QString> checkinVenue(const BeerCheckin &checkin, const QList<EventLocation> &venues);
// None without a position on either side or at home.
std::optional<QString> checkinDistance(const BeerCheckin &checkin, const Position &position);
// Metres below 1 km, one decimal below 10 km, whole kilometres beyond.
QString checkinDistanceText(double metres);
// The label line of a drinker tile: the drink, and " · " and the venue when there is one.
QString checkinLine(const BeerCheckin &checkin, const QList<EventLocation> &venues);

// A venue at most 500 m away, else the empty text.
QString gatheringVenue(const Gathering &gathering, const QList<EventLocation> &venues);
// "—" without a position.
QString gatheringDistance(const Gathering &gathering, const Position &position);
// Metres below 1 km, else kilometres with one decimal.
QString gatheringDistanceText(double metres);
// The place, the items brought and the venue, joined by " · ".
QString gatheringDetails(const Gathering &gathering, const QList<EventLocation> &venues);
// Active ones with two members or more: nearest first with a position, else most members first.
QList<Gathering> shownGatherings(QList<Gathering> gatherings, const Position &position);

// The check-in of the streamer: the one whose client id is the linked account's user id, else
// the newest whose name is the linked or the streamer's name (ignoring case and blanks).
std::optional<BeerCheckin> linkedDrinker(const std::optional<StreamerInfo> &streamer,
                                         const QString &streamerName,
                                         const QList<BeerCheckin> &activeCheckins);

// An event of the feed with its local days, taken once per rebuild.
struct DatedEvent
{
    Event event;
    EventDays::Span days;
};

// A week back to a year ahead of `today`.
EventsFilter eventsFilter(QDate today);
// Events with a start that have not ended before `today`.
QList<DatedEvent> upcomingEvents(const QList<Event> &events, QDate today);
// By start day, then attendees (most first, unknown 0), then title.
QList<DatedEvent> sortedEvents(QList<DatedEvent> events, const QHash<QString, int> &counts);
// "Today", "This week" or the empty text.
QString eventTag(const EventDays::Span &days, QDate today);
// The tile width before band names widen it: 70 % of the section, at most 340.
double eventBaseWidth(double sectionWidth);
// One width per column of three events, in order.
QList<double> eventColumnWidths(const QList<DatedEvent> &events, double base);

} // namespace HomeFormat
