#pragma once

#include "models/chat_message.h"

#include <QList>
#include <QString>

#include <optional>

// What the selection bar offers for the selected message, and who may delete it.
namespace MessageSelectionActions {

// In the bar's order, after its close button and the message's text.
enum class Action {
    Reply,
    Copy,
    Edit,
    PrivateReply,
    Forward,
    Delete,
};

// The user's standing in the open chat.
struct Viewer
{
    std::optional<QString> myUserId;
    QString chatType;
    QString myRole = QStringLiteral("member");
    bool isSuperadmin = false;
};

// Own messages, a super-administrator's view, and group or event chats for owners and
// moderators. Advisory: the server decides.
bool canDelete(const ChatMessage &message, const Viewer &viewer);

QList<Action> barItems(const ChatMessage &message, const Viewer &viewer);

} // namespace MessageSelectionActions
