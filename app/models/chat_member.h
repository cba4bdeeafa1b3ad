#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// A member of one chat.
struct ChatMember
{
    QString id;
    QString displayName;
    std::optional<QString> avatarUrl;
    // "owner", "moderator" or "member".
    QString role = QStringLiteral("member");
    bool online = false;
    bool isFriend = false;
    // The member's travel plan in an event chat.
    std::optional<QString> transportMode;
    std::optional<qint64> carSeatsFree;
    std::optional<QString> trainStationName;
    std::optional<QString> pickupStationName;

    static std::optional<ChatMember> fromJson(const QJsonObject &json, QString *error = nullptr);

    ChatMember copyWith(bool newOnline) const;

    bool operator==(const ChatMember &) const = default;
};
