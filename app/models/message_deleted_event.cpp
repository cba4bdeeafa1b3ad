/*
 * Reads a message deletion; the deleted state falls back to the struct's "user_deleted", and an
 * empty message id fails the read just like a value of the wrong kind.
 */
#include "models/message_deleted_event.h"

#include "utils/json_fields.h"

std::optional<MessageDeletedEvent> MessageDeletedEvent::fromJson(const QJsonObject &json, QString *error)
{
    JsonFields fields(json);
    MessageDeletedEvent deleted;
    deleted.messageId = fields.string({"messageId"});
    deleted.deletedState = fields.string({"deletedState"}, deleted.deletedState);
    if (deleted.messageId.isEmpty())
        fields.fail(QStringLiteral("a deletion needs a \"messageId\""));
    return fields.result(std::move(deleted), error);
}
