#pragma once

#include <QDate>
#include <QJsonObject>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <optional>

// One attendee of an event with the travel plan the server keeps for them.
struct EventAttendee
{
    QString id;
    QString displayName;
    std::optional<QString> avatarUrl;
    std::optional<QString> transportMode;
    std::optional<qint64> carSeatsFree;
    std::optional<qint64> carSeatsAvailable;
    std::optional<qint64> hostSleepSpots;
    std::optional<qint64> hostPartyCouchSpots;
    std::optional<qint64> hostSleepSpotsAvailable;
    std::optional<qint64> hostPartyCouchSpotsAvailable;
    QStringList hostSleepGuestNames;
    QStringList hostCouchGuestNames;
    std::optional<QString> trainStationName;
    std::optional<QString> pickupStationName;
    std::optional<double> trainStationLat;
    std::optional<double> trainStationLng;
    std::optional<double> pickupStationLat;
    std::optional<double> pickupStationLng;
    std::optional<QString> rideDriverUserId;
    std::optional<QString> rideDriverDisplayName;
    QStringList rideRiderNames;
    std::optional<QString> guestHostKind;
    std::optional<QString> guestHostName;
    // The day of the planned departure as the server wrote it, in the offset it wrote; the time of
    // day is not used.
    std::optional<QDate> plannedDepartureDay;

    // Fails, naming the field, when a number or list field holds a value of another kind.
    static std::optional<EventAttendee> fromJson(const QJsonObject &json, QString *error = nullptr);

    // The station for "train", the pick-up place for the modes that have one, else none.
    std::optional<QString> startPointText() const;
    // The same choice of coordinates, as (latitude, longitude) when both exist.
    std::optional<QPointF> startPoint() const;
    qint64 freeSleepSpots() const;
    qint64 freeCouchSpots() const;

    bool operator==(const EventAttendee &) const = default;
};
