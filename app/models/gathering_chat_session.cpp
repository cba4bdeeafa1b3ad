/*
 * Reads a gathering's chat from a server JSON object and cleans both of its texts with
 * sanitizeUtf16.
 */
#include "models/gathering_chat_session.h"

#include "utils/json_fields.h"
#include "utils/utf16_repair.h"

std::optional<GatheringChatSession> GatheringChatSession::fromJson(const QJsonObject &json, QString *error)
{
    JsonFields fields(json);
    GatheringChatSession session;
    session.chatId = fields.textForm({"chatId"});
    // The struct's default, "group", is passed as the fallback for the type; the title is handled
    // the same way.
    session.chatType = sanitizeUtf16(fields.textForm({"chatType"}, session.chatType));
    session.title = sanitizeUtf16(fields.textForm({"title"}, session.title));
    return fields.result(std::move(session), error);
}
