#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// One friend or friend request.
struct FriendOverviewEntry
{
    QString id;
    std::optional<QString> displayName;
    std::optional<QString> avatarUrl;
    // The friend's last activity, seconds since the Unix epoch.
    std::optional<qint64> lastSeen;
    std::optional<qint64> createdAt;

    static std::optional<FriendOverviewEntry> fromJson(const QJsonObject &json, QString *error = nullptr);

    bool operator==(const FriendOverviewEntry &) const = default;
};
