/*
 * Reads another user's profile from a server JSON object through one JsonFields reader, which
 * gathers read failures that `result` at the end turns into the returned value. Each rating count
 * is read through its own nested reader, and a failure there is copied into the outer reader with
 * the rating's name in front.
 */
#include "models/chat_user_profile.h"

#include "utils/json_fields.h"
#include "utils/remote_image_url.h"

namespace {

// One count of a rating object; 0 unless the rating is an object that holds the count.
qint64 ratingCount(JsonFields &fields, const char *rating, const char *count)
{
    const QJsonValue value = fields.first({rating});
    // A missing rating, a null or any other non-object gives 0 without failing the read.
    if (!value.isObject())
        return 0;
    JsonFields ratingFields(value.toObject());
    const qint64 number = ratingFields.wholeNumber({count});
    if (ratingFields.failed())
        fields.fail(QStringLiteral("\"%1\": ").arg(QLatin1StringView(rating)) + ratingFields.error());
    return number;
}

} // namespace

std::optional<ChatUserProfile> ChatUserProfile::fromJson(const QJsonObject &json, QString *error)
{
    JsonFields fields(json);
    ChatUserProfile profile;
    profile.id = fields.string({"id"});
    profile.displayName = fields.string({"displayName"});
    profile.avatarUrl = normalizeRemoteImageUrl(fields.optionalTextForm({"avatarUrl"}));
    profile.isFriend = fields.exactlyTrue({"isFriend"});
    profile.online = fields.exactlyTrue({"online"});
    profile.sellerUp = ratingCount(fields, "sellerRating", "up");
    profile.sellerDown = ratingCount(fields, "sellerRating", "down");
    profile.buyerUp = ratingCount(fields, "buyerRating", "up");
    profile.buyerDown = ratingCount(fields, "buyerRating", "down");
    return fields.result(std::move(profile), error);
}
