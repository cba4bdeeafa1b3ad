/*
 * Reads a presence change. A missing userId leaves the default null; any other value is kept as
 * sent, whatever its kind.
 */
#include "models/presence_event.h"

#include "utils/json_fields.h"

std::optional<PresenceEvent> PresenceEvent::fromJson(const QJsonObject &json, QString *error)
{
    JsonFields fields(json);
    PresenceEvent presence;
    if (const QJsonValue userId = fields.first({"userId"}); !userId.isUndefined())
        presence.userId = userId;
    presence.online = fields.exactlyTrue({"online"});
    return fields.result(std::move(presence), error);
}
