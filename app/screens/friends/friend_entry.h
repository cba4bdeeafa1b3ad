#pragma once

#include "models/friend_overview_entry.h"

#include <QString>

#include <optional>

// One row of the friends page and the texts derived from it. Times are whole seconds since the
// Unix epoch; `now` is passed in so the page can use its own clock.
struct FriendEntry
{
    // Friends stay online this long after their last activity.
    static constexpr qint64 onlineSeconds = 900;

    QString id;
    std::optional<QString> displayName;
    std::optional<QString> avatarUrl;
    // Only accepted friends carry it.
    std::optional<qint64> lastSeen;

    // A friend row keeps its last activity; a request row drops it.
    static FriendEntry friendFrom(const FriendOverviewEntry &entry);
    static FriendEntry requestFrom(const FriendOverviewEntry &entry);

    // The first eight characters of the id.
    QString shortId() const;
    // The display name, or "Trinker #" and the short id.
    QString label() const;
    bool isOnline(qint64 now) const;
    // "Offline", "Gerade unterwegs", "Zuletzt vor 16 Min aktiv", "Zuletzt vor 2 Std aktiv".
    QString statusLabel(qint64 now) const;

    bool operator==(const FriendEntry &) const = default;
};
