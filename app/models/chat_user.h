#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// A user found by the user search.
struct ChatUser
{
    QString id;
    QString displayName;
    std::optional<QString> avatarUrl;

    static std::optional<ChatUser> fromJson(const QJsonObject &json, QString *error = nullptr);

    bool operator==(const ChatUser &) const = default;
};
