/*
 * Reads the shared groups, event chats and friends, each list under the ObjectsOnly list rule;
 * groups and events both become MutualChat records.
 */
#include "models/mutual_data.h"

#include "utils/json_fields.h"

std::optional<MutualData> MutualData::fromJson(const QJsonObject &json, QString *error)
{
    JsonFields fields(json);
    MutualData data;
    data.groups = fields.records<MutualChat>({"groups"}, JsonFields::ListRule::ObjectsOnly);
    data.events = fields.records<MutualChat>({"events"}, JsonFields::ListRule::ObjectsOnly);
    data.mutualFriends = fields.records<MutualFriend>({"mutualFriends"}, JsonFields::ListRule::ObjectsOnly);
    return fields.result(std::move(data), error);
}
