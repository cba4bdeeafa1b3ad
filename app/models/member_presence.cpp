/*
 * Replaces only the first member with a matching id by its copyWith(online) copy; later members
 * with the same id keep their state.
 */
#include "models/member_presence.h"

#include <algorithm>

bool setMemberOnline(QList<ChatMember> &members, const QString &userId, bool online)
{
    const auto found = std::find_if(members.begin(), members.end(),
                                    [&userId](const ChatMember &member) { return member.id == userId; });
    if (found == members.end())
        return false;
    *found = found->copyWith(online);
    return true;
}
