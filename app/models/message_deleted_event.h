#pragma once

#include "models/message_kinds.h"

#include <QJsonObject>
#include <QString>

#include <optional>

// A message was deleted.
struct MessageDeletedEvent
{
    QString messageId;
    // One of `DeletedState`; "user_deleted" when the server sent none.
    QString deletedState = DeletedState::userDeleted;

    // Fails without a message id, or when a value is not a text.
    static std::optional<MessageDeletedEvent> fromJson(const QJsonObject &json, QString *error = nullptr);

    bool operator==(const MessageDeletedEvent &) const = default;
};
