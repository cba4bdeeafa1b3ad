#pragma once

#include "models/chat_message.h"

#include <QList>
#include <QSet>
#include <QString>

// A chat made ready before its conversation opens.
struct ChatPrefetchSnapshot
{
    // Oldest first, the chat's queued texts included as own messages.
    QList<ChatMessage> messages;
    // The local ids of those queued texts.
    QSet<QString> pendingLocalIds;

    bool operator==(const ChatPrefetchSnapshot &) const = default;
};
