/*
 * Reads one emoji's reaction together with its users, each user read as a MessageReactionUser
 * under the SkipOthers list rule.
 */
#include "models/message_reaction_detail.h"

#include "utils/json_fields.h"

std::optional<MessageReactionDetail> MessageReactionDetail::fromJson(const QJsonObject &json, QString *error)
{
    JsonFields fields(json);
    MessageReactionDetail detail;
    detail.emoji = fields.textForm({"emoji"});
    detail.users = fields.records<MessageReactionUser>({"users"}, JsonFields::ListRule::SkipOthers);
    return fields.result(std::move(detail), error);
}
