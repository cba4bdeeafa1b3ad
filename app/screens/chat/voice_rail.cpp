/*
 * Builds the call rail's entries for QML. Participants are taken in their given order up to
 * `limit`, and each is matched against the chat members by id to borrow an avatar URL.
 */
#include "screens/chat/voice_rail.h"

#include <QVariantMap>

#include <algorithm>

QVariantList VoiceRail::entries(const QList<VoiceParticipant> &participants, const QList<ChatMember> &members,
                                int limit)
{
    QVariantList rail;
    // The min keeps first() within the list: 2 participants with a limit of 5 yield both, and 7
    // participants yield 5.
    for (const VoiceParticipant &participant :
         participants.first(std::min<qsizetype>(participants.size(), limit))) {
        // A linear search per participant, where the first member with an equal id wins.
        const auto member = std::find_if(members.cbegin(), members.cend(), [&](const ChatMember &candidate) {
            return candidate.id == participant.identity;
        });
        const QString avatarUrl =
            member == members.cend() ? QString() : member->avatarUrl.value_or(QString());
        rail.append(QVariantMap{
            {QStringLiteral("name"), participant.name.isEmpty() ? QStringLiteral("?") : participant.name},
            {QStringLiteral("avatarUrl"), avatarUrl}});
    }
    return rail;
}
