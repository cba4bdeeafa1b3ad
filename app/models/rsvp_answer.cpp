/*
 * Reads an RSVP answer. The count goes through jsonWholeNumber and is narrowed to int, with 0
 * wherever that gives none.
 */
#include "models/rsvp_answer.h"

#include "utils/json_fields.h"

RsvpAnswer RsvpAnswer::fromJson(const QJsonObject &json)
{
    const QJsonValue chat = json.value(QLatin1StringView("chatId"));
    return {.attending = JsonFields(json).exactlyTrue({"rsvped"}),
            .eventChatId = chat.isNull() || chat.isUndefined() ? std::nullopt
                                                               : std::optional<QString>(jsonTextForm(chat)),
            .participantCount = int(jsonWholeNumber(json.value(QLatin1StringView("count"))).value_or(0))};
}
