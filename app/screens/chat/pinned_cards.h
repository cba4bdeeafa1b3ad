#pragma once

#include "models/chat_message.h"

#include <QList>
#include <QString>

// Which ride and ticket cards the conversation pins above its list: the newest message of each
// request while it still waits for an answer.
namespace PinnedCards {

// The body is an object and its status, trimmed and in lower case, still waits for an answer.
bool isActive(const ChatMessage &message);

// One key per request: a review by its prompt, else by request and reviewer; other cards by their
// request; without one, by the message's id.
QString key(const ChatMessage &message);

// `messages` newest first; the pinned cards newest first. Every card message's key counts, active
// or not, so a request's newest message decides whether it is pinned.
QList<ChatMessage> select(const QList<ChatMessage> &messages);

} // namespace PinnedCards
