#pragma once

#include "models/mutual_chat.h"
#include "models/mutual_friend.h"

#include <QJsonObject>
#include <QList>

#include <optional>

// What the signed-in user shares with another user.
struct MutualData
{
    QList<MutualChat> groups;
    QList<MutualChat> events;
    QList<MutualFriend> mutualFriends;

    // Fails when a list holds anything but objects.
    static std::optional<MutualData> fromJson(const QJsonObject &json, QString *error = nullptr);

    bool operator==(const MutualData &) const = default;
};
