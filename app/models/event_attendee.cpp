/*
 * Reads one event attendee's travel plan from a server JSON object and answers where the attendee
 * starts and how many sleep and couch places are still free. Reads go through one JsonFields
 * reader; the name lists use a local helper that records its own failure in that reader. The start
 * point follows the transport mode: "train" uses the train station, five other modes use the
 * pick-up station, and anything else gives none.
 */
#include "models/event_attendee.h"

#include "utils/json_fields.h"
#include "utils/utc_time.h"

namespace {

// The modes that meet at a pick-up station; an absent mode, or any other text with different case
// included, is not one of them.
bool usesPickup(const std::optional<QString> &mode)
{
    static const QStringList modes{QStringLiteral("car"), QStringLiteral("need_ride"),
                                   QStringLiteral("need_sleep"), QStringLiteral("need_couch"),
                                   QStringLiteral("ride_with")};
    return mode && modes.contains(*mode);
}

bool isTrain(const std::optional<QString> &mode)
{
    // An absent mode compares unequal, so only a present "train" matches.
    return mode == QStringLiteral("train");
}

// A list of texts, each element in its text form; a value that is no list fails the read.
QStringList textList(JsonFields &fields, JsonFields::Keys keys)
{
    // An absent key gives an empty list; a JSON null is neither undefined nor an array, so it
    // fails with the first key named in the error.
    const QJsonValue value = fields.first(keys);
    if (value.isUndefined())
        return {};
    if (!value.isArray()) {
        fields.fail(QStringLiteral("\"%1\" is not a list").arg(QLatin1StringView(*keys.begin())));
        return {};
    }
    QStringList texts;
    // Elements are not checked for kind; each one becomes its text form through jsonTextForm, so a
    // list is never rejected for its contents.
    for (const QJsonValue &element : value.toArray())
        texts.append(jsonTextForm(element));
    return texts;
}

std::optional<QPointF> pointOf(std::optional<double> lat, std::optional<double> lng)
{
    // Half a coordinate pair counts as none, e.g. a latitude without a longitude.
    if (!lat || !lng)
        return std::nullopt;
    return QPointF(*lat, *lng);
}

} // namespace

std::optional<EventAttendee> EventAttendee::fromJson(const QJsonObject &json, QString *error)
{
    JsonFields fields(json);
    EventAttendee attendee;
    attendee.id = fields.textForm({"id"});
    attendee.displayName = fields.textForm({"display_name"});
    attendee.avatarUrl = fields.optionalTextForm({"avatar_url"});
    attendee.transportMode = fields.optionalTextForm({"transport_mode"});
    attendee.carSeatsFree = fields.optionalWholeNumber({"car_seats_free"});
    attendee.carSeatsAvailable = fields.optionalWholeNumber({"car_seats_available"});
    attendee.hostSleepSpots = fields.optionalWholeNumber({"host_sleep_spots"});
    attendee.hostPartyCouchSpots = fields.optionalWholeNumber({"host_party_couch_spots"});
    attendee.hostSleepSpotsAvailable = fields.optionalWholeNumber({"host_sleep_spots_available"});
    attendee.hostPartyCouchSpotsAvailable = fields.optionalWholeNumber({"host_party_couch_spots_available"});
    attendee.hostSleepGuestNames = textList(fields, {"host_sleep_guest_names"});
    attendee.hostCouchGuestNames = textList(fields, {"host_couch_guest_names"});
    attendee.trainStationName = fields.optionalTextForm({"train_station_name"});
    attendee.pickupStationName = fields.optionalTextForm({"pickup_station_name"});
    attendee.trainStationLat = fields.optionalFiniteNumber({"train_station_lat"});
    attendee.trainStationLng = fields.optionalFiniteNumber({"train_station_lng"});
    attendee.pickupStationLat = fields.optionalFiniteNumber({"pickup_station_lat"});
    attendee.pickupStationLng = fields.optionalFiniteNumber({"pickup_station_lng"});
    attendee.rideDriverUserId = fields.optionalTextForm({"ride_driver_user_id"});
    attendee.rideDriverDisplayName = fields.optionalTextForm({"ride_driver_display_name"});
    attendee.rideRiderNames = textList(fields, {"ride_rider_names"});
    attendee.guestHostKind = fields.optionalTextForm({"guest_host_kind"});
    attendee.guestHostName = fields.optionalTextForm({"guest_host_name"});
    // Only the written day is kept from the departure text; UtcTime::writtenDate decides what a
    // text it cannot read gives.
    if (const std::optional<QString> departure = fields.optionalTextForm({"planned_departure_at"}))
        attendee.plannedDepartureDay = UtcTime::writtenDate(*departure);
    return fields.result(attendee, error);
}

std::optional<QString> EventAttendee::startPointText() const
{
    if (isTrain(transportMode))
        return trainStationName;
    if (usesPickup(transportMode))
        return pickupStationName;
    return std::nullopt;
}

std::optional<QPointF> EventAttendee::startPoint() const
{
    if (isTrain(transportMode))
        return pointOf(trainStationLat, trainStationLng);
    if (usesPickup(transportMode))
        return pointOf(pickupStationLat, pickupStationLng);
    return std::nullopt;
}

qint64 EventAttendee::freeSleepSpots() const
{
    // A stated free count wins even when it is 0; otherwise the total is used, and 0 when neither
    // was sent. E.g. available 0 with total 3 gives 0.
    return hostSleepSpotsAvailable.value_or(hostSleepSpots.value_or(0));
}

qint64 EventAttendee::freeCouchSpots() const
{
    // Same rule as freeSleepSpots, applied to the party couch counts.
    return hostPartyCouchSpotsAvailable.value_or(hostPartyCouchSpots.value_or(0));
}
