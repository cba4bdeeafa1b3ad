#pragma once

#include "utils/utc_time.h"

#include <QString>

#include <optional>

// One picture or video of a chat's media list, as the gallery pages through it.
struct MediaItem
{
    std::optional<QString> mediaUrl;
    std::optional<QString> localPath;
    // "image" or "video".
    QString type;
    QString senderName;
    std::optional<QString> senderAvatarUrl;
    UtcTime createdAt;

    bool operator==(const MediaItem &) const = default;
};
