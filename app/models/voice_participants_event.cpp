/*
 * Reads who is in a chat's voice call from a server event: the chat id as a text and the
 * participants as a list of member records. The final fields.result call decides whether the event
 * parses.
 */
#include "models/voice_participants_event.h"

#include "utils/json_fields.h"

std::optional<VoiceParticipantsEvent> VoiceParticipantsEvent::fromJson(const QJsonObject &json,
                                                                       QString *error)
{
    JsonFields fields(json);
    VoiceParticipantsEvent update;
    update.chatId = fields.string({"chatId"});
    update.participants =
        fields.records<VoiceParticipant>({"participants"}, JsonFields::ListRule::SkipOthers);
    return fields.result(std::move(update), error);
}
