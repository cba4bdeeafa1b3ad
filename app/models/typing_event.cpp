/*
 * Reads a typing notice's chat id and user id; the start or stop state comes from the caller, not
 * from the object.
 */
#include "models/typing_event.h"

#include "utils/json_fields.h"

std::optional<TypingEvent> TypingEvent::fromJson(const QJsonObject &json, State state, QString *error)
{
    JsonFields fields(json);
    TypingEvent typing;
    const std::optional<QString> chatId = fields.optionalString({"chatId"});
    const std::optional<QString> userId = fields.optionalString({"userId"});
    // Both ids are read before this check, so one message covers either of them missing.
    if (!chatId || !userId)
        fields.fail(QStringLiteral("a typing event needs \"chatId\" and \"userId\""));
    typing.chatId = chatId.value_or(QString());
    typing.userId = userId.value_or(QString());
    typing.state = state;
    return fields.result(std::move(typing), error);
}
