#pragma once

#include "models/chat_message.h"
#include "widgets/bubble/message_markdown.h"

// The rendered text of a message, made once: a bubble that scrolls back into view or is rebuilt by
// a change elsewhere in the list takes it from here. Keyed by the message's id and edit time (an
// edit renders anew), the side it is shown on and the text itself (body or caption).
RenderedBody cachedMessageBody(const ChatMessage &message, const QString &text, bool isMe);
