#include "services/chat/live_message_writer.h"

#include "services/chat/chat_service.h"
#include "services/store/message_cache_service.h"

LiveMessageWriter::LiveMessageWriter(ChatService &chat, MessageCacheService &cache, QObject *parent)
    : QObject(parent)
{
    // The claim is taken before a store listens and given back after it stopped, so the order in
    // which both hear a message does not matter.
    connect(&chat, &ChatService::onMessage, this, [&chat, &cache](const ChatMessage &message) {
        if (!chat.openConversations().claimed(message.chatId))
            cache.upsertMessages({message});
    });
}
