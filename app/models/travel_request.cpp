/*
 * Serializes a ride or host request as JSON bytes with its keys in a fixed order; absent event
 * fields become JSON null.
 */
#include "models/travel_request.h"

#include "utils/ordered_json.h"

namespace {

QJsonValue textOrNull(const std::optional<QString> &text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

} // namespace

QByteArray TravelRequest::toJson() const
{
    OrderedJsonMembers body{{QStringLiteral("targetUserId"), targetUserId}};
    // For a ride the hostKind key is left out entirely, so the event keys follow the target
    // directly.
    if (hostKind)
        body.append({QStringLiteral("hostKind"), *hostKind});
    body.append({{QStringLiteral("eventTitle"), event.title},
                 {QStringLiteral("eventSlug"), textOrNull(event.slug)},
                 {QStringLiteral("eventFlyerUrl"), textOrNull(event.flyerPath)},
                 {QStringLiteral("eventDate"),
                  event.date ? QJsonValue(event.date->toIsoText()) : QJsonValue(QJsonValue::Null)},
                 {QStringLiteral("locationName"), textOrNull(event.locationName)},
                 {QStringLiteral("locationCity"), textOrNull(event.locationCity)}});
    return orderedJsonObject(body);
}
