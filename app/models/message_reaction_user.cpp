/*
 * Reads a reacting user's display name in text form and an avatar address passed through
 * normalizeRemoteImageUrl, with failures gathered by one reader.
 */
#include "models/message_reaction_user.h"

#include "utils/json_fields.h"
#include "utils/remote_image_url.h"

std::optional<MessageReactionUser> MessageReactionUser::fromJson(const QJsonObject &json, QString *error)
{
    JsonFields fields(json);
    MessageReactionUser user;
    user.displayName = fields.textForm({"displayName"});
    user.avatarUrl = normalizeRemoteImageUrl(fields.optionalTextForm({"avatarUrl"}));
    return fields.result(std::move(user), error);
}
