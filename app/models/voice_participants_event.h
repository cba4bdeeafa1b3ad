#pragma once

#include "models/voice_participant.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// Who is in a chat's voice call now.
struct VoiceParticipantsEvent
{
    // Empty when the server named no chat.
    QString chatId;
    // Empty when nobody is in the call.
    QList<VoiceParticipant> participants;

    // Entries of "participants" that are not objects are skipped, as is a value that is no list.
    static std::optional<VoiceParticipantsEvent> fromJson(const QJsonObject &json, QString *error = nullptr);

    bool operator==(const VoiceParticipantsEvent &) const = default;
};
