/*
 * Serves the message cache by running each call as a job on the `DatabaseWorker` against one
 * shared `SqliteDatabase`. Reads prepare a SELECT and turn rows into models through
 * `MessageCacheRows`. Simple writes are lists of `Write` that `submit` runs alone or in one
 * transaction; `upsertMessages` and `upsertRooms` build their own transaction jobs. Each job
 * starts by checking that the database is open, so before `init`, or when the cache is
 * unavailable, reads return empty results and writes report success.
 */
#include "services/store/message_cache_service.h"

#include "services/store/database/database_worker.h"
#include "services/store/database/sqlite_database.h"
#include "services/store/message_cache_rows.h"
#include "services/store/message_cache_schema.h"

#include <QDebug>
#include <QSet>

#include <algorithm>

namespace {

using Database = std::shared_ptr<SqliteDatabase>;

// One statement with its bound values.
struct Write
{
    QString sql;
    // Bound in list order: the first value goes to ?1, the second to ?2.
    QVariantList values;
};

bool fail(const QString &what, const QString &error)
{
    qDebug().noquote() << "[MessageCache]" << what << "failed:" << error;
    return false;
}

bool runWrite(SqliteDatabase &db, const Write &write)
{
    SqliteStatement statement = db.prepare(write.sql);
    for (int i = 0; i < write.values.size(); ++i)
        statement.bind(i + 1, write.values.at(i));
    // `fail` logs and returns false, so the result is true only when the statement ran.
    return statement.exec() || fail(write.sql, statement.errorText());
}

bool runWrites(SqliteDatabase &db, const QList<Write> &writes)
{
    // `all_of` stops at the first failing write and leaves the rest unrun.
    return std::all_of(writes.cbegin(), writes.cend(),
                       [&](const Write &write) { return runWrite(db, write); });
}

// Several statements go in one transaction: they succeed or fail together.
QCoro::Task<bool> submit(DatabaseWorker &worker, Database db, QList<Write> writes)
{
    // The shared pointer is captured by value, so the database lives at least until the job has
    // run.
    auto job = [db = std::move(db), writes = std::move(writes)] {
        if (!db->isOpen())
            return true;
        // A single statement runs without a transaction; two or more share one, so they succeed or
        // fail together.
        if (writes.size() == 1)
            return runWrite(*db, writes.first());
        return db->transaction([&] { return runWrites(*db, writes); });
    };
    return worker.run(std::move(job));
}

// An already finished task for calls with nothing to write; no job reaches the worker.
QCoro::Task<bool> nothingToDo()
{
    co_return true;
}

// `tail` follows the table name and carries the WHERE, ORDER BY and LIMIT parts.
QString selectMessagesSql(const QString &tail)
{
    return QStringLiteral("SELECT %1 FROM cached_messages %2").arg(MessageCacheRows::messageColumns(), tail);
}

// A chat's room row, messages and cursor.
QList<Write> chatRemoval(const QString &chatId)
{
    return {{QStringLiteral("DELETE FROM cached_rooms WHERE id = ?1"), {chatId}},
            {QStringLiteral("DELETE FROM cached_messages WHERE chat_id = ?1"), {chatId}},
            {QStringLiteral("DELETE FROM chat_cursor WHERE chat_id = ?1"), {chatId}}};
}

bool insertMessage(SqliteStatement &insert, const ChatMessage &message)
{
    MessageCacheRows::bindMessage(insert, message);
    return insert.exec() || fail(QStringLiteral("storing message %1").arg(message.id), insert.errorText());
}

// Rooms of the new list replace their rows; rooms missing from it go with their messages and cursor.
bool storeRooms(SqliteDatabase &db, const QList<ChatRoom> &rooms)
{
    QSet<QString> ids;
    for (const ChatRoom &room : rooms)
        ids.insert(room.id);

    // Stale ids are all collected first, so the deletes run only after this SELECT has stepped
    // through every row.
    SqliteStatement cached = db.prepare(QStringLiteral("SELECT id FROM cached_rooms"));
    QStringList stale;
    while (cached.next()) {
        if (!ids.contains(cached.text(0)))
            stale.append(cached.text(0));
    }
    // A read that stopped early would leave the stale list short, so it fails here before anything
    // is deleted.
    if (!cached.isValid() || cached.failed())
        return fail(QStringLiteral("reading the cached rooms"), cached.errorText());
    for (const QString &id : std::as_const(stale)) {
        if (!runWrites(db, chatRemoval(id)))
            return false;
    }

    SqliteStatement insertRoom = db.prepare(
        QStringLiteral("INSERT OR REPLACE INTO cached_rooms (%1) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, "
                       "?8, ?9)")
            .arg(MessageCacheRows::roomColumns()));
    // A message already cached keeps its row: it may carry edits, reactions or a deletion.
    SqliteStatement insertLast =
        db.prepare(QStringLiteral("INSERT OR IGNORE INTO cached_messages (%1) VALUES (%2)")
                       .arg(MessageCacheRows::messageColumns(), MessageCacheRows::messagePlaceholders()));
    for (const ChatRoom &room : rooms) {
        MessageCacheRows::bindRoom(insertRoom, room);
        if (!insertRoom.exec())
            return fail(QStringLiteral("storing room %1").arg(room.id), insertRoom.errorText());
        // A last message with a blank id is not stored. For example, an id of " " trims to empty
        // and is skipped.
        if (room.lastMessage && !room.lastMessage->id.trimmed().isEmpty() &&
            !insertMessage(insertLast, *room.lastMessage))
            return false;
    }
    return true;
}

QList<Write> purgeEverything()
{
    return {{QStringLiteral("DELETE FROM cached_rooms"), {}},
            {QStringLiteral("DELETE FROM cached_messages"), {}},
            {QStringLiteral("DELETE FROM chat_cursor"), {}}};
}

} // namespace

