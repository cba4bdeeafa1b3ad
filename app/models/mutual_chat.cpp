/*
 * Reads a shared chat from a server JSON object; the event id is read with optionalString, and the
 * avatar address goes through normalizeRemoteImageUrl.
 */
#include "models/mutual_chat.h"

#include "utils/json_fields.h"
#include "utils/remote_image_url.h"

std::optional<MutualChat> MutualChat::fromJson(const QJsonObject &json, QString *error)
{
    JsonFields fields(json);
    MutualChat chat;
    chat.id = fields.string({"id"});
    chat.name = fields.string({"name"});
    chat.avatarUrl = normalizeRemoteImageUrl(fields.optionalTextForm({"avatar_url"}));
    chat.eventId = fields.optionalString({"event_id"});
    return fields.result(std::move(chat), error);
}
