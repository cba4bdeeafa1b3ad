#pragma once

#include "utils/utc_time.h"

#include <QJsonObject>
#include <QString>

#include <optional>

// A message's new text.
struct MessageEditedEvent
{
    // Empty when the server named no message.
    QString messageId;
    QString body;
    // None when the server sent none or no readable time.
    std::optional<UtcTime> editedAt;

    // The body and the time are read as a message's are; fails when a value has another kind.
    static std::optional<MessageEditedEvent> fromJson(const QJsonObject &json, QString *error = nullptr);

    bool operator==(const MessageEditedEvent &) const = default;
};
