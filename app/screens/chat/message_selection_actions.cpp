/*
 * Decides which actions the selection bar lists for a message and whether Delete is among them. It
 * goes by the sender, the deleted state and the viewer's id, chat type, role and
 * super-administrator flag.
 */
#include "screens/chat/message_selection_actions.h"

#include "models/chat_room.h"

namespace MessageSelectionActions {
namespace {

// Without a known user id no message counts as own, so Edit never appears.
bool isOwn(const ChatMessage &message, const Viewer &viewer)
{
    return viewer.myUserId && message.senderId == *viewer.myUserId;
}

} // namespace

bool canDelete(const ChatMessage &message, const Viewer &viewer)
{
    if (isOwn(message, viewer) || viewer.isSuperadmin)
        return true;
    if (!ChatRoom::isGroupLike(viewer.chatType))
        return false;
    return viewer.myRole == QLatin1StringView("owner") || viewer.myRole == QLatin1StringView("moderator");
}

QList<Action> barItems(const ChatMessage &message, const Viewer &viewer)
{
    // Reply, Copy and Forward always appear. Example: an own, undeleted message in a group, seen
    // by a plain member, gives Reply, Copy, Edit, Forward, Delete.
    QList<Action> items{Action::Reply, Action::Copy};
    if (!message.deletedState && isOwn(message, viewer))
        items.append(Action::Edit);
    if (ChatRoom::isGroupLike(viewer.chatType) && !message.senderId.isEmpty() && !isOwn(message, viewer))
        items.append(Action::PrivateReply);
    items.append(Action::Forward);
    if (canDelete(message, viewer))
        items.append(Action::Delete);
    return items;
}

} // namespace MessageSelectionActions
