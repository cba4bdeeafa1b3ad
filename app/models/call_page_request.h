#pragma once

#include "models/chat_member.h"

#include <QList>
#include <QString>

#include <optional>

// What the call page of one chat is opened with: every opener's request, the page's inputs and
// what the call session keeps of the chat while the call runs minimised.
struct CallPageRequest
{
    QString chatId;
    QString title;
    std::optional<QString> avatarUrl;
    // Only picks the avatar's fallback icon; none when not known.
    std::optional<QString> chatType;
    // Used to find participants' avatars; may be empty.
    QList<ChatMember> members;
};

// A chat's type as a call page request carries it: a blank type is not known.
inline std::optional<QString> knownChatType(const QString &type)
{
    return type.isEmpty() ? std::nullopt : std::optional<QString>(type);
}
