#include "services/chat/live_message_writer.h"

#include "services/chat/chat_service.h"
#include "services/store/message_cache_service.h"

LiveMessageWriter::LiveMessageWriter(ChatService &chat, MessageCacheService &cache, QObject *parent)
    : QObject(parent)
{
    connect(&chat, &ChatService::onMessage, this,
            [&cache](const ChatMessage &message) { cache.upsertMessages({message}); });
}
