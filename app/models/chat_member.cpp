/*
 * Reads one chat member from JSON through a JsonFields reader, whose result decides whether a
 * member comes back. It also makes copies that differ only in online state.
 */
#include "models/chat_member.h"

#include "utils/json_fields.h"
#include "utils/remote_image_url.h"

std::optional<ChatMember> ChatMember::fromJson(const QJsonObject &json, QString *error)
{
    JsonFields fields(json);
    ChatMember member;
    member.id = fields.string({"id"});
    member.displayName = fields.string({"display_name", "displayName"});
    // The avatar address is normalised before it is stored.
    member.avatarUrl = normalizeRemoteImageUrl(fields.optionalTextForm({"avatar_url"}));
    // When no role is sent, the default "member" stays.
    member.role = fields.string({"role"}, member.role);
    member.online = fields.exactlyTrue({"online"});
    member.isFriend = fields.exactlyTrue({"is_friend"});
    member.transportMode = fields.optionalTextForm({"transport_mode"});
    member.carSeatsFree = fields.optionalWholeNumber({"car_seats_free"});
    member.trainStationName = fields.optionalTextForm({"train_station_name"});
    member.pickupStationName = fields.optionalTextForm({"pickup_station_name"});
    return fields.result(std::move(member), error);
}

ChatMember ChatMember::copyWith(bool newOnline) const
{
    // Every field but online is kept as it is.
    ChatMember copy = *this;
    copy.online = newOnline;
    return copy;
}
