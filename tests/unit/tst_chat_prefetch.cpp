#include "chat_rest_fixture.h"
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

QStringList idsOf(const QList<ChatMessage> &messages)
{
    QStringList ids;
    for (const ChatMessage &message : messages)
        ids.append(message.id);
    return ids;
}

// 2031-01-01T00:00:00Z plus `seconds`, with `micros` after the second.
QString timeText(int seconds, int micros = 0)
{
    return UtcTime::fromMicrosecondsSinceEpoch(1'924'992'000'000'000 + qint64(seconds) * 1'000'000 + micros)
        .toIsoString();
}

QCoro::Task<> finished(QFuture<void> run)
{
    co_await run;
}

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
    void prefetch(const QString &chatId) { waitForRun(m_prefetch->prefetchChat(chatId)); }

    ChatRestFixture m_fx;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ChatService> m_chat;
    std::unique_ptr<OfflineQueueService> m_queue;
    std::unique_ptr<MessageCacheService> m_cache;
    std::unique_ptr<ChatPrefetchService> m_prefetch;
};

void TestChatPrefetch::initTestCase()
{
    QVERIFY2(m_fx.start(), qPrintable(m_fx.server.errorText()));
}

void TestChatPrefetch::init()
{
    m_fx.reset();
    m_dir = std::make_unique<QTemporaryDir>();
    m_chat = m_fx.makeService();
    m_queue = std::make_unique<OfflineQueueService>(*m_chat, nullptr, m_dir->filePath(u"queue.db"_qs),
                                                    DatabaseWorker::instance());
    m_cache =
        std::make_unique<MessageCacheService>(m_dir->filePath(u"cache.db"_qs), DatabaseWorker::instance());
    m_prefetch = std::make_unique<ChatPrefetchService>(ChatPrefetchService::Dependencies{
        .cache = *m_cache, .queue = m_queue.get(), .chat = m_chat.get(), .preferences = &m_fx.preferences});
    QVERIFY(QCoro::waitFor(m_queue->init()));
    QVERIFY(QCoro::waitFor(m_cache->init()));
}

void TestChatPrefetch::cleanup()
{
    m_prefetch.reset();
    m_queue.reset();
    m_cache.reset();
    m_chat.reset();
    DatabaseWorker::instance().waitForIdle();
}

void TestChatPrefetch::connectChat()
{
    QVERIFY(m_fx.signIn(*m_chat, ChatRestFixture::aliceToken, ChatRestFixture::aliceId));
    QTRY_VERIFY(m_chat->isConnected());
}

QJsonArray TestChatPrefetch::messageRequests(const QString &chatId)
{
    return m_fx.server.requests(QStringLiteral("/api/chats/%1/messages").arg(chatId));
}

