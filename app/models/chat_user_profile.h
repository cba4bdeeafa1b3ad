#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// Another user's profile, with the ratings of their ticket trades as seller and as buyer.
struct ChatUserProfile
{
    QString id;
    QString displayName;
    std::optional<QString> avatarUrl;
    bool isFriend = false;
    bool online = false;
    qint64 sellerUp = 0;
    qint64 sellerDown = 0;
    qint64 buyerUp = 0;
    qint64 buyerDown = 0;

    static std::optional<ChatUserProfile> fromJson(const QJsonObject &json, QString *error = nullptr);

    bool operator==(const ChatUserProfile &) const = default;
};
