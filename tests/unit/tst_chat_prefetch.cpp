/*
 * Tests ChatPrefetchService against the fixture's REST test server, using a real SQLite message
 * cache and offline queue kept in a fresh temporary directory for each test. A test signs in,
 * seeds messages or server behaviour through the server's control endpoints, and runs a prefetch
 * to completion. It then checks the requests the server recorded, the sync cursor and row count in
 * cache.db, and the snapshot handed out by take(). init() builds the services in dependency order,
 * and cleanup() tears them down in reverse, then waits for the shared database worker to go idle.
 */
#include "chat_rest_fixture.h"
#include "record_ids.h"
#include "services/chat/chat_prefetch_service.h"
#include "services/store/database/database_worker.h"
#include "services/store/database/sqlite_database.h"
#include "services/store/message_cache_service.h"
#include "services/store/offline_queue_service.h"

#include <QCoroFuture>
#include <QCoroTask>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include <memory>

namespace {

// 2031-01-01T00:00:00Z plus `seconds`, with `micros` after the second.
QString timeText(int seconds, int micros = 0)
{
    // The micros are added after the scaled seconds, so timeText(499, 123'456) lies 499.123456 s
    // past the base. Tests build expected cursors with this same helper, so both sides go through
    // one formatter.
    return UtcTime::fromMicrosecondsSinceEpoch(1'924'992'000'000'000 + qint64(seconds) * 1'000'000 + micros)
        .toIsoString();
}

// Turning the future into a QCoro::Task lets waitFor in waitForRun drive the event loop until the
// run's future finishes.
QCoro::Task<> finished(QFuture<void> run)
{
    co_await run;
}

// Blocks while an event loop runs, so replies from the test server can still reach the service
// while the test waits.
void waitForRun(const QFuture<void> &run)
{
    QCoro::waitFor(finished(run));
}

} // namespace

// The chat prefetch against the test double: what it asks the server, what it stores, which
// cursor it leaves and what the conversation is handed.
class TestChatPrefetch : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once for the whole binary, and calls init() and cleanup() around every
    // test function.
    void initTestCase();
    void init();
    void cleanup();

    void prefetchChatsTakesTheFirstSixNonEmptyIds();
    void concurrentCallsShareOneRun();
    void withTheSocketDownTheSnapshotComesFromCacheAndQueue_data();
    void withTheSocketDownTheSnapshotComesFromCacheAndQueue();
    void fetchedMessagesReplaceCachedOnes();
    void aMicrosecondCursorGoesBackVerbatim();
    void anOldestFirstServerIsReachedInFull();
    void aNewestFirstServerMovesTheCursorToTheNewestTime();
    void messagesWithoutServerTimeMoveNoCursor();
    void anEndedSessionGetsNoSnapshot();
    void aFailedCacheReadEndsTheRunWithoutSnapshot();

private:
    void connectChat();
    QJsonArray messageRequests(const QString &chatId);
    void addMessages(const QString &chatId, int first, int count);
    std::optional<QString> cursor(const QString &chatId);
    int cachedCount(const QString &chatId);
    // Blocks on one run of a single chat, so the checks that follow see its requests, rows and
    // cursor.
    void prefetch(const QString &chatId) { waitForRun(m_prefetch->prefetchChat(chatId)); }

    // Shared by every test; init() resets it, so request counts start from zero in each test.
    ChatRestFixture m_fx;
    // Holds queue.db and cache.db. Replacing it in init() deletes the previous test's directory.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ChatService> m_chat;
    std::unique_ptr<OfflineQueueService> m_queue;
    std::unique_ptr<MessageCacheService> m_cache;
    // Holds a reference to m_cache and pointers to m_queue and m_chat, so it must be destroyed
    // before any of them; cleanup() does this first.
    std::unique_ptr<ChatPrefetchService> m_prefetch;
};

void TestChatPrefetch::initTestCase()
{
    // The server is started once; on failure its error text becomes the failure message.
    QVERIFY2(m_fx.start(), qPrintable(m_fx.server.errorText()));
}

