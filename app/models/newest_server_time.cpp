/*
 * Scans the messages once and keeps the latest createdAt among those whose time came from the
 * server.
 */
#include "models/newest_server_time.h"

std::optional<UtcTime> newestServerTime(const QList<ChatMessage> &messages)
{
    std::optional<UtcTime> newest;
    for (const ChatMessage &message : messages) {
        if (message.createdAtFromServer && (!newest || message.createdAt > *newest))
            newest = message.createdAt;
    }
    return newest;
}