// `m_unavailable` is shared with the `init` job, so a flag set on the worker is seen by every
// later `init`.
MessageCacheService::MessageCacheService(QString databasePath, DatabaseWorker &worker)
    : m_databasePath(std::move(databasePath)), m_worker(worker),
      m_database(std::make_shared<SqliteDatabase>()), m_unavailable(std::make_shared<bool>(false))
{}

MessageCacheService::~MessageCacheService() = default;

QCoro::Task<bool> MessageCacheService::init()
{
    auto job = [db = m_database, path = m_databasePath, unavailable = m_unavailable] {
        // Once the file is open or marked unavailable, `init` reports success and never tries the
        // file again for this instance.
        if (db->isOpen() || *unavailable)
            return true;
        // Opened and Unavailable both count as success; only Failed makes `init` return false.
        switch (MessageCacheSchema::open(*db, path)) {
        case MessageCacheSchema::Outcome::Opened:
            return true;
        case MessageCacheSchema::Outcome::Unavailable:
            *unavailable = true;
            return true;
        case MessageCacheSchema::Outcome::Failed:
            break;
        }
        return false;
    };
    return m_worker.run(std::move(job));
}

QCoro::Task<ApiResult<QList<ChatMessage>>> MessageCacheService::getMessages(QString chatId)
{
    using Result = ApiResult<QList<ChatMessage>>;
    auto job = [db = m_database, chatId] {
        if (!db->isOpen())
            return Result::success({});
        // Rows with an empty id are excluded, and `pageSize` goes into the SQL as number text.
        SqliteStatement select = db->prepare(selectMessagesSql(
            QStringLiteral("WHERE chat_id = ?1 AND id <> '' ORDER BY created_at DESC LIMIT %1")
                .arg(pageSize)));
        select.bindText(1, chatId);
        QList<ChatMessage> messages;
        while (select.next())
            messages.append(MessageCacheRows::messageFromRow(select));
        if (!select.isValid() || select.failed())
            return Result::failure(select.errorText());
        // Rows are read newest first so the LIMIT keeps the newest, then reversed. Example: of 60
        // messages, the 50 newest are kept, and the oldest of those comes first.
        std::reverse(messages.begin(), messages.end());
        return Result::success(std::move(messages));
    };
    return m_worker.run(std::move(job));
}

QCoro::Task<bool> MessageCacheService::upsertMessages(QList<ChatMessage> messages)
{
    // A message whose local id equals its id is a queued text, not a server message. If every
    // message is removed, no job runs.
    messages.removeIf([](const ChatMessage &message) { return message.localId == message.id; });
    if (messages.isEmpty())
        return nothingToDo();
    auto job = [db = m_database, messages] {
        if (!db->isOpen())
            return true;
        return db->transaction([&] {
            // INSERT OR REPLACE overwrites the whole row, unlike the INSERT OR IGNORE that
            // `storeRooms` uses for last messages.
            SqliteStatement insert = db->prepare(
                QStringLiteral("INSERT OR REPLACE INTO cached_messages (%1) VALUES (%2)")
                    .arg(MessageCacheRows::messageColumns(), MessageCacheRows::messagePlaceholders()));
            return std::all_of(messages.cbegin(), messages.cend(),
                               [&](const ChatMessage &message) { return insertMessage(insert, message); });
        });
    };
    return m_worker.run(std::move(job));
}

