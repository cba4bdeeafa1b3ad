/*
 * Reads the accepted, incoming and outgoing friend lists as FriendOverviewEntry records, each
 * under the SkipOthers list rule, and reports failure through the shared reader's result.
 */
#include "models/friend_overview.h"

#include "utils/json_fields.h"

std::optional<FriendOverview> FriendOverview::fromJson(const QJsonObject &json, QString *error)
{
    JsonFields fields(json);
    FriendOverview overview;
    overview.accepted = fields.records<FriendOverviewEntry>({"accepted"}, JsonFields::ListRule::SkipOthers);
    overview.pendingIn =
        fields.records<FriendOverviewEntry>({"pending_in"}, JsonFields::ListRule::SkipOthers);
    overview.pendingOut =
        fields.records<FriendOverviewEntry>({"pending_out"}, JsonFields::ListRule::SkipOthers);
    return fields.result(std::move(overview), error);
}
