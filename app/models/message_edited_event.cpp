/*
 * Reads a message edit; the body in text form passes through sanitizeUtf16, and the edit time is
 * parsed by UtcTime::parse only when optionalString yields a text.
 */
#include "models/message_edited_event.h"

#include "utils/json_fields.h"
#include "utils/utf16_repair.h"

std::optional<MessageEditedEvent> MessageEditedEvent::fromJson(const QJsonObject &json, QString *error)
{
    JsonFields fields(json);
    MessageEditedEvent edit;
    edit.messageId = fields.string({"messageId"});
    edit.body = sanitizeUtf16(fields.optionalTextForm({"body"}));
    if (const std::optional<QString> editedAt = fields.optionalString({"editedAt"}))
        edit.editedAt = UtcTime::parse(*editedAt);
    return fields.result(std::move(edit), error);
}
