/*
 * Reads one friend or friend request from a server JSON object, passing the avatar address through
 * normalizeRemoteImageUrl and reading both times as whole numbers, with failures gathered in one
 * reader.
 */
#include "models/friend_overview_entry.h"

#include "utils/json_fields.h"
#include "utils/remote_image_url.h"

std::optional<FriendOverviewEntry> FriendOverviewEntry::fromJson(const QJsonObject &json, QString *error)
{
    JsonFields fields(json);
    FriendOverviewEntry entry;
    entry.id = fields.textForm({"id"});
    entry.displayName = fields.optionalTextForm({"display_name"});
    entry.avatarUrl = normalizeRemoteImageUrl(fields.optionalTextForm({"avatar_url"}));
    entry.lastSeen = fields.optionalWholeNumber({"last_seen"});
    entry.createdAt = fields.optionalWholeNumber({"created_at"});
    return fields.result(std::move(entry), error);
}
