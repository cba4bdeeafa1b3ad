/*
 * Reads a venue from a server JSON object and builds its one-line address and its image address.
 * Most fields accept alternative keys. Whether the venue is active comes from a stated flag when
 * there is one, and otherwise from its event counts.
 */
#include "models/location.h"

#include "utils/json_fields.h"
#include "utils/remote_image_url.h"

#include <QStringList>

namespace {

// The stated choice, when there is one: true, 1 and "1" mean active, anything else not.
std::optional<bool> statedActive(const JsonFields &fields)
{
    // Only a missing key leaves the choice to the event counts; a present value of any kind
    // decides it.
    const QJsonValue value = fields.first({"is_active", "active"});
    if (value.isUndefined())
        return std::nullopt;
    if (value.isBool())
        return value.toBool();
    return jsonTextForm(value) == QLatin1StringView("1");
}

bool filled(const std::optional<QString> &text)
{
    return text && !text->isEmpty();
}

} // namespace

std::optional<Location> Location::fromJson(const QJsonObject &json, QString *error)
{
    JsonFields fields(json);
    Location location;
    location.id = fields.textForm({"id"});
    location.name = fields.textForm({"name"});
    location.slug = fields.optionalTextForm({"slug"});
    location.imageUrl = fields.optionalTextForm({"image_url", "imageUrl"});
    location.description = fields.optionalTextForm({"description"});
    location.street = fields.optionalTextForm({"street"});
    location.city = fields.optionalTextForm({"city"});
    location.zip = fields.optionalTextForm({"zip"});
    location.lat = fields.optionalFiniteNumber({"lat", "latitude"});
    location.lng = fields.optionalFiniteNumber({"lng", "lon", "longitude"});
    location.googleMapsUrl = fields.optionalTextForm({"google_maps_url"});
    location.eventCount = fields.optionalInteger({"event_count"});
    location.eventsToday = fields.optionalWholeNumber({"events_today"});
    location.eventsThisWeek = fields.optionalWholeNumber({"events_this_week"});
    // Without a stated flag, any event today or this week makes the venue active; e.g.
    // events_today 0 with events_this_week 2 gives true, and both absent give false.
    location.isActive = statedActive(fields).value_or(location.eventsToday.value_or(0) >= 1 ||
                                                      location.eventsThisWeek.value_or(0) > 0);
    return fields.result(std::move(location), error);
}

QString Location::fullAddress() const
{
    QStringList parts;
    if (filled(street))
        parts.append(*street);
    // A zip without a city is dropped; e.g. street "Main 1", zip "123" and city "Town" give "Main
    // 1, 123 Town", and nothing filled gives an empty text.
    if (filled(zip) && filled(city))
        parts.append(*zip + QLatin1Char(' ') + *city);
    else if (filled(city))
        parts.append(*city);
    return parts.join(QStringLiteral(", "));
}

std::optional<QString> Location::imageAddress() const
{
    return prefixedSiteImageUrl(imageUrl);
}