QCoro::Task<ApiResult<QList<ChatRoom>>> MessageCacheService::getRooms()
{
    using Result = ApiResult<QList<ChatRoom>>;
    auto job = [db = m_database] {
        if (!db->isOpen())
            return Result::success({});
        SqliteStatement selectRooms =
            db->prepare(QStringLiteral("SELECT %1 FROM cached_rooms").arg(MessageCacheRows::roomColumns()));
        // Prepared once; it is reset and rebound for each room.
        SqliteStatement selectLast = db->prepare(
            selectMessagesSql(QStringLiteral("WHERE chat_id = ?1 ORDER BY created_at DESC LIMIT 1")));
        QList<ChatRoom> rooms;
        while (selectRooms.next()) {
            ChatRoom room = MessageCacheRows::roomFromRow(selectRooms);
            selectLast.reset();
            selectLast.bindText(1, room.id);
            // A room with no cached messages keeps an empty `lastMessage`.
            if (selectLast.next())
                room.lastMessage = MessageCacheRows::messageFromRow(selectLast);
            if (selectLast.failed())
                return Result::failure(selectLast.errorText());
            rooms.append(std::move(room));
        }
        if (!selectRooms.isValid() || selectRooms.failed() || !selectLast.isValid())
            return Result::failure(selectRooms.failed() ? selectRooms.errorText() : selectLast.errorText());
        // A room without messages counts as the epoch and so comes last.
        const auto newest = [](const ChatRoom &room) {
            return room.lastMessage ? room.lastMessage->createdAt : UtcTime();
        };
        // Newest first; `stable_sort` keeps the table's read order for rooms with equal times.
        std::stable_sort(rooms.begin(), rooms.end(),
                         [&](const ChatRoom &a, const ChatRoom &b) { return newest(a) > newest(b); });
        return Result::success(std::move(rooms));
    };
    return m_worker.run(std::move(job));
}

QCoro::Task<bool> MessageCacheService::upsertRooms(QList<ChatRoom> rooms)
{
    // An empty list makes every cached room stale, so the whole cache is cleared with the same
    // writes as `purgeAll`.
    if (rooms.isEmpty())
        return submit(m_worker, m_database, purgeEverything());
    auto job = [db = m_database, rooms] {
        return !db->isOpen() || db->transaction([&] { return storeRooms(*db, rooms); });
    };
    return m_worker.run(std::move(job));
}

QCoro::Task<bool> MessageCacheService::clearUnreadCount(QString chatId)
{
    // An id with no room row changes nothing.
    return submit(m_worker, m_database,
                  {{QStringLiteral("UPDATE cached_rooms SET unread_count = 0 WHERE id = ?1"), {chatId}}});
}

QCoro::Task<ApiResult<std::optional<QString>>> MessageCacheService::getSyncCursor(QString chatId)
{
    using Result = ApiResult<std::optional<QString>>;
    auto job = [db = m_database, chatId] {
        if (!db->isOpen())
            return Result::success(std::nullopt);
        SqliteStatement select =
            db->prepare(QStringLiteral("SELECT last_synced_at FROM chat_cursor WHERE chat_id = ?1"));
        select.bindText(1, chatId);
        std::optional<QString> cursor;
        // A chat without a cursor row gives success with no value.
        if (select.next())
            cursor = select.text(0);
        if (!select.isValid() || select.failed())
            return Result::failure(select.errorText());
        return Result::success(std::move(cursor));
    };
    return m_worker.run(std::move(job));
}

QCoro::Task<bool> MessageCacheService::setSyncCursor(QString chatId, QString cursor)
{
    // chat_id is the primary key, so this keeps one cursor per chat.
    return submit(
        m_worker, m_database,
        {{QStringLiteral("INSERT OR REPLACE INTO chat_cursor (chat_id, last_synced_at) VALUES (?1, ?2)"),
          {chatId, cursor}}});
}

QCoro::Task<bool> MessageCacheService::updateEdited(QString messageId, QString body, QString editedAt)
{
    if (!editedAt.isEmpty()) {
        // Text that ends in 'Z' or contains '+' counts as zoned; any other text gets a 'Z'
        // appended before parsing.
        const QString zoned = editedAt.endsWith(QLatin1Char('Z')) || editedAt.contains(QLatin1Char('+'))
                                  ? editedAt
                                  : editedAt + QLatin1Char('Z');
        // Only a time that parses is rewritten in ISO form; any other text is stored as given.
        if (const std::optional<UtcTime> time = UtcTime::parse(zoned))
            editedAt = time->toIsoString();
    }
    return submit(m_worker, m_database,
                  {{QStringLiteral("UPDATE cached_messages SET body = ?2, edited_at = ?3 WHERE id = ?1"),
                    {messageId, body, editedAt.isEmpty() ? QVariant() : QVariant(editedAt)}}});
}

QCoro::Task<bool> MessageCacheService::updateDeleted(QString messageId, QString deletedState)
{
    // The row stays with its deleted state, and its body is cleared.
    return submit(m_worker, m_database,
                  {{QStringLiteral("UPDATE cached_messages SET deleted_state = ?2, body = '' WHERE id = ?1"),
                    {messageId, deletedState}}});
}

QCoro::Task<bool> MessageCacheService::purgeChat(QString chatId)
{
    // Removes the chat's room row, its messages and its cursor in one transaction.
    return submit(m_worker, m_database, chatRemoval(chatId));
}

QCoro::Task<bool> MessageCacheService::purgeAll()
{
    return submit(m_worker, m_database, purgeEverything());
}
