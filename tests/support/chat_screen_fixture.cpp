/*
 * Builds a chat service, offline queue and message cache for a chat page, each store in its own
 * file under a temporary folder and all on the `DatabaseWorker` singleton. `dependencies` gives
 * pages timers that the fixture records and a clock that reads `now`. `open` builds the timeline
 * before the page, so that `beforeLoad` runs before the load starts. The inspection helpers first
 * wait for the worker to go idle, then read the cache file through a separate connection.
 */
#include "chat_screen_fixture.h"

#include "services/store/database/database_worker.h"
#include "services/store/database/sqlite_database.h"

#include <QCoroTask>
#include <QTest>

// Members are initialised in declaration order, so `folder` and `chat` exist before the queue and
// the cache use them.
ChatScreenFixture::ChatScreenFixture(ChatRestFixture &rest_)
    : rest(rest_), chat(rest.makeService()),
      queue(std::make_unique<OfflineQueueService>(*chat, nullptr, folder.filePath(QStringLiteral("queue.db")),
                                                  DatabaseWorker::instance())),
      cache(std::make_unique<MessageCacheService>(folder.filePath(QStringLiteral("cache.db")),
                                                  DatabaseWorker::instance()))
{}

ChatScreenFixture::~ChatScreenFixture()
{
    // The queue and the cache go before the chat service the queue was given. The worker then
    // finishes whatever writes they left behind.
    queue.reset();
    cache.reset();
    chat.reset();
    DatabaseWorker::instance().waitForIdle();
}

bool ChatScreenFixture::init()
{
    // The cache is only opened when the queue opened, because `&&` short-circuits.
    return QCoro::waitFor(queue->init()) && QCoro::waitFor(cache->init());
}

ChatScreenFixture::Dependencies ChatScreenFixture::dependencies()
{
    return {.page = {.chat = *chat,
                     .preferences = &rest.preferences,
                     .makeTimer =
                         [this] {
                             auto timer = std::make_unique<ManualTimer>();
                             // Only a guarded pointer is kept, so a page may destroy its timer.
                             // The entry then reads null instead of dangling.
                             timers.append(timer.get());
                             return timer;
                         },
                     .clock = [this] { return now; }},
            .timeline = {.conversation = {.chat = *chat,
                                          .cache = *cache,
                                          .queue = queue.get(),
                                          .preferences = &rest.preferences,
                                          .clock = [this] { return now; }}}};
}

std::unique_ptr<ChatScreenState>
ChatScreenFixture::open(const ChatScreenState::Inputs &inputs, Dependencies deps,
                        const std::function<void(ChatTimeline &)> &beforeLoad)
{
    // The timeline exists before the page, so `beforeLoad` can attach to it before constructing
    // the page starts the load.
    auto *timeline = new ChatTimeline(
        {.chatId = inputs.chatId, .chatType = inputs.chatType, .avatarUrl = inputs.avatarUrl},
        std::move(deps.timeline));
    if (beforeLoad)
        beforeLoad(*timeline);
    return std::make_unique<ChatScreenState>(inputs, std::move(deps.page), timeline);
}

bool ChatScreenFixture::connect()
{
    if (!rest.signIn(*chat, ChatRestFixture::aliceToken, ChatRestFixture::aliceId))
        return false;
    // Events keep being processed while waiting up to 5000 ms for the socket.
    return QTest::qWaitFor([this] { return chat->isConnected(); }, 5000);
}

bool ChatScreenFixture::logMessageWrites()
{
    // Writes already handed to the worker finish first, so only later writes are logged.
    DatabaseWorker::instance().waitForIdle();
    SqliteDatabase raw;
    // A replaced row is deleted and inserted again, so each write inserts once.
    return raw.open(folder.filePath(QStringLiteral("cache.db"))) &&
           raw.exec(QStringLiteral("CREATE TABLE message_writes (id TEXT)")) &&
           raw.exec(QStringLiteral("CREATE TRIGGER log_message_writes AFTER INSERT ON cached_messages "
                                   "BEGIN INSERT INTO message_writes VALUES (NEW.id); END"));
}

int ChatScreenFixture::messageWrites(const QString &id)
{
    DatabaseWorker::instance().waitForIdle();
    SqliteDatabase raw;
    if (!raw.open(folder.filePath(QStringLiteral("cache.db"))))
        return -1;
    SqliteStatement count = raw.prepare(QStringLiteral("SELECT count(*) FROM message_writes WHERE id = ?1"));
    count.bindText(1, id);
    // -1 marks a file that did not open or a query that gave no row, which keeps it apart from a
    // real count of 0.
    return count.next() ? count.text(0).toInt() : -1;
}

QHash<QString, QStringList> ChatScreenFixture::cachedRows(const QString &chatId)
{
    DatabaseWorker::instance().waitForIdle();
    QHash<QString, QStringList> rows;
    SqliteDatabase raw;
    if (!raw.open(folder.filePath(QStringLiteral("cache.db"))))
        return rows;
    SqliteStatement select = raw.prepare(
        QStringLiteral("SELECT id, body, deleted_state, edited_at FROM cached_messages WHERE chat_id = ?1"));
    select.bindText(1, chatId);
    while (select.next()) {
        // SQL NULL becomes "<null>", so it differs from an empty string in comparisons.
        rows.insert(select.text(0),
                    {select.text(1), select.isNull(2) ? QStringLiteral("<null>") : select.text(2),
                     select.isNull(3) ? QStringLiteral("<null>") : select.text(3)});
    }
    return rows;
}
