/*
 * Builds a StreamerInfo from a server object that must carry an id, a name and a station id, and
 * makes copies that differ only in the subscription flag.
 */
#include "models/streamer_info.h"

#include "utils/json_fields.h"

std::optional<StreamerInfo> StreamerInfo::fromJson(const QJsonObject &json, QString *error)
{
    JsonFields fields(json);
    StreamerInfo streamer;
    const std::optional<qint64> id = fields.optionalWholeNumber({"id"});
    const std::optional<QString> name = fields.optionalString({"name"});
    const std::optional<QString> stationId = fields.optionalString({"station_id"});
    // All three required fields are read before this check, so one failure message covers any of
    // them missing; the value_or fallbacks below keep the struct filled either way.
    if (!id || !name || !stationId)
        fields.fail(QStringLiteral("a streamer needs \"id\", \"name\" and \"station_id\""));
    streamer.id = id.value_or(0);
    streamer.name = name.value_or(QString());
    streamer.stationId = stationId.value_or(QString());
    streamer.isLive = fields.boolean({"is_live"});
    if (const std::optional<QString> lastLive = fields.optionalString({"last_live"}))
        streamer.lastLive = UtcTime::parse(*lastLive, UtcTime::MissingZone::LocalTime);
    streamer.subscribed = fields.boolean({"subscribed"});
    streamer.linkedUserId = fields.optionalString({"linked_user_id"});
    streamer.linkedDisplayName = fields.optionalString({"linked_display_name"});
    streamer.linkedAvatarUrl = fields.optionalString({"linked_avatar_url"});
    return fields.result(std::move(streamer), error);
}

StreamerInfo StreamerInfo::copyWith(bool newSubscribed) const
{
    StreamerInfo copy = *this;
    copy.subscribed = newSubscribed;
    return copy;
}
