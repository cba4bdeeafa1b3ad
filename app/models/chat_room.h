#pragma once

#include "models/chat_message.h"

#include <QJsonObject>
#include <QString>

#include <optional>

// One chat of the room list.
struct ChatRoom
{
    QString id;
    // "direct", "group" or "event"; other values stay as sent.
    QString type = QStringLiteral("direct");
    QString name;
    // The other member of a direct chat.
    std::optional<QString> partnerId;
    std::optional<QString> avatarUrl;
    std::optional<ChatMessage> lastMessage;
    qint64 unreadCount = 0;
    // The signed-in user's role: "owner", "moderator" or "member".
    QString myRole = QStringLiteral("member");
    bool isSuperadmin = false;
    std::optional<QString> eventId;
    bool isPublic = false;
    bool isGlobal = false;

    static std::optional<ChatRoom> fromJson(const QJsonObject &json, QString *error = nullptr);
    // A group or event chat: members are fetched, senders and mentions lead on.
    static bool isGroupLike(const QString &type);

    bool operator==(const ChatRoom &) const = default;
};
