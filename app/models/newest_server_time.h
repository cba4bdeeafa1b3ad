#pragma once

#include "models/chat_message.h"

#include <QList>

#include <optional>

// The newest time the server gave among `messages`, where a sync cursor may move; a made-up time
// would skip messages. None when no message carries one.
std::optional<UtcTime> newestServerTime(const QList<ChatMessage> &messages);
