#pragma once

#include "utils/ordered_json.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

// The travel plan an attendee sends with a join or a plan update.
struct RsvpTransportPayload
{
    QString transportMode;
    // The trimmed start text, possibly empty.
    QString stationName;
    // The travel day.
    QDate eventDate;
    // The travel day at 12:00 local time.
    QDateTime plannedDepartureAt;
    std::optional<int> carSeatsFree;
    int hostSleepSpots = 0;
    int hostPartyCouchSpots = 0;
    std::optional<double> stationLat;
    std::optional<double> stationLng;

    // The plan the wizard starts from for a new join: no mode, no start, noon of the travel day.
    static RsvpTransportPayload defaultFor(QDate travelDay);

    QString eventDateYmd() const { return eventDate.toString(QStringLiteral("yyyy-MM-dd")); }
    // The request keys in the order the server reads them; the start text only for the modes
    // that have one.
    OrderedJsonMembers toJson() const;
};
