/*
 * Builds friend-page rows from server overview entries and derives their name, online state and
 * status texts from lastSeen and a clock in seconds supplied by the caller.
 */
#include "screens/friends/friend_entry.h"

FriendEntry FriendEntry::friendFrom(const FriendOverviewEntry &entry)
{
    return {.id = entry.id,
            .displayName = entry.displayName,
            .avatarUrl = entry.avatarUrl,
            .lastSeen = entry.lastSeen};
}

FriendEntry FriendEntry::requestFrom(const FriendOverviewEntry &entry)
{
    return {.id = entry.id,
            .displayName = entry.displayName,
            .avatarUrl = entry.avatarUrl,
            .lastSeen = std::nullopt};
}

QString FriendEntry::shortId() const
{
    // Returns the whole id when it is shorter than eight characters.
    return id.left(8);
}

QString FriendEntry::label() const
{
    if (displayName && !displayName->isEmpty())
        return *displayName;
    return QStringLiteral("Trinker #") + shortId();
}

bool FriendEntry::isOnline(qint64 now) const
{
    // Example with onlineSeconds 900: lastSeen 1000 is online at now 1900 and offline at 1901.
    return lastSeen && now - *lastSeen <= onlineSeconds;
}

QString FriendEntry::statusLabel(qint64 now) const
{
    if (!lastSeen)
        return QStringLiteral("Offline");
    // A last activity in the future reads as just now.
    const qint64 minutes = (now - *lastSeen) / 60;
    if (minutes <= 15)
        return QStringLiteral("Gerade unterwegs");
    if (minutes >= 60)
        return QStringLiteral("Zuletzt vor %1 Std aktiv").arg(minutes / 60);
    return QStringLiteral("Zuletzt vor %1 Min aktiv").arg(minutes);
}
