#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// The member's attendance as an RSVP or its status reports it.
struct RsvpAnswer
{
    // Only the JSON literal true under "rsvped" attends.
    bool attending = false;
    // "chatId", any value but null or a missing one, as text.
    std::optional<QString> eventChatId;
    // "count", truncated; 0 when absent or null.
    int participantCount = 0;

    static RsvpAnswer fromJson(const QJsonObject &json);
};
