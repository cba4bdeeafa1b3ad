#include "models/mutual_friend.h"

#include "utils/json_fields.h"
#include "utils/remote_image_url.h"

// Reads a friend shared with another user; the id and display name are read with `string`, and the
// avatar address passes through normalizeRemoteImageUrl.
std::optional<MutualFriend> MutualFriend::fromJson(const QJsonObject &json, QString *error)
{
    JsonFields fields(json);
    MutualFriend mutualFriend;
    mutualFriend.id = fields.string({"id"});
    mutualFriend.displayName = fields.string({"display_name"});
    mutualFriend.avatarUrl = normalizeRemoteImageUrl(fields.optionalTextForm({"avatar_url"}));
    return fields.result(std::move(mutualFriend), error);
}
