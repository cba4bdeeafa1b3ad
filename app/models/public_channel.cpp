/*
 * Reads one public channel entry. The name passes through sanitizeUtf16 and the avatar through
 * normalizeRemoteImageUrl before they are stored. The id, joined flag and counts are taken as
 * JsonFields reads them.
 */
#include "models/public_channel.h"

#include "utils/json_fields.h"
#include "utils/remote_image_url.h"
#include "utils/utf16_repair.h"

std::optional<PublicChannel> PublicChannel::fromJson(const QJsonObject &json, QString *error)
{
    JsonFields fields(json);
    PublicChannel channel;
    channel.id = fields.textForm({"id"});
    channel.name = sanitizeUtf16(fields.optionalTextForm({"name"}));
    channel.avatarUrl = normalizeRemoteImageUrl(fields.optionalTextForm({"avatar_url"}));
    channel.joined = fields.exactlyTrue({"joined"});
    channel.memberCount = fields.wholeNumber({"member_count"});
    channel.childCount = fields.wholeNumber({"child_count"});
    return fields.result(std::move(channel), error);
}
