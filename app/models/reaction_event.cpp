/*
 * Reads a reaction change. The reactions are parsed the way a chat message's are, and the other
 * fields are read as optional strings.
 */
#include "models/reaction_event.h"

#include "models/chat_message.h"
#include "utils/json_fields.h"

std::optional<ReactionEvent> ReactionEvent::fromJson(const QJsonObject &json, QString *error)
{
    JsonFields fields(json);
    ReactionEvent reaction;
    reaction.messageId = fields.optionalString({"messageId"});
    const std::optional<ReactionCounts> reactions = ChatMessage::parseReactions(fields.first({"reactions"}));
    // A count that is not a number marks the reader as failed. The record's reactions then fall
    // back to empty.
    if (!reactions)
        fields.fail(QStringLiteral("\"reactions\" holds a count that is not a number"));
    reaction.reactions = reactions.value_or(ReactionCounts());
    reaction.changedByUserId = fields.optionalString({"changedByUserId"});
    reaction.changedToEmoji = fields.optionalString({"changedToEmoji"});
    return fields.result(std::move(reaction), error);
}
