/*
 * Reads one voice call member from an event object.
 */
#include "models/voice_participant.h"

#include "utils/json_fields.h"
#include "utils/remote_image_url.h"

std::optional<VoiceParticipant> VoiceParticipant::fromJson(const QJsonObject &json, QString *error)
{
    JsonFields fields(json);
    VoiceParticipant participant;
    participant.identity = fields.string({"identity"});
    participant.name = fields.string({"name"});
    // The avatar is read in text form when present and then passed through the remote image
    // normalizer; identity and name use the plain string readers.
    participant.avatarUrl = normalizeRemoteImageUrl(fields.optionalTextForm({"avatarUrl"}));
    return fields.result(std::move(participant), error);
}
