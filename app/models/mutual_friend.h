#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// A friend that the signed-in user shares with another user.
struct MutualFriend
{
    QString id;
    QString displayName;
    std::optional<QString> avatarUrl;

    static std::optional<MutualFriend> fromJson(const QJsonObject &json, QString *error = nullptr);

    bool operator==(const MutualFriend &) const = default;
};
