#pragma once

#include "models/reaction_counts.h"

#include <QJsonObject>
#include <QString>

#include <optional>

// A member changed their reaction to a message; the message's reactions as they are now.
struct ReactionEvent
{
    // None when the server named no message.
    std::optional<QString> messageId;
    // The message's complete new reactions.
    ReactionCounts reactions;
    std::optional<QString> changedByUserId;
    // The changing member's emoji now; none when the server sent none.
    std::optional<QString> changedToEmoji;

    // The reactions are read as a message's are; fails when a value has another kind.
    static std::optional<ReactionEvent> fromJson(const QJsonObject &json, QString *error = nullptr);

    bool operator==(const ReactionEvent &) const = default;
};
