#pragma once

#include "models/message_kinds.h"
#include "models/reaction_counts.h"
#include "utils/utc_time.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// One chat message, as the server sends it or as this device made it while sending.
struct ChatMessage
{
    QString id;
    QString chatId;
    QString senderId;
    QString senderName;
    std::optional<QString> senderAvatarUrl;
    QString body;
    QString type = MessageType::text;
    UtcTime createdAt;
    // False when the server gave no readable time and `createdAt` is the moment of reading (or the
    // message was made here): such a time never moves a sync cursor.
    bool createdAtFromServer = false;
    std::optional<QString> replyToId;
    QString replyBody;
    QString replySenderName;
    ReactionCounts reactions;
    // The emoji the signed-in user chose.
    std::optional<QString> myReaction;
    std::optional<QString> deletedState;
    std::optional<UtcTime> editedAt;
    // The client-made id of a send that the server echoes back.
    std::optional<QString> localId;
    std::optional<QString> mediaUrl;
    QString fileName;
    std::optional<qint64> fileSize;
    std::optional<qint64> mediaWidth;
    std::optional<qint64> mediaHeight;
    std::optional<QString> mediaPreviewBase64;
    // The local file of a media message this device sends or has cached; never read from JSON.
    std::optional<QString> localPath;

    // None when a field has the wrong kind; `error` then says which.
    static std::optional<ChatMessage> fromJson(const QJsonObject &json, QString *error = nullptr);

    // A list of {"emoji", "count"} objects or an object from emoji to count; anything else is no
    // reaction. None when a count is not a number.
    static std::optional<ReactionCounts> parseReactions(const QJsonValue &value);

    bool isMedia() const;

    // The copies drop `localId` and keep every other field they do not replace.
    ChatMessage withEdit(const QString &newBody, const std::optional<UtcTime> &newEditedAt) const;
    ChatMessage withReactions(const ReactionCounts &newReactions,
                              const std::optional<QString> &newMyReaction) const;
    // The body survives only for "user_gone"; reactions go in every case.
    ChatMessage withDeletedState(const QString &state) const;

    bool operator==(const ChatMessage &) const = default;
};
