#pragma once

#include "models/chat_member.h"
#include "models/chat_room.h"

#include <QList>
#include <QString>

#include <optional>

// What the header of an open chat knows of it: first the route's inputs, then the server's
// details fill what they left blank, and a direct chat without avatar takes its partner's.
struct ChatHeading
{
    std::optional<QString> title;
    std::optional<QString> avatarUrl;
    QString type;
    QString myRole = QStringLiteral("member");
    bool isSuperadmin = false;
    std::optional<QString> eventId;

    void apply(const ChatRoom &detail);
    // True when the avatar changed: the first other member's with one, in a direct chat without.
    bool takePartnerAvatar(const QString &routeType, const QList<ChatMember> &members, const QString &ownId);
};
