#pragma once

#include "api/api_result.h"
#include "models/chat_message.h"
#include "models/chat_room.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

class DatabaseWorker;
class SqliteDatabase;

// The local store of the room list, of the messages of every chat opened, prefetched or synced,
// and of one sync cursor per chat ("message_cache.db"). Chats show from it before the server
// answers.
//
// Every call runs on the database worker. Before `init` has opened the file, reads give an empty
// result and writes do nothing. A failed SQLite call makes the call fail (a read's error, a
// write's false); a multi-row write is one transaction and fails as a whole.
class MessageCacheService
{
public:
    static constexpr const char *fileName = "message_cache.db";
    // Messages per chat that `getMessages` gives.
    static constexpr int pageSize = 50;

    MessageCacheService(QString databasePath, DatabaseWorker &worker);
    ~MessageCacheService();
    MessageCacheService(const MessageCacheService &) = delete;
    MessageCacheService &operator=(const MessageCacheService &) = delete;

    // The one wired to the real platform; defined in app/app/app_wiring.cpp.
    static MessageCacheService &instance();

    // Opens the file unless it is open. A file that is busy elsewhere or on a full disk is kept,
    // and the cache then stays closed until the next start. False only when no usable file could
    // be made.
    QCoro::Task<bool> init();

    // The chat's newest 50 messages, oldest first.
    QCoro::Task<ApiResult<QList<ChatMessage>>> getMessages(QString chatId);
    // Inserts or replaces each message by id. A queued text merged as a message (its local id is
    // its id) is no server message and is skipped.
    QCoro::Task<bool> upsertMessages(QList<ChatMessage> messages);
    // Every cached room with its newest cached message, newest first.
    QCoro::Task<ApiResult<QList<ChatRoom>>> getRooms();
    // Makes the cached room set equal to `rooms`; dropped rooms lose their messages and cursor.
    // A room's last message is stored only when no row of its id exists.
    QCoro::Task<bool> upsertRooms(QList<ChatRoom> rooms);
    QCoro::Task<bool> clearUnreadCount(QString chatId);

    // The creation time of the newest message pulled from the server for the chat, as stored.
    QCoro::Task<ApiResult<std::optional<QString>>> getSyncCursor(QString chatId);
    // Stored verbatim, and sent back verbatim as "since".
    QCoro::Task<bool> setSyncCursor(QString chatId, QString cursor);

    // An edit time without zone counts as UTC; one that does not parse is stored as given, an empty
    // one as none.
    QCoro::Task<bool> updateEdited(QString messageId, QString body, QString editedAt);
    QCoro::Task<bool> updateDeleted(QString messageId, QString deletedState);

    QCoro::Task<bool> purgeChat(QString chatId);
    QCoro::Task<bool> purgeAll();

private:
    QString m_databasePath;
    DatabaseWorker &m_worker;
    // Lives on the worker; jobs keep it alive while they run.
    std::shared_ptr<SqliteDatabase> m_database;
    // Set on the worker when the file could not be used for now.
    std::shared_ptr<bool> m_unavailable;
};
