#pragma once

#include "api/api_result.h"
#include "models/chat_room.h"
#include "models/leave_group_result.h"

#include <QCoroTask>
#include <QList>
#include <QObject>

class ChatService;
class CoalescedRun;
class MessageCacheService;

// The user's chat list as this device keeps it: the cached rooms the list starts with, the
// server's room list stored as the cached room set, the background sync of every cached chat,
// and the local copy of a chat the user leaves. The chat list and the pages that leave a chat
// reach the message cache only through it.
class ChatListStore : public QObject
{
    Q_OBJECT

public:
    struct Dependencies
    {
        ChatService &chat;
        MessageCacheService &cache;
    };

    explicit ChatListStore(Dependencies deps, QObject *parent = nullptr);

    // The one wired to the real platform; defined in app/app/app_wiring.cpp.
    static ChatListStore &instance();

    // Opens the cache if it is not open yet, then its rooms, newest cached message first.
    QCoro::Task<ApiResult<QList<ChatRoom>>> cachedRooms();
    // The server's list becomes the cached room set, without waiting: rooms missing from it lose
    // their cached messages and cursor, so an empty list empties the cache.
    void storeRooms(QList<ChatRoom> rooms);
    // Starts a background sync of the cached chats; while one runs, one more is queued.
    void sync();
    // Leaves the chat on the server; when that succeeded, its cached room, messages and cursor go.
    QCoro::Task<LeaveGroupResult> leave(QString chatId);

private:
    Dependencies m_deps;
    CoalescedRun *m_syncs;
};
