#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// A text written while the chat connection was down, waiting in the offline queue.
struct PendingQueuedMessage
{
    // The client-made id that also travels in "message:send".
    QString localId;
    QString chatId;
    QString body;
    std::optional<QString> replyToId;
    // The moment it was queued, local time.
    QDateTime createdAt;

    bool operator==(const PendingQueuedMessage &) const = default;
};
