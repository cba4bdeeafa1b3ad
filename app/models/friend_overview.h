#pragma once

#include "models/friend_overview_entry.h"

#include <QJsonObject>
#include <QList>

#include <optional>

// The signed-in user's friends and friend requests.
struct FriendOverview
{
    QList<FriendOverviewEntry> accepted;
    // Requests that others sent.
    QList<FriendOverviewEntry> pendingIn;
    // Requests that the user sent.
    QList<FriendOverviewEntry> pendingOut;

    static std::optional<FriendOverview> fromJson(const QJsonObject &json, QString *error = nullptr);

    bool operator==(const FriendOverview &) const = default;
};
