/*
 * Reads gatherings and their participants from JSON without rejecting any field. Each value goes
 * through LenientJson, and a missing or null value keeps the struct's default. Only
 * Gathering::listFromJson can fail, and only on an element that is not an object. visibleTo then
 * uses the parsed status, count and members to decide whether a client sees a gathering.
 */
#include "data/gathering.h"

#include "data/lenient_json.h"

#include <algorithm>

namespace {

// A missing or null value yields the fallback. A number or bool is turned into text, so "id": 42
// reads as "42".
QString textOr(const QJsonValue &value, const QString &fallback)
{
    return LenientJson::toText(value).value_or(fallback);
}

// A value that is not an array gives an empty list. Null entries become empty strings, so
// positions are kept.
QStringList texts(const QJsonValue &value)
{
    QStringList list;
    for (const QJsonValue &entry : value.toArray())
        list.append(LenientJson::toText(entry).value_or(QString()));
    return list;
}

} // namespace

GatheringParticipant GatheringParticipant::fromJson(const QJsonObject &json)
{
    GatheringParticipant participant;
    participant.clientId = textOr(json.value(QLatin1StringView("clientId")), QString());
    // Passing the field's own default as the fallback keeps "Crew" when the key is missing or
    // null.
    participant.displayName = textOr(json.value(QLatin1StringView("displayName")), participant.displayName);
    participant.avatarUrl = LenientJson::toText(json.value(QLatin1StringView("avatarUrl")));
    if (const std::optional<QString> joinedAt =
            LenientJson::toText(json.value(QLatin1StringView("joinedAt")))) {
        // An unparsable timestamp leaves joinedAt unset rather than holding an invalid date.
        const QDateTime parsed = QDateTime::fromString(*joinedAt, Qt::ISODateWithMs);
        if (parsed.isValid())
            participant.joinedAt = parsed;
    }
    participant.broughtItems = texts(json.value(QLatin1StringView("broughtItems")));
    participant.drinksSinceStart = LenientJson::toInt(json.value(QLatin1StringView("drinksSinceStart")));
    participant.drink = textOr(json.value(QLatin1StringView("drink")), participant.drink);
    participant.drinkSubtype = LenientJson::toText(json.value(QLatin1StringView("drinkSubtype")));
    return participant;
}

Gathering Gathering::fromJson(const QJsonObject &json)
{
    Gathering gathering;
    gathering.id = textOr(json.value(QLatin1StringView("id")), QString());
    gathering.status = textOr(json.value(QLatin1StringView("status")), gathering.status);
    gathering.creatorClientId = textOr(json.value(QLatin1StringView("creatorClientId")), QString());
    gathering.displayName = textOr(json.value(QLatin1StringView("displayName")), gathering.displayName);
    gathering.lat = LenientJson::toDouble(json.value(QLatin1StringView("lat")));
    gathering.lng = LenientJson::toDouble(json.value(QLatin1StringView("lng")));
    gathering.placeType = textOr(json.value(QLatin1StringView("placeType")), gathering.placeType);
    gathering.inventory = texts(json.value(QLatin1StringView("inventory")));
    gathering.participantCount = LenientJson::toInt(json.value(QLatin1StringView("participantCount")));
    // Entries that are not objects are skipped here, unlike in listFromJson, which drops the whole
    // list on one such element.
    for (const QJsonValue &entry : json.value(QLatin1StringView("participants")).toArray()) {
        if (entry.isObject())
            gathering.participants.append(GatheringParticipant::fromJson(entry.toObject()));
    }
    return gathering;
}

QList<Gathering> Gathering::listFromJson(const QJsonArray &array)
{
    QList<Gathering> gatherings;
    gatherings.reserve(array.size());
    for (const QJsonValue &element : array) {
        if (!element.isObject())
            return {};
        gatherings.append(fromJson(element.toObject()));
    }
    return gatherings;
}

bool Gathering::visibleTo(const QString &ownClientId) const
{
    // An active gathering is shown to every client once it has two members, whatever ownClientId
    // is. With a count of 1 it stays hidden.
    if (status == QLatin1StringView("active"))
        return participantCount >= 2;
    // Any other status, or an empty own id, hides the gathering. The empty-id check stops an empty
    // creator or participant id from matching.
    if (status != QLatin1StringView("pending") || ownClientId.isEmpty())
        return false;
    return creatorClientId == ownClientId || std::any_of(participants.begin(), participants.end(),
                                                         [&](const GatheringParticipant &participant) {
                                                             return participant.clientId == ownClientId;
                                                         });
}