void TestChatPrefetch::init()
{
    m_fx.reset();
    // A new directory means each test begins with empty databases and no cursor.
    m_dir = std::make_unique<QTemporaryDir>();
    m_chat = m_fx.makeService();
    m_queue = std::make_unique<OfflineQueueService>(
        *m_chat, nullptr, m_dir->filePath(QStringLiteral("queue.db")), DatabaseWorker::instance());
    m_cache = std::make_unique<MessageCacheService>(m_dir->filePath(QStringLiteral("cache.db")),
                                                    DatabaseWorker::instance());
    // The prefetch service receives the cache by reference and the other services by pointer, so
    // it does not own them.
    m_prefetch = std::make_unique<ChatPrefetchService>(ChatPrefetchService::Dependencies{
        .cache = *m_cache, .queue = m_queue.get(), .chat = m_chat.get(), .preferences = &m_fx.preferences});
    // Both databases must be initialised before any test uses them; tests that open cache.db
    // directly expect its tables to exist.
    QVERIFY(QCoro::waitFor(m_queue->init()));
    QVERIFY(QCoro::waitFor(m_cache->init()));
}

void TestChatPrefetch::cleanup()
{
    // Resets in dependency order: first the prefetch service that refers to the others, then the
    // queue that was built on *m_chat, and only then the chat service. Waiting for idle lets
    // pending writes on the shared worker finish before the next init() deletes the directory.
    m_prefetch.reset();
    m_queue.reset();
    m_cache.reset();
    m_chat.reset();
    DatabaseWorker::instance().waitForIdle();
}

void TestChatPrefetch::connectChat()
{
    QVERIFY(m_fx.signIn(*m_chat, ChatRestFixture::aliceToken, ChatRestFixture::aliceId));
    // The socket connects asynchronously, so the check polls instead of testing once.
    QTRY_VERIFY(m_chat->isConnected());
}

QJsonArray TestChatPrefetch::messageRequests(const QString &chatId)
{
    // The server records requests per path, and the chat id is part of that path.
    return m_fx.server.requests(QStringLiteral("/api/chats/%1/messages").arg(chatId));
}

