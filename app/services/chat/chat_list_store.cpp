/*
 * Gives the chat list one way into the message cache: cachedRooms and leave are coroutines,
 * storeRooms passes the list on without awaiting, and sync funnels every request into one
 * coalesced run of syncCachedChats.
 */
#include "services/chat/chat_list_store.h"

#include "services/chat/chat_list_sync.h"
#include "services/chat/chat_service.h"
#include "services/store/message_cache_service.h"
#include "utils/coalesced_run.h"

#include <QPointer>

ChatListStore::ChatListStore(Dependencies deps, QObject *parent) : QObject(parent), m_deps(deps)
{
    // The run holds the chat service through a QPointer, so a sync can notice that it was
    // destroyed. The cache is a plain pointer.
    QPointer<ChatService> chat(&m_deps.chat);
    MessageCacheService *cache = &m_deps.cache;
    m_syncs = new CoalescedRun([chat, cache] { return syncCachedChats(chat, cache); }, this);
}

QCoro::Task<ApiResult<QList<ChatRoom>>> ChatListStore::cachedRooms()
{
    // The cache outlives this run; the store itself need not.
    MessageCacheService &cache = m_deps.cache;
    // Opening is awaited before the read, so the first call also works on a cache that is not open
    // yet.
    co_await cache.init();
    co_return co_await cache.getRooms();
}

void ChatListStore::storeRooms(QList<ChatRoom> rooms)
{
    m_deps.cache.upsertRooms(std::move(rooms));
}

void ChatListStore::sync()
{
    m_syncs->trigger();
}

QCoro::Task<LeaveGroupResult> ChatListStore::leave(QString chatId)
{
    MessageCacheService &cache = m_deps.cache;
    // The cache is purged only after the server confirmed, and the result is returned as the
    // server gave it.
    const LeaveGroupResult result = co_await m_deps.chat.leaveGroupDetailed(chatId);
    if (result.ok)
        co_await cache.purgeChat(chatId);
    co_return result;
}