// Messages "<chatId>-<n>" a second apart from 2031-01-01 on, each with microseconds.
void TestChatPrefetch::addMessages(const QString &chatId, int first, int count)
{
    QJsonArray messages;
    for (int n = first; n < first + count; ++n)
        messages.append(QJsonObject{{u"id"_qs, QStringLiteral("%1-%2").arg(chatId).arg(n)},
                                    {u"createdAt"_qs, timeText(n, 123'456)}});
    const QJsonValue answer = m_fx.server.control(
        "POST", u"/__test/chat/messages"_qs, QJsonObject{{u"chatId"_qs, chatId}, {u"messages"_qs, messages}});
    QCOMPARE(answer[u"added"_qs].toInt(), count);
}

std::optional<QString> TestChatPrefetch::cursor(const QString &chatId)
{
    const ApiResult<std::optional<QString>> read = QCoro::waitFor(m_cache->getSyncCursor(chatId));
    return read.ok() ? read.value() : std::optional<QString>(u"<unreadable>"_qs);
}

int TestChatPrefetch::cachedCount(const QString &chatId)
{
    DatabaseWorker::instance().waitForIdle();
    SqliteDatabase raw;
    if (!raw.open(m_dir->filePath(u"cache.db"_qs)))
        return -1;
    SqliteStatement count = raw.prepare(u"SELECT COUNT(*) FROM cached_messages WHERE chat_id = ?1"_qs);
    count.bindText(1, chatId);
    return count.next() ? int(count.integer(0)) : -1;
}

void TestChatPrefetch::prefetchChatsTakesTheFirstSixNonEmptyIds()
{
    connectChat();
    const QStringList ids{u""_qs,        u"chat-global"_qs,     u"chat-kalle"_qs, u""_qs,
                          u"chat-oi"_qs, u"chat-event-101"_qs,  u"gone-1"_qs,     u"gone-2"_qs,
                          u"gone-3"_qs,  u"chat-oi-dortmund"_qs};
    QCoro::waitFor(m_prefetch->prefetchChats(ids));

    QStringList asked;
    const QJsonArray requests = m_fx.apiRequests();
    for (const QJsonValue &request : requests) {
        const QString path = request[u"path"_qs].toString();
        if (path.endsWith(u"/messages"_qs)) {
            asked.append(path.section(QLatin1Char('/'), 3, 3));
            QCOMPARE(request[u"query"_qs].toObject(), (QJsonObject{{u"limit"_qs, u"50"_qs}}));
        }
    }
    // The chat that failed (unknown to the server) counts as one of the six.
    QCOMPARE(asked,
             (QStringList{"chat-global", "chat-kalle", "chat-oi", "chat-event-101", "gone-1", "gone-2"}));

    const std::optional<ChatPrefetchSnapshot> global = m_prefetch->take(u"chat-global"_qs);
    QVERIFY(global);
    QCOMPARE(idsOf(global->messages), (QStringList{"m-g1", "m-g2", "m-g3", "m-g4"}));
    QVERIFY(global->pendingLocalIds.isEmpty());
    QVERIFY(!m_prefetch->take(u"chat-global"_qs));
    QVERIFY(m_prefetch->take(u"gone-1"_qs));
    QVERIFY(!m_prefetch->take(u"gone-3"_qs));
    QVERIFY(!m_prefetch->take(u"chat-oi-dortmund"_qs));
    QCOMPARE(cachedCount(u"chat-global"_qs), 4);
    QCOMPARE(m_fx.server.contractFailures(), QJsonArray());
}

void TestChatPrefetch::concurrentCallsShareOneRun()
{
    connectChat();
    const QFuture<void> first = m_prefetch->prefetchChat(u"chat-global"_qs);
    const QFuture<void> second = m_prefetch->prefetchChat(u"chat-global"_qs);
    const QFuture<void> other = m_prefetch->prefetchChat(u"chat-kalle"_qs);
    waitForRun(second);
    QVERIFY(first.isFinished());
    waitForRun(other);
    QCOMPARE(messageRequests(u"chat-global"_qs).size(), 1);
    QCOMPARE(messageRequests(u"chat-kalle"_qs).size(), 1);

    // Once the run is over, the next call starts a new one, now from the cursor.
    prefetch(u"chat-global"_qs);
    const QJsonArray requests = messageRequests(u"chat-global"_qs);
    QCOMPARE(requests.size(), 2);
    QVERIFY(requests.at(1)[u"query"_qs].toObject().contains(u"since"_qs));
}

void TestChatPrefetch::withTheSocketDownTheSnapshotComesFromCacheAndQueue_data()
{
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
    m_chat->disconnectSocket();
    if (!displayName.isEmpty())
        m_fx.preferences.setString(u"beer_display_name"_qs, displayName);
    ChatMessage cached;
    cached.id = u"m1"_qs;
    cached.chatId = u"chat-kalle"_qs;
    cached.senderId = ChatRestFixture::kalleId;
    cached.body = u"aus dem Speicher"_qs;
    cached.createdAt = *UtcTime::parse(u"2020-01-01T10:00:00Z");
    cached.createdAtFromServer = true;
    QVERIFY(QCoro::waitFor(m_cache->upsertMessages({cached})));
    QVERIFY(QCoro::waitFor(m_queue->enqueue(u"l1"_qs, u"chat-kalle"_qs, u"noch nicht raus"_qs, u"m1"_qs)));
    // A queued text already known under its id is not shown twice.
    QVERIFY(QCoro::waitFor(m_queue->enqueue(u"m1"_qs, u"chat-kalle"_qs, u"doppelt"_qs)));
    QVERIFY(QCoro::waitFor(m_queue->enqueue(u"l9"_qs, u"chat-oi"_qs, u"anderer Chat"_qs)));

    prefetch(u"chat-kalle"_qs);
    QCOMPARE(messageRequests(u"chat-kalle"_qs).size(), 0);
    const std::optional<ChatPrefetchSnapshot> snapshot = m_prefetch->take(u"chat-kalle"_qs);
    QVERIFY(snapshot);
    QCOMPARE(idsOf(snapshot->messages), (QStringList{"m1", "l1"}));
    QCOMPARE(snapshot->messages.at(0), cached);
    QCOMPARE(snapshot->pendingLocalIds, (QSet<QString>{"l1", "m1"}));
    const ChatMessage &own = snapshot->messages.at(1);
    QCOMPARE(own.localId, u"l1"_qs);
    QCOMPARE(own.chatId, u"chat-kalle"_qs);
    QCOMPARE(own.senderId, ChatRestFixture::aliceId);
    QCOMPARE(own.senderName, shownName);
    QCOMPARE(own.body, u"noch nicht raus"_qs);
    QCOMPARE(own.type, u"text"_qs);
    QCOMPARE(own.replyToId, u"m1"_qs);
    QVERIFY(own.reactions.isEmpty());
    QVERIFY(!own.createdAtFromServer);
    QVERIFY(qAbs(own.createdAt.toMSecsSinceEpoch() - QDateTime::currentMSecsSinceEpoch()) < 60'000);
}

void TestChatPrefetch::fetchedMessagesReplaceCachedOnes()
{
    connectChat();
    ChatMessage stale;
    stale.id = u"m-k2"_qs;
    stale.chatId = u"chat-kalle"_qs;
    stale.body = u"veraltet"_qs;
    stale.createdAt = *UtcTime::parse(u"2000-01-01T00:00:00Z");
    QVERIFY(QCoro::waitFor(m_cache->upsertMessages({stale})));
    QVERIFY(QCoro::waitFor(m_cache->setSyncCursor(u"chat-kalle"_qs, u"2000-01-01T00:00:00.000Z"_qs)));

    prefetch(u"chat-kalle"_qs);
    const std::optional<ChatPrefetchSnapshot> snapshot = m_prefetch->take(u"chat-kalle"_qs);
    QVERIFY(snapshot);
    QCOMPARE(idsOf(snapshot->messages), (QStringList{"m-k1", "m-k2"}));
    QCOMPARE(snapshot->messages.at(1).body, u"Klar doch"_qs);
    QCOMPARE(messageRequests(u"chat-kalle"_qs).at(0)[u"query"_qs].toObject(),
             (QJsonObject{{u"since"_qs, u"2000-01-01T00:00:00.000Z"_qs}, {u"limit"_qs, u"500"_qs}}));
}

void TestChatPrefetch::aMicrosecondCursorGoesBackVerbatim()
{
    connectChat();
    const QJsonArray messages{
        QJsonObject{{u"id"_qs, u"u1"_qs}, {u"createdAt"_qs, u"2030-12-31T12:00:00.123000Z"_qs}},
        QJsonObject{{u"id"_qs, u"u2"_qs}, {u"createdAt"_qs, u"2030-12-31T12:00:00.123456Z"_qs}},
    };
    m_fx.server.control("POST", u"/__test/chat/messages"_qs,
                        QJsonObject{{u"chatId"_qs, u"chat-kalle"_qs}, {u"messages"_qs, messages}});

    prefetch(u"chat-kalle"_qs);
    QCOMPARE(cursor(u"chat-kalle"_qs), u"2030-12-31T12:00:00.123456Z"_qs);
    {
        SqliteDatabase raw;
        QVERIFY(raw.open(m_dir->filePath(u"cache.db"_qs)));
        SqliteStatement stored = raw.prepare(u"SELECT created_at FROM cached_messages WHERE id = 'u1'"_qs);
        QVERIFY(stored.next());
        QCOMPARE(stored.text(0), u"2030-12-31T12:00:00.123Z"_qs);
    }

    addMessages(u"chat-kalle"_qs, 0, 1);
    prefetch(u"chat-kalle"_qs);
    const QJsonArray requests = messageRequests(u"chat-kalle"_qs);
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests.at(1)[u"query"_qs][u"since"_qs].toString(), u"2030-12-31T12:00:00.123456Z"_qs);
    QCOMPARE(cursor(u"chat-kalle"_qs), timeText(0, 123'456));
    QCOMPARE(idsOf(m_prefetch->take(u"chat-kalle"_qs)->messages).mid(2),
             (QStringList{"u1", "u2", "chat-kalle-0"}));
}

void TestChatPrefetch::anOldestFirstServerIsReachedInFull()
{
    connectChat();
    prefetch(u"chat-kalle"_qs); // the latest page: the two seeded messages
    QCOMPARE(cachedCount(u"chat-kalle"_qs), 2);
    addMessages(u"chat-kalle"_qs, 0, 620);

    prefetch(u"chat-kalle"_qs);
    QCOMPARE(cursor(u"chat-kalle"_qs), timeText(499, 123'456));
    prefetch(u"chat-kalle"_qs);
    QCOMPARE(cursor(u"chat-kalle"_qs), timeText(619, 123'456));
    QCOMPARE(cachedCount(u"chat-kalle"_qs), 622);
}

void TestChatPrefetch::aNewestFirstServerMovesTheCursorToTheNewestTime()
{
    m_fx.server.control("POST", u"/__test/chat/message-order"_qs,
                        QJsonObject{{u"since"_qs, u"newest-first"_qs}});
    connectChat();
    prefetch(u"chat-kalle"_qs);
    addMessages(u"chat-kalle"_qs, 0, 620);

    prefetch(u"chat-kalle"_qs);
    // The newest 500 came, newest first; the 120 below them stay a gap, as specified.
    QCOMPARE(cursor(u"chat-kalle"_qs), timeText(619, 123'456));
    QCOMPARE(cachedCount(u"chat-kalle"_qs), 502);
    prefetch(u"chat-kalle"_qs);
    QCOMPARE(messageRequests(u"chat-kalle"_qs).size(), 3);
    QCOMPARE(cachedCount(u"chat-kalle"_qs), 502);
}

void TestChatPrefetch::messagesWithoutServerTimeMoveNoCursor()
{
    connectChat();
    const QJsonArray undated{
        QJsonObject{{u"id"_qs, u"x1"_qs}, {u"chatId"_qs, u"chat-kalle"_qs}, {u"body"_qs, u"?"_qs}}};
    m_fx.server.setNextAnswer({.path = u"/api/chats/chat-kalle/messages"_qs, .body = undated});
    prefetch(u"chat-kalle"_qs);
    QCOMPARE(cursor(u"chat-kalle"_qs), std::nullopt);
    QCOMPARE(cachedCount(u"chat-kalle"_qs), 1);
    QCOMPARE(idsOf(m_prefetch->take(u"chat-kalle"_qs)->messages), QStringList{"x1"});
}

void TestChatPrefetch::anEndedSessionGetsNoSnapshot()
{
    connectChat();
    prefetch(u"chat-global"_qs);
    m_chat->clearSession();
    QVERIFY(!m_prefetch->take(u"chat-global"_qs));

    // A run whose answer arrives after the session ended stores nothing at all.
    connectChat();
    const QJsonArray late{QJsonObject{{u"id"_qs, u"late"_qs},
                                      {u"chatId"_qs, u"chat-kalle"_qs},
                                      {u"createdAt"_qs, u"2031-06-01T00:00:00Z"_qs}}};
    m_fx.server.setNextAnswer({.path = u"/api/chats/chat-kalle/messages"_qs, .body = late, .delayMs = 400});
    const QFuture<void> run = m_prefetch->prefetchChat(u"chat-kalle"_qs);
    QTRY_COMPARE(messageRequests(u"chat-kalle"_qs).size(), 1);
    m_chat->clearSession();
    // A new session does not join the old run.
    connectChat();
    const QFuture<void> fresh = m_prefetch->prefetchChat(u"chat-kalle"_qs);
    waitForRun(run);
    waitForRun(fresh);
    QCOMPARE(messageRequests(u"chat-kalle"_qs).size(), 2);
    QCOMPARE(idsOf(m_prefetch->take(u"chat-kalle"_qs)->messages), (QStringList{"m-k1", "m-k2"}));
    // Nothing of the old session's answer reached the cache or the cursor.
    QCOMPARE(cachedCount(u"chat-kalle"_qs), 2);
    QVERIFY(cursor(u"chat-kalle"_qs)->startsWith(u"2030-"_qs));
}

void TestChatPrefetch::aFailedCacheReadEndsTheRunWithoutSnapshot()
{
    {
        SqliteDatabase raw;
        QVERIFY(raw.open(m_dir->filePath(u"cache.db"_qs)));
        QVERIFY(raw.exec(u"DROP TABLE chat_cursor"_qs));
    }
    QTest::ignoreMessage(QtDebugMsg,
                         QRegularExpression("^\\[ChatPrefetch\\] reading chat chat-kalle failed"));
    prefetch(u"chat-kalle"_qs);
    QVERIFY(!m_prefetch->take(u"chat-kalle"_qs));
    // The run is over: the next call is a run of its own and ends the same way.
    QTest::ignoreMessage(QtDebugMsg,
                         QRegularExpression("^\\[ChatPrefetch\\] reading chat chat-kalle failed"));
    prefetch(u"chat-kalle"_qs);
}

QTEST_GUILESS_MAIN(TestChatPrefetch)
#include "tst_chat_prefetch.moc"
