/*
 * Reads one drink of the 24-hour list. "beer" is passed as the fallback kind, and the time stamp
 * is read as a whole number.
 */
#include "models/recent_drinker24h_drink.h"

#include "utils/json_fields.h"

std::optional<RecentDrinker24hDrink> RecentDrinker24hDrink::fromJson(const QJsonObject &json, QString *error)
{
    JsonFields fields(json);
    RecentDrinker24hDrink drink;
    drink.drink = fields.textForm({"drink"}, drink.drink);
    drink.drinkSubtype = fields.optionalTextForm({"drinkSubtype"});
    drink.ts = fields.wholeNumber({"ts"});
    return fields.result(std::move(drink), error);
}
