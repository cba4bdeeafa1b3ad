/*
 * Reads one entry of the 24-hour drinker list. Its drinks are read record by record under
 * SkipOthers. displayName gets its default "Trinker" as the fallback, and the avatar passes
 * through normalizeRemoteImageUrl.
 */
#include "models/recent_drinker24h.h"

#include "utils/json_fields.h"
#include "utils/remote_image_url.h"

std::optional<RecentDrinker24h> RecentDrinker24h::fromJson(const QJsonObject &json, QString *error)
{
    JsonFields fields(json);
    RecentDrinker24h drinker;
    drinker.drinks = fields.records<RecentDrinker24hDrink>({"drinks"}, JsonFields::ListRule::SkipOthers);
    drinker.key = fields.textForm({"key"});
    drinker.userId = fields.optionalTextForm({"userId"});
    drinker.clientId = fields.textForm({"clientId"});
    drinker.displayName = fields.textForm({"displayName"}, drinker.displayName);
    drinker.avatarUrl = normalizeRemoteImageUrl(fields.optionalTextForm({"avatarUrl"}));
    drinker.lastTs = fields.wholeNumber({"lastTs"});
    drinker.isActive = fields.exactlyTrue({"isActive"});
    return fields.result(std::move(drinker), error);
}
