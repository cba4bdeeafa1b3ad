/*
 * Reads a venue from JSON. It checks the types of the name, slug and today's events, but keeps
 * only the name and the leniently read coordinates.
 */
#include "data/event_location.h"

#include "data/lenient_json.h"

#include <algorithm>

namespace {

// Null or missing passes. An array passes only when every entry is an object, so an empty array
// passes too.
bool isListOfObjectsOrNull(const QJsonValue &value)
{
    if (value.isNull() || value.isUndefined())
        return true;
    if (!value.isArray())
        return false;
    const QJsonArray list = value.toArray();
    return std::all_of(list.begin(), list.end(), [](const QJsonValue &entry) { return entry.isObject(); });
}

} // namespace

std::optional<EventLocation> EventLocation::fromJson(const QJsonObject &json)
{
    const QJsonValue name = json.value(QLatin1StringView("name"));
    const QJsonValue slug = json.value(QLatin1StringView("slug"));
    // A slug or event list of the wrong type rejects the venue, even though neither value is
    // stored.
    if (!name.isString() || !(slug.isString() || slug.isNull() || slug.isUndefined()) ||
        !isListOfObjectsOrNull(json.value(QLatin1StringView("today_events"))))
        return std::nullopt;
    return EventLocation{.name = name.toString(),
                         .latitude = LenientJson::toDouble(json.value(QLatin1StringView("latitude"))),
                         .longitude = LenientJson::toDouble(json.value(QLatin1StringView("longitude")))};
}

QList<EventLocation> EventLocation::listFromJson(const QJsonArray &array)
{
    return LenientJson::allOrNothing<EventLocation>(array);
}
