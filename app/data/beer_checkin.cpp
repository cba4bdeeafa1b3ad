/*
 * Reads one check-in from the server's JSON. The id and text fields are type-checked strictly,
 * while numbers are read leniently through LenientJson. Any failed type check rejects the whole
 * record.
 */
#include "data/beer_checkin.h"

#include "data/lenient_json.h"

namespace {

// A missing key reads as undefined, so an absent field and a null field both pass.
bool isTextOrNull(const QJsonValue &value)
{
    return value.isString() || value.isNull() || value.isUndefined();
}

std::optional<QString> textOrNone(const QJsonValue &value)
{
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

} // namespace

std::optional<BeerCheckin> BeerCheckin::fromJson(const QJsonObject &json)
{
    const QJsonValue clientId = json.value(QLatin1StringView("client_id"));
    const QJsonValue displayName = json.value(QLatin1StringView("display_name"));
    const QJsonValue drink = json.value(QLatin1StringView("drink"));
    const QJsonValue drinkSubtype = json.value(QLatin1StringView("drink_subtype"));
    const QJsonValue atHome = json.value(QLatin1StringView("at_home"));
    // All type checks run before anything is built. For example, "drink": 5 rejects the record,
    // while "lat": "12.5" is accepted and read as 12.5.
    if (!clientId.isString() || !isTextOrNull(displayName) || !isTextOrNull(drink) ||
        !isTextOrNull(drinkSubtype) || !(atHome.isBool() || atHome.isNull() || atHome.isUndefined()))
        return std::nullopt;
    BeerCheckin checkin;
    checkin.clientId = clientId.toString();
    checkin.lat = LenientJson::toDouble(json.value(QLatin1StringView("lat")));
    checkin.lng = LenientJson::toDouble(json.value(QLatin1StringView("lng")));
    checkin.ts = LenientJson::toInt(json.value(QLatin1StringView("ts")));
    checkin.displayName = textOrNone(displayName);
    // A null or missing drink keeps the default "beer".
    if (drink.isString())
        checkin.drink = drink.toString();
    checkin.drinkSubtype = textOrNone(drinkSubtype);
    // atHome stays unset unless the field holds a real boolean.
    if (atHome.isBool())
        checkin.atHome = atHome.toBool();
    return checkin;
}

QList<BeerCheckin> BeerCheckin::listFromJson(const QJsonArray &array)
{
    return LenientJson::allOrNothing<BeerCheckin>(array);
}
