#pragma once

#include "models/chat_member.h"
#include "models/voice_participant.h"

#include <QList>
#include <QVariantList>

namespace VoiceRail {

// The first `limit` call members as {name, avatarUrl}: "?" for a member without name, the avatar
// their chat member's, empty without one.
QVariantList entries(const QList<VoiceParticipant> &participants, const QList<ChatMember> &members,
                     int limit);

} // namespace VoiceRail
