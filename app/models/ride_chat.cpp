/*
 * Reads an event's ride chat. It gives none without a chat id and builds a title from the event's
 * title when the server sends none.
 */
#include "models/ride_chat.h"

#include "utils/json_fields.h"

namespace {

std::optional<QString> presentText(const QJsonValue &value)
{
    // Null and missing both count as absent; jsonTextForm turns any other value into text.
    if (value.isNull() || value.isUndefined())
        return std::nullopt;
    return jsonTextForm(value);
}

} // namespace

std::optional<RideChat> RideChat::fromJson(const QJsonObject &json, const QString &eventTitle)
{
    const std::optional<QString> chatId = presentText(json.value(QLatin1StringView("chatId")));
    if (!chatId)
        return std::nullopt;
    return RideChat{.chatId = *chatId,
                    .title = presentText(json.value(QLatin1StringView("chatTitle")))
                                 .value_or(QStringLiteral("🚗 Fahrgemeinschaft · ") + eventTitle)};
}
