/*
 * Walks the cached chats one by one and, for each, pulls messages newer than its sync cursor,
 * stores them, then moves the cursor to the newest server time among them.
 */
#include "services/chat/chat_list_sync.h"

#include "models/newest_server_time.h"
#include "services/chat/chat_service.h"
#include "services/store/message_cache_service.h"

#include <QDebug>

QCoro::Task<> syncCachedChats(QPointer<ChatService> chat, MessageCacheService *cache)
{
    if (!chat)
        co_return;
    // What the run stores belongs to the session it began in; sign-out ends it.
    const quint64 epoch = chat->sessionEpoch();
    // Checked after every await, because while suspended the chat service may be destroyed or the
    // session may change.
    const auto ended = [&] { return !chat || chat->sessionEpoch() != epoch; };

    const ApiResult<QList<ChatRoom>> rooms = co_await cache->getRooms();
    if (ended() || !rooms.ok())
        co_return;
    int synced = 0;
    for (const ChatRoom &room : rooms.value()) {
        // Connection is checked only before each chat, not between its steps.
        if (ended() || !chat->isConnected())
            break;
        const ApiResult<std::optional<QString>> cursor = co_await cache->getSyncCursor(room.id);
        if (ended())
            break;
        // A failed read and a missing cursor both skip the chat.
        if (!cursor.ok() || !cursor.value())
            continue;
        const QList<ChatMessage> messages = co_await chat->fetchMessagesSince(room.id, *cursor.value());
        if (ended())
            break;
        if (messages.isEmpty())
            continue;
        const bool stored = co_await cache->upsertMessages(messages);
        if (ended())
            break;
        const std::optional<UtcTime> newest = newestServerTime(messages);
        // The cursor stays put if storing failed or no message carried a server time, so the next
        // run asks for the same range again.
        if (!stored || !newest)
            continue;
        co_await cache->setSyncCursor(room.id, newest->toIsoString());
        // Counts only chats whose cursor moved.
        ++synced;
    }
    qDebug() << "[ChatListSync] background sync stored messages of" << synced << "chats";
}
