/*
 * Merges the server's room details into a chat heading that starts from the route's inputs. Title
 * and avatar from the server only fill blanks. A route's "direct" type gives way to any other type
 * the server reports. Role, superadmin flag and event id always come from the server, and a direct
 * chat still without an avatar can borrow its first other member's.
 */
#include "screens/chat/chat_heading.h"

namespace {

bool isBlank(const std::optional<QString> &text)
{
    // Null, empty and whitespace-only text all count as blank, so an avatar of "  " gets replaced.
    return !text || text->trimmed().isEmpty();
}

} // namespace

void ChatHeading::apply(const ChatRoom &detail)
{
    if (!title || title->isEmpty())
        title = detail.name;
    if (isBlank(avatarUrl) && !isBlank(detail.avatarUrl))
        avatarUrl = detail.avatarUrl;
    if (type == QLatin1StringView("direct") && detail.type != QLatin1StringView("direct"))
        type = detail.type;
    myRole = detail.myRole;
    isSuperadmin = detail.isSuperadmin;
    eventId = detail.eventId;
}

bool ChatHeading::takePartnerAvatar(const QString &routeType, const QList<ChatMember> &members,
                                    const QString &ownId)
{
    if (routeType != QLatin1StringView("direct") || !isBlank(avatarUrl))
        return false;
    for (const ChatMember &member : members) {
        if (member.id != ownId && !isBlank(member.avatarUrl)) {
            avatarUrl = member.avatarUrl;
            return true;
        }
    }
    return false;
}
