#pragma once

#include <QString>

#include <optional>

struct ChatMessage;

// One line of German text for a message: the chat list's row, reply quotes and the reply bar.
// Knows every message type, card and drink-chip bodies and voice payloads; never fails.
namespace ChatMessagePreview {

QString humanizeMessage(const ChatMessage &message);
// The preview of a body alone; body and sender name may be absent.
QString humanizeBody(const std::optional<QString> &body, const std::optional<QString> &senderName);

} // namespace ChatMessagePreview