// Messages "<chatId>-<n>" a second apart from 2031-01-01 on, each with microseconds.
void TestChatPrefetch::addMessages(const QString &chatId, int first, int count)
{
    // addMessages("chat-kalle", 0, 620) yields ids chat-kalle-0 to chat-kalle-619, each one second
    // apart and each 123456 µs past its second.
    QJsonArray messages;
    for (int n = first; n < first + count; ++n)
        messages.append(QJsonObject{{QStringLiteral("id"), QStringLiteral("%1-%2").arg(chatId).arg(n)},
                                    {QStringLiteral("createdAt"), timeText(n, 123'456)}});
    const QJsonValue answer = m_fx.server.control(
        "POST", QStringLiteral("/__test/chat/messages"),
        QJsonObject{{QStringLiteral("chatId"), chatId}, {QStringLiteral("messages"), messages}});
    // The server reports how many it accepted, so a rejected message fails here rather than later.
    QCOMPARE(answer[QStringLiteral("added")].toInt(), count);
}

std::optional<QString> TestChatPrefetch::cursor(const QString &chatId)
{
    const ApiResult<std::optional<QString>> read = QCoro::waitFor(m_cache->getSyncCursor(chatId));
    // A failed read becomes a marker string, so it can't be mistaken for std::nullopt, which means
    // no cursor.
    return read.ok() ? read.value() : std::optional<QString>(QStringLiteral("<unreadable>"));
}

int TestChatPrefetch::cachedCount(const QString &chatId)
{
    // Queued writes must land before a second connection counts rows, or the count could miss
    // them. The helper returns -1 if opening or stepping fails.
    DatabaseWorker::instance().waitForIdle();
    SqliteDatabase raw;
    if (!raw.open(m_dir->filePath(QStringLiteral("cache.db"))))
        return -1;
    SqliteStatement count =
        raw.prepare(QStringLiteral("SELECT COUNT(*) FROM cached_messages WHERE chat_id = ?1"));
    count.bindText(1, chatId);
    return count.next() ? int(count.integer(0)) : -1;
}

void TestChatPrefetch::prefetchChatsTakesTheFirstSixNonEmptyIds()
{
    connectChat();
    const QStringList ids{QStringLiteral(""),           QStringLiteral("chat-global"),
                          QStringLiteral("chat-kalle"), QStringLiteral(""),
                          QStringLiteral("chat-oi"),    QStringLiteral("chat-event-101"),
                          QStringLiteral("gone-1"),     QStringLiteral("gone-2"),
                          QStringLiteral("gone-3"),     QStringLiteral("chat-oi-dortmund")};
    // Two of the ids are empty. The first six non-empty ones are requested, and gone-3 and
    // chat-oi-dortmund are skipped.
    QCoro::waitFor(m_prefetch->prefetchChats(ids));

    QStringList asked;
    const QJsonArray requests = m_fx.apiRequests();
    for (const QJsonValue &request : requests) {
        const QString path = request[QStringLiteral("path")].toString();
        if (path.endsWith(QStringLiteral("/messages"))) {
            // Splitting "/api/chats/gone-1/messages" on '/' gives "", "api", "chats", "gone-1", so
            // section 3 is the chat id.
            asked.append(path.section(QLatin1Char('/'), 3, 3));
            // With no cursor yet, a first fetch asks only for limit 50 and sends no since.
            QCOMPARE(request[QStringLiteral("query")].toObject(),
                     (QJsonObject{{QStringLiteral("limit"), QStringLiteral("50")}}));
        }
    }
    // The chat that failed (unknown to the server) counts as one of the six.
    QCOMPARE(asked,
             (QStringList{"chat-global", "chat-kalle", "chat-oi", "chat-event-101", "gone-1", "gone-2"}));

    // take() hands a snapshot out only once, so a second take for the same chat returns nothing.
    const std::optional<ChatPrefetchSnapshot> global = m_prefetch->take(QStringLiteral("chat-global"));
    QVERIFY(global);
    QCOMPARE(idsOf(global->messages), (QStringList{"m-g1", "m-g2", "m-g3", "m-g4"}));
    QVERIFY(global->pendingLocalIds.isEmpty());
    QVERIFY(!m_prefetch->take(QStringLiteral("chat-global")));
    // gone-1's fetch failed, yet it still has a snapshot. Chats that were never fetched have none.
    QVERIFY(m_prefetch->take(QStringLiteral("gone-1")));
    QVERIFY(!m_prefetch->take(QStringLiteral("gone-3")));
    QVERIFY(!m_prefetch->take(QStringLiteral("chat-oi-dortmund")));
    QCOMPARE(cachedCount(QStringLiteral("chat-global")), 4);
    // An empty list means the server found no request that broke its API contract.
    QCOMPARE(m_fx.server.contractFailures(), QJsonArray());
}

void TestChatPrefetch::concurrentCallsShareOneRun()
{
    connectChat();
    const QFuture<void> first = m_prefetch->prefetchChat(QStringLiteral("chat-global"));
    // Both calls for chat-global are made before either run finishes, so they share one run and
    // one request. That is why waiting on the second call leaves the first one finished too.
    const QFuture<void> second = m_prefetch->prefetchChat(QStringLiteral("chat-global"));
    // A different chat gets a run of its own.
    const QFuture<void> other = m_prefetch->prefetchChat(QStringLiteral("chat-kalle"));
    waitForRun(second);
    QVERIFY(first.isFinished());
    waitForRun(other);
    QCOMPARE(messageRequests(QStringLiteral("chat-global")).size(), 1);
    QCOMPARE(messageRequests(QStringLiteral("chat-kalle")).size(), 1);

    // Once the run is over, the next call starts a new one, now from the cursor.
    prefetch(QStringLiteral("chat-global"));
    const QJsonArray requests = messageRequests(QStringLiteral("chat-global"));
    QCOMPARE(requests.size(), 2);
    // The first run left a cursor, so the second request carries since.
    QVERIFY(requests.at(1)[QStringLiteral("query")].toObject().contains(QStringLiteral("since")));
}

void TestChatPrefetch::withTheSocketDownTheSnapshotComesFromCacheAndQueue_data()
{
    // One row stores a name padded with spaces and expects it trimmed. The other stores nothing
    // and expects the fallback name "Du".
    QTest::addColumn<QString>("displayName");
    QTest::addColumn<QString>("shownName");
    QTest::newRow("own name") << "  Alice  "
                              << "Alice";
    QTest::newRow("no name") << ""
                             << "Du";
}

void TestChatPrefetch::withTheSocketDownTheSnapshotComesFromCacheAndQueue()
{
    QFETCH(QString, displayName);
    QFETCH(QString, shownName);

    connectChat();
    // With the socket down, the prefetch must not call the server; this is checked by the zero
    // request count below.
    m_chat->disconnectSocket();
    if (!displayName.isEmpty())
        m_fx.preferences.setString(QStringLiteral("beer_display_name"), displayName);
    ChatMessage cached;
    cached.id = QStringLiteral("m1");
    cached.chatId = QStringLiteral("chat-kalle");
    cached.senderId = ChatRestFixture::kalleId;
    cached.body = QStringLiteral("aus dem Speicher");
    cached.createdAt = *UtcTime::parse(u"2020-01-01T10:00:00Z");
    cached.createdAtFromServer = true;
    QVERIFY(QCoro::waitFor(m_cache->upsertMessages({cached})));
    // The arguments are the local id, the chat, the body and the id of the message being replied
    // to.
    QVERIFY(QCoro::waitFor(m_queue->enqueue(QStringLiteral("l1"), QStringLiteral("chat-kalle"),
                                            QStringLiteral("noch nicht raus"), QStringLiteral("m1"))));
    // A queued text already known under its id is not shown twice.
    QVERIFY(QCoro::waitFor(
        m_queue->enqueue(QStringLiteral("m1"), QStringLiteral("chat-kalle"), QStringLiteral("doppelt"))));
    // This entry belongs to another chat, so it must not appear in chat-kalle's snapshot.
    QVERIFY(QCoro::waitFor(
        m_queue->enqueue(QStringLiteral("l9"), QStringLiteral("chat-oi"), QStringLiteral("anderer Chat"))));

    prefetch(QStringLiteral("chat-kalle"));
    QCOMPARE(messageRequests(QStringLiteral("chat-kalle")).size(), 0);
    const std::optional<ChatPrefetchSnapshot> snapshot = m_prefetch->take(QStringLiteral("chat-kalle"));
    QVERIFY(snapshot);
    // The cached message comes first, then the queued one. The duplicate queued under m1 adds no
    // second message, yet m1 still appears in pendingLocalIds.
    QCOMPARE(idsOf(snapshot->messages), (QStringList{"m1", "l1"}));
    QCOMPARE(snapshot->messages.at(0), cached);
    QCOMPARE(snapshot->pendingLocalIds, (QSet<QString>{"l1", "m1"}));
    const ChatMessage &own = snapshot->messages.at(1);
    QCOMPARE(own.localId, QStringLiteral("l1"));
    QCOMPARE(own.chatId, QStringLiteral("chat-kalle"));
    QCOMPARE(own.senderId, ChatRestFixture::aliceId);
    QCOMPARE(own.senderName, shownName);
    QCOMPARE(own.body, QStringLiteral("noch nicht raus"));
    QCOMPARE(own.type, QStringLiteral("text"));
    QCOMPARE(own.replyToId, QStringLiteral("m1"));
    QVERIFY(own.reactions.isEmpty());
    QVERIFY(!own.createdAtFromServer);
    // A queued message takes a client-side time close to now, not a server time.
    QVERIFY(qAbs(own.createdAt.toMSecsSinceEpoch() - QDateTime::currentMSecsSinceEpoch()) < 60'000);
}

void TestChatPrefetch::fetchedMessagesReplaceCachedOnes()
{
    connectChat();
    ChatMessage stale;
    stale.id = QStringLiteral("m-k2");
    stale.chatId = QStringLiteral("chat-kalle");
    stale.body = QStringLiteral("veraltet");
    stale.createdAt = *UtcTime::parse(u"2000-01-01T00:00:00Z");
    QVERIFY(QCoro::waitFor(m_cache->upsertMessages({stale})));
    // An existing cursor makes this run incremental: since is the cursor and the limit becomes
    // 500.
    QVERIFY(QCoro::waitFor(
        m_cache->setSyncCursor(QStringLiteral("chat-kalle"), QStringLiteral("2000-01-01T00:00:00.000Z"))));

    prefetch(QStringLiteral("chat-kalle"));
    const std::optional<ChatPrefetchSnapshot> snapshot = m_prefetch->take(QStringLiteral("chat-kalle"));
    QVERIFY(snapshot);
    QCOMPARE(idsOf(snapshot->messages), (QStringList{"m-k1", "m-k2"}));
    // The server's copy of m-k2 overwrote the stale cached body.
    QCOMPARE(snapshot->messages.at(1).body, QStringLiteral("Klar doch"));
    QCOMPARE(messageRequests(QStringLiteral("chat-kalle")).at(0)[QStringLiteral("query")].toObject(),
             (QJsonObject{{QStringLiteral("since"), QStringLiteral("2000-01-01T00:00:00.000Z")},
                          {QStringLiteral("limit"), QStringLiteral("500")}}));
}

void TestChatPrefetch::aMicrosecondCursorGoesBackVerbatim()
{
    connectChat();
    const QJsonArray messages{
        QJsonObject{{QStringLiteral("id"), QStringLiteral("u1")},
                    {QStringLiteral("createdAt"), QStringLiteral("2030-12-31T12:00:00.123000Z")}},
        QJsonObject{{QStringLiteral("id"), QStringLiteral("u2")},
                    {QStringLiteral("createdAt"), QStringLiteral("2030-12-31T12:00:00.123456Z")}},
    };
    m_fx.server.control("POST", QStringLiteral("/__test/chat/messages"),
                        QJsonObject{{QStringLiteral("chatId"), QStringLiteral("chat-kalle")},
                                    {QStringLiteral("messages"), messages}});

    prefetch(QStringLiteral("chat-kalle"));
    // The cursor keeps all six fractional digits of the newest message.
    QCOMPARE(cursor(QStringLiteral("chat-kalle")), QStringLiteral("2030-12-31T12:00:00.123456Z"));
    {
        SqliteDatabase raw;
        QVERIFY(raw.open(m_dir->filePath(QStringLiteral("cache.db"))));
        SqliteStatement stored =
            raw.prepare(QStringLiteral("SELECT created_at FROM cached_messages WHERE id = 'u1'"));
        QVERIFY(stored.next());
        // The cache row itself holds only milliseconds, so the cursor must not be rebuilt from
        // stored rows.
        QCOMPARE(stored.text(0), QStringLiteral("2030-12-31T12:00:00.123Z"));
    }

    addMessages(QStringLiteral("chat-kalle"), 0, 1);
    prefetch(QStringLiteral("chat-kalle"));
    const QJsonArray requests = messageRequests(QStringLiteral("chat-kalle"));
    QCOMPARE(requests.size(), 2);
    // The next request sends the stored cursor back unchanged, which is timeText(0, 123'456).
    QCOMPARE(requests.at(1)[QStringLiteral("query")][QStringLiteral("since")].toString(),
             QStringLiteral("2030-12-31T12:00:00.123456Z"));
    QCOMPARE(cursor(QStringLiteral("chat-kalle")), timeText(0, 123'456));
    // mid(2) skips the two messages the server already held for this chat; the rest follow in
    // oldest-first order.
    QCOMPARE(idsOf(m_prefetch->take(QStringLiteral("chat-kalle"))->messages).mid(2),
             (QStringList{"u1", "u2", "chat-kalle-0"}));
}

void TestChatPrefetch::anOldestFirstServerIsReachedInFull()
{
    connectChat();
    prefetch(QStringLiteral("chat-kalle")); // the latest page: the two seeded messages
    QCOMPARE(cachedCount(QStringLiteral("chat-kalle")), 2);
    addMessages(QStringLiteral("chat-kalle"), 0, 620);

    prefetch(QStringLiteral("chat-kalle"));
    // An oldest-first server returns the 500 oldest messages newer than the cursor, seconds 0 to
    // 499, so the cursor stops at 499.
    QCOMPARE(cursor(QStringLiteral("chat-kalle")), timeText(499, 123'456));
    prefetch(QStringLiteral("chat-kalle"));
    // The next run fetches the remaining 120, seconds 500 to 619, for 2 + 620 = 622 rows.
    QCOMPARE(cursor(QStringLiteral("chat-kalle")), timeText(619, 123'456));
    QCOMPARE(cachedCount(QStringLiteral("chat-kalle")), 622);
}

void TestChatPrefetch::aNewestFirstServerMovesTheCursorToTheNewestTime()
{
    // From here on, the server answers requests that carry since with the newest messages first.
    m_fx.server.control("POST", QStringLiteral("/__test/chat/message-order"),
                        QJsonObject{{QStringLiteral("since"), QStringLiteral("newest-first")}});
    connectChat();
    prefetch(QStringLiteral("chat-kalle"));
    addMessages(QStringLiteral("chat-kalle"), 0, 620);

    prefetch(QStringLiteral("chat-kalle"));
    // The newest 500 came, newest first; the 120 below them stay a gap, as specified.
    QCOMPARE(cursor(QStringLiteral("chat-kalle")), timeText(619, 123'456));
    // 2 seeded rows plus 500 fetched give 502 rows.
    QCOMPARE(cachedCount(QStringLiteral("chat-kalle")), 502);
    prefetch(QStringLiteral("chat-kalle"));
    // The third run still sends a request, but nothing is newer than the cursor, so the row count
    // stays the same.
    QCOMPARE(messageRequests(QStringLiteral("chat-kalle")).size(), 3);
    QCOMPARE(cachedCount(QStringLiteral("chat-kalle")), 502);
}

void TestChatPrefetch::messagesWithoutServerTimeMoveNoCursor()
{
    connectChat();
    const QJsonArray undated{QJsonObject{{QStringLiteral("id"), QStringLiteral("x1")},
                                         {QStringLiteral("chatId"), QStringLiteral("chat-kalle")},
                                         {QStringLiteral("body"), QStringLiteral("?")}}};
    // Replaces the next reply on that path with a message that has no createdAt.
    m_fx.server.setNextAnswer({.path = QStringLiteral("/api/chats/chat-kalle/messages"), .body = undated});
    prefetch(QStringLiteral("chat-kalle"));
    // No server time means the cursor stays unset, so the next run would fetch from scratch. The
    // message is still cached and handed out.
    QCOMPARE(cursor(QStringLiteral("chat-kalle")), std::nullopt);
    QCOMPARE(cachedCount(QStringLiteral("chat-kalle")), 1);
    QCOMPARE(idsOf(m_prefetch->take(QStringLiteral("chat-kalle"))->messages), QStringList{"x1"});
}

void TestChatPrefetch::anEndedSessionGetsNoSnapshot()
{
    connectChat();
    prefetch(QStringLiteral("chat-global"));
    m_chat->clearSession();
    // Ending the session discards snapshots that were already prepared.
    QVERIFY(!m_prefetch->take(QStringLiteral("chat-global")));

    // A run whose answer arrives after the session ended stores nothing at all.
    connectChat();
    const QJsonArray late{QJsonObject{{QStringLiteral("id"), QStringLiteral("late")},
                                      {QStringLiteral("chatId"), QStringLiteral("chat-kalle")},
                                      {QStringLiteral("createdAt"), QStringLiteral("2031-06-01T00:00:00Z")}}};
    // A held reply is kept back until releaseHeld(), which lets the session end while the request
    // is still in flight.
    m_fx.server.setNextAnswer(
        {.path = QStringLiteral("/api/chats/chat-kalle/messages"), .body = late, .held = true});
    const QFuture<void> run = m_prefetch->prefetchChat(QStringLiteral("chat-kalle"));
    // The test waits until the request has reached the server before it ends the session.
    QTRY_COMPARE(messageRequests(QStringLiteral("chat-kalle")).size(), 1);
    m_chat->clearSession();
    // A new session does not join the old run.
    connectChat();
    // This call starts a second request instead of joining the run from the ended session.
    const QFuture<void> fresh = m_prefetch->prefetchChat(QStringLiteral("chat-kalle"));
    // Returns the number of replies it released.
    QCOMPARE(m_fx.server.releaseHeld(), 1);
    waitForRun(run);
    waitForRun(fresh);
    QCOMPARE(messageRequests(QStringLiteral("chat-kalle")).size(), 2);
    // The snapshot holds only the fresh run's seeded messages; "late" is absent.
    QCOMPARE(idsOf(m_prefetch->take(QStringLiteral("chat-kalle"))->messages), (QStringList{"m-k1", "m-k2"}));
    // Nothing of the old session's answer reached the cache or the cursor.
    QCOMPARE(cachedCount(QStringLiteral("chat-kalle")), 2);
    // The cursor still comes from the seeded messages, not from late's time.
    QVERIFY(cursor(QStringLiteral("chat-kalle"))->startsWith(QStringLiteral("2030-")));
}

void TestChatPrefetch::aFailedCacheReadEndsTheRunWithoutSnapshot()
{
    {
        SqliteDatabase raw;
        QVERIFY(raw.open(m_dir->filePath(QStringLiteral("cache.db"))));
        // Without the cursor table, reading the chat's cursor fails.
        QVERIFY(raw.exec(QStringLiteral("DROP TABLE chat_cursor")));
    }
    // Qt Test also fails the test if this expected debug line never appears.
    QTest::ignoreMessage(QtDebugMsg,
                         QRegularExpression("^\\[ChatPrefetch\\] reading chat chat-kalle failed"));
    prefetch(QStringLiteral("chat-kalle"));
    QVERIFY(!m_prefetch->take(QStringLiteral("chat-kalle")));
    // The run is over: the next call is a run of its own and ends the same way.
    QTest::ignoreMessage(QtDebugMsg,
                         QRegularExpression("^\\[ChatPrefetch\\] reading chat chat-kalle failed"));
    // A second failing log proves the failed run did not stay registered for later calls to join.
    prefetch(QStringLiteral("chat-kalle"));
}

// Runs with a QCoreApplication and no GUI.
QTEST_GUILESS_MAIN(TestChatPrefetch)
#include "tst_chat_prefetch.moc"
