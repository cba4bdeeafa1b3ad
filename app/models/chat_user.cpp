/*
 * Reads a user search hit from JSON. It takes the id, a display name under either key spelling
 * repaired by sanitizeUtf16, and a normalised avatar address. The reader's result decides whether
 * a user comes back.
 */
#include "models/chat_user.h"

#include "utils/json_fields.h"
#include "utils/remote_image_url.h"
#include "utils/utf16_repair.h"

std::optional<ChatUser> ChatUser::fromJson(const QJsonObject &json, QString *error)
{
    JsonFields fields(json);
    ChatUser user;
    user.id = fields.string({"id"});
    user.displayName = sanitizeUtf16(fields.optionalTextForm({"display_name", "displayName"}));
    user.avatarUrl = normalizeRemoteImageUrl(fields.optionalTextForm({"avatar_url"}));
    return fields.result(std::move(user), error);
}
