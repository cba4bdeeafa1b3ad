/*
 * Runs the chat list screen state and its helpers against the fixture's REST and socket server and
 * a real SQLite cache in a temporary directory. Each test gets a fresh stack from init: a chat
 * service with short reconnect delays, an offline queue, the message cache, the live writer, the
 * list store and two prefetchers. cleanup tears the stack down and waits for the shared database
 * worker. Pages come from makePage, which hands the page ManualTimer objects recorded in m_timers,
 * so tests step debounce delays by hand. Helpers read cache.db directly and filter the server's
 * request log, so checks see what reached the disk and the server.
 */
#include "app/desktop_shell_state.h"
#include "chat_rest_fixture.h"
#include "fake_window_control.h"
#include "manual_timer.h"
#include "navigation/chat_split_context.h"
#include "network_settled.h"
#include "root_view_fixture.h"
#include "screens/chat/chat_list_screen.h"
#include "services/chat/chat_list_store.h"
#include "services/chat/chat_list_sync.h"
#include "services/chat/chat_prefetch_service.h"
#include "services/chat/live_message_writer.h"
#include "services/store/database/database_worker.h"
#include "services/store/database/sqlite_database.h"
#include "services/store/message_cache_service.h"
#include "services/store/offline_queue_service.h"
#include "socket_double.h"

#include <QAbstractItemModelTester>
#include <QCoroTask>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Chat ids the fixture's server knows. Titles, avatars and previews checked below come from the
// server's data for these ids, not from these constants.
const QString kalleChat = QStringLiteral("chat-kalle");
const QString oiChat = QStringLiteral("chat-oi");
const QString globalChat = QStringLiteral("chat-global");
const QString eventChat = QStringLiteral("chat-event-101");

// 2031-01-01T00:00:00Z plus `seconds`, with microseconds.
QString timeText(int seconds)
{
    // The extra 250'000 microseconds puts every time a quarter second past its whole second, so
    // timeText(3) lies exactly 3 s after timeText(0) and both carry a fraction. Negative seconds,
    // as cacheRooms passes, give times before the base.
    return UtcTime::fromMicrosecondsSinceEpoch(1'924'992'000'000'000 + qint64(seconds) * 1'000'000 + 250'000)
        .toIsoString();
}

QJsonObject messageJson(const QString &chatId, const QString &id, int seconds)
{
    // Every message built here has Kalle as sender, is of type text and has the body "Nachricht
    // <id>". It is used both for cached last messages and for live socket events.
    return {{QStringLiteral("id"), id},
            {QStringLiteral("chatId"), chatId},
            {QStringLiteral("senderId"), ChatRestFixture::kalleId},
            {QStringLiteral("body"), QStringLiteral("Nachricht %1").arg(id)},
            {QStringLiteral("type"), QStringLiteral("text")},
            {QStringLiteral("createdAt"), timeText(seconds)}};
}

// Reads one role from column 0 of every row, in row order, as strings, so a model's contents can
// be compared with a QStringList.
QStringList column(const QAbstractItemModel &model, int role)
{
    QStringList values;
    for (int row = 0; row < model.rowCount(); ++row)
        values.append(model.data(model.index(row, 0), role).toString());
    return values;
}

} // namespace

// The chat list's state against the test double and a real cache file: start, the cache it keeps,
// the background sync, the user search, opening chats and the rows.
class TestChatList : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startShowsCachedRoomsBeforeTheServer();
    void startWithoutTokenStops();
    void reconnectGapIsSyncedFromTheOldCursor();
    void syncSkipsChatsWithoutCursorAndOutlivesAFailure();
    void syncEndsWhenTheSocketDrops();
    void syncEndsWithTheSession();
    void syncTriggersDuringARunGiveOneFollowUp();
    void resumeFetchesAndSyncs();
    void resumeBeforeChatReadyDoesNothing();
    void searchWaitsForTheLastKey_data();
    void searchWaitsForTheLastKey();
    void lateSearchAnswerIsDropped();
    void searchResults_data();
    void searchResults();
    void openingWithTheSplit();
    void openingWithoutTheSplitPushes();
    void searchResultOpensTheDirectChat();
    void groupSheetCreatesTheGroup();
    void rowsShowUnreadAndVoice();
    void splitContextNotifiesOnlyNewIds();

private:
    struct Page
    {
        std::unique_ptr<ChatListScreenState> state;
        QList<QPointer<ManualTimer>> timers;
    };

    // Stores Alice's token and id in the fixture's session store. A page started afterwards finds
    // a token; startWithoutTokenStops and resumeBeforeChatReadyDoesNothing depend on this call
    // being left out.
    void signIn() { m_fx.storeSession(ChatRestFixture::aliceToken, ChatRestFixture::aliceId); }
    // `quietPrefetch`: a prefetcher without an offline queue prepares nothing and asks nothing,
    // so the message requests seen are the page's own.
    std::unique_ptr<ChatListScreenState> makePage(bool quietPrefetch = false,
                                                  ChatSplitContext *split = nullptr);
    // Returns the timer the page asked for most recently. The group sheet's debounce timer is
    // found this way because it is created after the page's own timers.
    ManualTimer *lastTimer();
    void cacheRooms(const QStringList &chatIds);
    void addMessages(const QString &chatId, const QList<QPair<QString, int>> &messages);
    std::optional<QString> cursor(const QString &chatId);
    int cachedCount(const QString &chatId);
    QSet<QString> cachedIds(const QString &chatId);
    QJsonArray sinceRequests(const QString &chatId);
    int requestCount(const QString &path);
    void waitUntilSettled(ChatListScreenState &page);

    // Started once in initTestCase and reset in init; owns the server, the session store, the
    // preferences and the network that the services use.
    ChatRestFixture m_fx;
    std::unique_ptr<RootViewFixture> m_shell;
    // Replaced in init, so every test starts with empty queue.db and cache.db files.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ChatService> m_chat;
    std::unique_ptr<OfflineQueueService> m_queue;
    std::unique_ptr<MessageCacheService> m_cache;
    std::unique_ptr<ChatListStore> m_chatList;
    std::unique_ptr<ChatPrefetchService> m_prefetch;
    // Shares the cache with m_prefetch but has no offline queue, which keeps its message requests
    // out of the counts taken by sync tests.
    std::unique_ptr<ChatPrefetchService> m_quietPrefetch;
    // The program's writer of live messages, which the list's sync works beside.
    std::unique_ptr<LiveMessageWriter> m_liveWriter;
    FakeWindowControl m_window;
    // The pointers only observe the timers; a timer deleted by its page reads as null here.
    QList<QPointer<ManualTimer>> m_timers;
};

void TestChatList::initTestCase()
{
    // If the server cannot start, every test is skipped and the server's error text is reported.
    QVERIFY2(m_fx.start(), qPrintable(m_fx.server.errorText()));
}

void TestChatList::init()
{
    m_fx.reset();
    m_timers.clear();
    // Assigning a new QTemporaryDir destroys the previous one, which removes its directory with
    // the previous test's database files.
    m_dir = std::make_unique<QTemporaryDir>();
    ChatService::Timing timing;
    // Short reconnect delays let a dropped socket come back well within the QTRY timeouts of the
    // reconnect tests.
    timing.reconnectionDelay = std::chrono::milliseconds(50);
    timing.reconnectionDelayMax = std::chrono::milliseconds(100);
    m_chat = m_fx.makeService(timing);
    // The queue and the cache run on the one DatabaseWorker singleton; cachedCount and cachedIds
    // open the same cache.db through a second connection.
    m_queue = std::make_unique<OfflineQueueService>(
        *m_chat, nullptr, m_dir->filePath(QStringLiteral("queue.db")), DatabaseWorker::instance());
    m_cache = std::make_unique<MessageCacheService>(m_dir->filePath(QStringLiteral("cache.db")),
                                                    DatabaseWorker::instance());
    // Built on the same chat service and cache as the list, so live message:new events land in
    // cache.db, where the reconnect test looks for them.
    m_liveWriter = std::make_unique<LiveMessageWriter>(*m_chat, *m_cache);
    m_chatList =
        std::make_unique<ChatListStore>(ChatListStore::Dependencies{.chat = *m_chat, .cache = *m_cache});
    m_prefetch = std::make_unique<ChatPrefetchService>(ChatPrefetchService::Dependencies{
        .cache = *m_cache, .queue = m_queue.get(), .chat = m_chat.get(), .preferences = &m_fx.preferences});
    m_quietPrefetch = std::make_unique<ChatPrefetchService>(ChatPrefetchService::Dependencies{
        .cache = *m_cache, .queue = nullptr, .chat = m_chat.get(), .preferences = &m_fx.preferences});
    // Both stores must be initialised before any test reads or writes them. QCoro::waitFor runs an
    // event loop until the task ends.
    QVERIFY(QCoro::waitFor(m_queue->init()));
    QVERIFY(QCoro::waitFor(m_cache->init()));
    // The shell gets its own token and starts at /chats, which gives the router a list location to
    // replace or push from.
    m_shell = std::make_unique<RootViewFixture>();
    m_shell->signIn(QStringLiteral("token"));
    m_shell->router.go(QStringLiteral("/chats"));
}

void TestChatList::cleanup()
{
    // Consumers of the chat service and the cache go first, then the chat service, the queue and
    // the cache. waitForIdle lets queued database work finish before the next init deletes the
    // directory.
    m_shell.reset();
    m_prefetch.reset();
    m_quietPrefetch.reset();
    m_liveWriter.reset();
    m_chatList.reset();
    m_chat.reset();
    m_queue.reset();
    m_cache.reset();
    DatabaseWorker::instance().waitForIdle();
}

// Tests take m_timers.first() as the page's search debounce timer and lastTimer() as the group
// sheet's, so they rely on the order in which the page asks for timers.
std::unique_ptr<ChatListScreenState> TestChatList::makePage(bool quietPrefetch, ChatSplitContext *split)
{
    return std::make_unique<ChatListScreenState>(ChatListScreenState::Dependencies{
        .chat = *m_chat,
        .chatList = *m_chatList,
        .prefetch = quietPrefetch ? *m_quietPrefetch : *m_prefetch,
        .router = m_shell->router,
        .dialogs = m_shell->dialogs,
        .snackBars = *m_shell->root->snackBars(),
        .window = &m_window,
        .split = split,
        .makeTimer =
            [this] {
                // Ownership passes to the page; the test keeps only a QPointer to the timer.
                auto timer = std::make_unique<ManualTimer>();
                m_timers.append(timer.get());
                return timer;
            },
    });
}

ManualTimer *TestChatList::lastTimer()
{
    // Null both when no timer has been made yet and when the newest one has been deleted.
    return m_timers.isEmpty() ? nullptr : m_timers.last().data();
}

// Cached rooms, each with one message, the first the newest.
void TestChatList::cacheRooms(const QStringList &chatIds)
{
    // Worked example: {oiChat, kalleChat} gives oiChat a last message at -100 s and kalleChat one
    // at -101 s, so the list orders oi before kalle. All these times lie before timeText(0), so a
    // cursor set to timeText(0) is newer than every cached last message.
    QList<ChatRoom> rooms;
    for (int i = 0; i < chatIds.size(); ++i) {
        ChatRoom room;
        room.id = chatIds.at(i);
        room.type = QStringLiteral("group");
        room.name = QStringLiteral("Raum %1").arg(chatIds.at(i));
        std::optional<ChatMessage> last =
            ChatMessage::fromJson(messageJson(room.id, QStringLiteral("cached-%1").arg(room.id), -100 - i));
        last->createdAtFromServer = true;
        room.lastMessage = last;
        rooms.append(room);
    }
    QVERIFY(QCoro::waitFor(m_cache->upsertRooms(rooms)));
}

// Puts messages on the server only, through the control endpoint, with just an id and a creation
// time. The cache sees them only when a sync or live event brings them in. The server's "added"
// count must equal the number sent, so a rejected or duplicate entry fails the compare.
void TestChatList::addMessages(const QString &chatId, const QList<QPair<QString, int>> &messages)
{
    QJsonArray list;
    for (const auto &[id, seconds] : messages)
        list.append(
            QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("createdAt"), timeText(seconds)}});
    const QJsonValue answer = m_fx.server.control(
        "POST", QStringLiteral("/__test/chat/messages"),
        QJsonObject{{QStringLiteral("chatId"), chatId}, {QStringLiteral("messages"), list}});
    QCOMPARE(answer[QStringLiteral("added")].toInt(), messages.size());
}

std::optional<QString> TestChatList::cursor(const QString &chatId)
{
    // Waits first so that writes still queued on the worker are visible. A failed read returns the
    // text "<unreadable>", which equals neither std::nullopt nor any timeText value, so the
    // comparison fails.
    DatabaseWorker::instance().waitForIdle();
    const ApiResult<std::optional<QString>> read = QCoro::waitFor(m_cache->getSyncCursor(chatId));
    return read.ok() ? read.value() : std::optional<QString>(QStringLiteral("<unreadable>"));
}

int TestChatList::cachedCount(const QString &chatId)
{
    DatabaseWorker::instance().waitForIdle();
    // Counts rows as stored on disk, bypassing the cache service. -1 means that opening or
    // stepping failed, which keeps it apart from a real count of 0.
    SqliteDatabase raw;
    if (!raw.open(m_dir->filePath(QStringLiteral("cache.db"))))
        return -1;
    SqliteStatement count =
        raw.prepare(QStringLiteral("SELECT COUNT(*) FROM cached_messages WHERE chat_id = ?1"));
    count.bindText(1, chatId);
    return count.next() ? int(count.integer(0)) : -1;
}

// An open failure yields an empty set, so any contains() check made on it fails.
QSet<QString> TestChatList::cachedIds(const QString &chatId)
{
    DatabaseWorker::instance().waitForIdle();
    SqliteDatabase raw;
    QSet<QString> ids;
    if (!raw.open(m_dir->filePath(QStringLiteral("cache.db"))))
        return ids;
    SqliteStatement select = raw.prepare(QStringLiteral("SELECT id FROM cached_messages WHERE chat_id = ?1"));
    select.bindText(1, chatId);
    while (select.next())
        ids.insert(select.text(0));
    return ids;
}

// Keeps only message requests whose query has "since", which are the incremental fetches of the
// sync, and leaves out plain message loads. Log order is kept, so at(1) is the second sync
// request.
QJsonArray TestChatList::sinceRequests(const QString &chatId)
{
    QJsonArray since;
    const QJsonArray all = m_fx.server.requests(QStringLiteral("/api/chats/%1/messages").arg(chatId));
    for (const QJsonValue &request : all) {
        if (request[QStringLiteral("query")].toObject().contains(QStringLiteral("since")))
            since.append(request);
    }
    return since;
}

int TestChatList::requestCount(const QString &path)
{
    // Counts every logged request to the path, whatever its method or status. Held requests are
    // already logged, with a null status until they are released, as the tests below check.
    return int(m_fx.server.requests(path).size());
}

// Until the start has fetched the list and the first connect's sync has run.
void TestChatList::waitUntilSettled(ChatListScreenState &page)
{
    // loading() turning false means the start's fetch has ended; waiting for the connection covers
    // the connect's sync, and waitForIdle flushes the cache writes it made.
    QTRY_VERIFY(!page.loading());
    QTRY_VERIFY(m_chat->isConnected());
    DatabaseWorker::instance().waitForIdle();
}

// ---- Start

void TestChatList::startShowsCachedRoomsBeforeTheServer()
{
    cacheRooms({oiChat, kalleChat});
    signIn();
    // The next room list answer is a 500 and is held, so the server's list never arrives during
    // this test; the rows checked below can only come from the cache.
    m_fx.server.setNextAnswer(
        {.path = QStringLiteral("/api/chats"), .status = 500, .body = QJsonObject(), .held = true});
    const auto page = makePage();
    QAbstractItemModelTester tester(page->rooms());

    // Matches the times from cacheRooms: oi at -100 s is newer than kalle at -101 s.
    QTRY_COMPARE(column(*page->rooms(), ChatRoomListModel::IdRole), (QStringList{oiChat, kalleChat}));
    QVERIFY(!page->loading());
    // The prefetch of the cached rooms has run while the room list is still held.
    bool prefetched = false;
    // The flag latches the first success across QTRY retries, so a later call to take() that finds
    // nothing cannot undo it.
    QTRY_VERIFY(prefetched = prefetched || m_prefetch->take(oiChat).has_value());
    const QString chats = QStringLiteral("/api/chats");
    // Either the list request has not been made yet or it is still held: the cached rows appeared
    // without the server's answer.
    QVERIFY(requestCount(chats) == 0 ||
            m_fx.server.requests(chats).first()[QStringLiteral("status")].isNull());
    QTRY_VERIFY(requestCount(chats) >= 1);
    QVERIFY(m_fx.server.requests(chats).first()[QStringLiteral("status")].isNull());
    // The page counts as ready even though the room list request is still unanswered.
    QVERIFY(page->chatReady());
    // Exactly one answer was held; releasing it lets the 500 go out before cleanup.
    QCOMPARE(m_fx.server.releaseHeld(), 1);
}

void TestChatList::startWithoutTokenStops()
{
    const auto page = makePage();
    QTRY_VERIFY(!page->loading());
    // Without a stored token the start ends with this error text and the page stays not ready.
    QCOMPARE(page->errorText(), QStringLiteral("Verbindung zum Chat-Server fehlgeschlagen"));
    QVERIFY(!page->chatReady());
    // Neither a window return nor a connect signal may cause a request or a socket connection
    // while the page is not ready.
    emit m_window.resumed();
    emit m_chat->onSocketConnect();
    QCOMPARE(m_fx.apiRequests(), QJsonArray());
    QCOMPARE(SocketDouble(m_fx.server).connections(), QJsonArray());
    QCOMPARE(m_chat->isConnected(), false);
}

// ---- Keeping the cache

void TestChatList::reconnectGapIsSyncedFromTheOldCursor()
{
    cacheRooms({kalleChat});
    const QString t0 = timeText(0);
    // The cursor at t0 is newer than the cached last message at -100 s.
    QVERIFY(QCoro::waitFor(m_cache->setSyncCursor(kalleChat, t0)));
    signIn();
    // The quiet prefetcher makes no message requests, so every request with "since" counted here
    // comes from the sync.
    const auto page = makePage(true);
    waitUntilSettled(*page);
    QTRY_COMPARE(sinceRequests(kalleChat).size(), 1);

    // While the socket is down, three messages reach the server; the fourth comes live at the
    // reconnect and may beat the sync.
    SocketDouble sockets(m_fx.server);
    // Taken before the drop, so a new connection can be told apart from the old ones.
    const int connections = int(sockets.connections().size());
    addMessages(kalleChat,
                {{QStringLiteral("gap-1"), 1}, {QStringLiteral("gap-2"), 2}, {QStringLiteral("gap-3"), 3}});
    sockets.disconnectSockets(true);
    QTRY_VERIFY(sockets.connections().size() > connections && m_chat->isConnected());
    // live-4 at 4 s is newer than every gap message.
    m_fx.server.emitEvent(QStringLiteral("message:new"), messageJson(kalleChat, QStringLiteral("live-4"), 4));

    QTRY_COMPARE(sinceRequests(kalleChat).size(), 2);
    const QJsonObject query = sinceRequests(kalleChat).at(1)[QStringLiteral("query")].toObject();
    // The second sync starts from t0 with a limit of 500: the first sync found nothing after t0
    // and left the cursor where it was.
    QCOMPARE(query, (QJsonObject{{"since", t0}, {"limit", "500"}}));
    const QSet<QString> expected{"gap-1", "gap-2", "gap-3", "live-4"};
    QTRY_VERIFY(cachedIds(kalleChat).contains(expected));
    // The newest time fetched; the live message's later time moved nothing.
    QTRY_COMPARE(cursor(kalleChat), std::optional<QString>(timeText(3)));

    // A live message for a chat without a cursor leaves it without one.
    m_fx.server.emitEvent(QStringLiteral("message:new"), messageJson(oiChat, QStringLiteral("live-oi"), 9));
    QTRY_VERIFY(cachedIds(oiChat).contains(QStringLiteral("live-oi")));
    QCOMPARE(cursor(oiChat), std::nullopt);
}

void TestChatList::syncSkipsChatsWithoutCursorAndOutlivesAFailure()
{
    signIn();
    // Connects the chat service directly; no page exists, so the sync below runs only when the
    // test calls it.
    QVERIFY(m_fx.signIn(*m_chat, ChatRestFixture::aliceToken, ChatRestFixture::aliceId));
    QTRY_VERIFY(m_chat->isConnected());
    // kalleChat gets no cursor and must be skipped.
    cacheRooms({globalChat, kalleChat, oiChat});
    QVERIFY(QCoro::waitFor(m_cache->setSyncCursor(globalChat, timeText(0))));
    QVERIFY(QCoro::waitFor(m_cache->setSyncCursor(oiChat, timeText(0))));
    addMessages(globalChat, {{QStringLiteral("g-new"), 5}});
    addMessages(kalleChat, {{QStringLiteral("k-new"), 5}});
    addMessages(oiChat, {{QStringLiteral("o-new"), 6}});
    // Only globalChat's next message request fails with a 500.
    m_fx.server.setNextAnswer({.path = QStringLiteral("/api/chats/%1/messages").arg(globalChat),
                               .status = 500,
                               .body = QJsonObject()});

    // Runs the free sync function directly and waits for it to end.
    QCoro::waitFor(syncCachedChats(m_chat.get(), m_cache.get()));

    // The failed chat was asked once and keeps its cursor, the chat without a cursor is never
    // asked, and oiChat is still synced after the failure, its cursor moving to o-new's time at 6
    // s.
    QCOMPARE(sinceRequests(globalChat).size(), 1);
    QCOMPARE(m_fx.server.requests(QStringLiteral("/api/chats/%1/messages").arg(kalleChat)), QJsonArray());
    QCOMPARE(sinceRequests(oiChat).size(), 1);
    QCOMPARE(cursor(globalChat), std::optional<QString>(timeText(0)));
    QCOMPARE(cursor(kalleChat), std::nullopt);
    QCOMPARE(cursor(oiChat), std::optional<QString>(timeText(6)));
    // Two rows are expected for oiChat once o-new has been fetched.
    QCOMPARE(cachedCount(oiChat), 2);
}

void TestChatList::syncEndsWhenTheSocketDrops()
{
    QVERIFY(m_fx.signIn(*m_chat, ChatRestFixture::aliceToken, ChatRestFixture::aliceId));
    QTRY_VERIFY(m_chat->isConnected());
    cacheRooms({globalChat, oiChat});
    for (const QString &chatId : {globalChat, oiChat})
        QVERIFY(QCoro::waitFor(m_cache->setSyncCursor(chatId, timeText(0))));
    // globalChat's answer carries g-1 at 1 s and is held, so the run is stopped at its first chat.
    m_fx.server.setNextAnswer({.path = QStringLiteral("/api/chats/%1/messages").arg(globalChat),
                               .body = QJsonArray{messageJson(globalChat, QStringLiteral("g-1"), 1)},
                               .held = true});
    // The run is started without being awaited, so the socket can drop while it waits.
    QCoro::Task<> run = syncCachedChats(m_chat.get(), m_cache.get());
    QTRY_COMPARE(sinceRequests(globalChat).size(), 1);
    m_chat->disconnectSocket();
    QCOMPARE(m_fx.server.releaseHeld(), 1);
    QCoro::waitFor(std::move(run));

    // The answer already requested still counts after the drop: the cursor moves to g-1's time.
    // oiChat, next in line, is never asked.
    QCOMPARE(cursor(globalChat), std::optional<QString>(timeText(1)));
    QCOMPARE(sinceRequests(oiChat), QJsonArray());
}

void TestChatList::syncEndsWithTheSession()
{
    QVERIFY(m_fx.signIn(*m_chat, ChatRestFixture::aliceToken, ChatRestFixture::aliceId));
    QTRY_VERIFY(m_chat->isConnected());
    cacheRooms({globalChat, oiChat});
    for (const QString &chatId : {globalChat, oiChat})
        QVERIFY(QCoro::waitFor(m_cache->setSyncCursor(chatId, timeText(0))));
    addMessages(oiChat, {{QStringLiteral("o-1"), 1}});
    // Same setup as the drop test, except that oiChat has o-1 waiting on the server.
    m_fx.server.setNextAnswer({.path = QStringLiteral("/api/chats/%1/messages").arg(globalChat),
                               .body = QJsonArray{messageJson(globalChat, QStringLiteral("g-1"), 1)},
                               .held = true});
    QCoro::Task<> run = syncCachedChats(m_chat.get(), m_cache.get());
    QTRY_COMPARE(sinceRequests(globalChat).size(), 1);
    // Signed out and straight back in: the run belongs to the ended session.
    m_chat->clearSession();
    QVERIFY(m_fx.signIn(*m_chat, ChatRestFixture::aliceToken, ChatRestFixture::aliceId));
    QTRY_VERIFY(m_chat->isConnected());
    QCOMPARE(m_fx.server.releaseHeld(), 1);
    QCoro::waitFor(std::move(run));

    // The answer that arrives in the new session is ignored: the cursor stays at t0, oiChat is
    // never asked and o-1 never reaches the cache.
    QCOMPARE(cursor(globalChat), std::optional<QString>(timeText(0)));
    QCOMPARE(sinceRequests(oiChat), QJsonArray());
    QCOMPARE(cachedCount(oiChat), 1);
}

void TestChatList::syncTriggersDuringARunGiveOneFollowUp()
{
    cacheRooms({globalChat});
    QVERIFY(QCoro::waitFor(m_cache->setSyncCursor(globalChat, timeText(0))));
    signIn();
    // The connect's sync is held at its request; three returns of the window come meanwhile.
    m_fx.server.setNextAnswer({.path = QStringLiteral("/api/chats/%1/messages").arg(globalChat),
                               .body = QJsonArray(),
                               .held = true});
    const auto page = makePage(true);
    QTRY_COMPARE(sinceRequests(globalChat).size(), 1);
    // Three returns while the sync is held.
    for (int i = 0; i < 3; ++i)
        emit m_window.resumed();
    QCOMPARE(m_fx.server.releaseHeld(), 1);
    // Releasing the held answer leads to a second sync request.
    QTRY_COMPARE(sinceRequests(globalChat).size(), 2);
    // Waits until the follow-up's answer is logged, then confirms that no third request came: the
    // three returns were merged into one follow-up.
    QTRY_VERIFY(!sinceRequests(globalChat).last()[QStringLiteral("status")].isNull());
    QCOMPARE(sinceRequests(globalChat).size(), 2);
}

void TestChatList::resumeFetchesAndSyncs()
{
    cacheRooms({globalChat});
    QVERIFY(QCoro::waitFor(m_cache->setSyncCursor(globalChat, timeText(0))));
    signIn();
    // Counts publications of the room list.
    QSignalSpy published(m_chat.get(), &ChatService::onRooms);
    const auto page = makePage(true);
    // The start's fetch and the connect's.
    QTRY_COMPARE(published.count(), 2);
    QTRY_COMPARE(sinceRequests(globalChat).size(), 1);
    const QString chats = QStringLiteral("/api/chats");
    // Baseline of list fetches before the returns.
    const int fetches = requestCount(chats);

    // A failed fetch publishes nothing, so the cached rooms stay for the syncs.
    m_fx.server.setNextAnswer({.path = chats, .status = 500, .body = QJsonObject(), .delayMs = 1500});
    for (int i = 0; i < 5; ++i)
        emit m_window.resumed();
    // Five returns give two fetches: the one in flight and one follow-up.
    QTRY_COMPARE(requestCount(chats), fetches + 2);
    // Once the last fetch has its status, the count is checked again to show that no third fetch
    // followed.
    QTRY_VERIFY(!m_fx.server.requests(chats).last()[QStringLiteral("status")].isNull());
    QCOMPARE(requestCount(chats), fetches + 2);
    // Two more syncs after the connect's one, even though the fetches failed.
    QTRY_COMPARE(sinceRequests(globalChat).size(), 3);

    // Not connected: a return reconnects first.
    m_chat->disconnectSocket();
    QVERIFY(!m_chat->isConnected());
    emit m_window.resumed();
    QTRY_VERIFY(m_chat->isConnected());
}

void TestChatList::resumeBeforeChatReadyDoesNothing()
{
    // No sign-in, so the page never becomes ready.
    const auto page = makePage();
    QTRY_VERIFY(!page->loading());
    for (int i = 0; i < 5; ++i)
        emit m_window.resumed();
    // Five returns cause no API request and no socket connection.
    QCOMPARE(m_fx.apiRequests(), QJsonArray());
    QCOMPARE(SocketDouble(m_fx.server).connections(), QJsonArray());
}

// ---- Search

void TestChatList::searchWaitsForTheLastKey_data()
{
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("sent");

    // Each key is followed by 349 ms, one short of the 350 ms delay, and one more millisecond then
    // ends the delay after the last key. Queries under two characters after trimming send nothing:
    // " a  " trims to "a". A blank inside the query is kept and percent-encoded with the umlaut.
    // Going back from "an" to "a" cancels the pending search.
    QTest::newRow("two letters") << QStringList{"a", "an"} << "q=an";
    QTest::newRow("one letter") << QStringList{"a"} << "";
    QTest::newRow("blanks around one letter") << QStringList{" a  "} << "";
    QTest::newRow("umlaut and blank") << QStringList{"ä", "ä ", "ä b"} << "q=%C3%A4%20b";
    QTest::newRow("back to one letter") << QStringList{"an", "a"} << "";
}

void TestChatList::searchWaitsForTheLastKey()
{
    QFETCH(QStringList, keys);
    QFETCH(QString, sent);
    signIn();
    const auto page = makePage();
    QTRY_VERIFY(!page->loading());
    // The page's first timer is the search debounce.
    ManualTimer *timer = m_timers.first();
    const QString search = QStringLiteral("/api/users/search");
    for (const QString &key : keys) {
        page->setSearchText(key);
        // Each key restarts the delay, so 349 ms after any key is never enough.
        timer->advance(std::chrono::milliseconds(349));
    }
    QCOMPARE(requestCount(search), 0);
    // Exactly 350 ms after the last key.
    timer->advance(std::chrono::milliseconds(1));
    if (sent.isEmpty()) {
        // For a short query the timer is stopped, nothing counts as searching and no empty-result
        // text shows.
        QVERIFY(!timer->isActive());
        QVERIFY(!page->searching());
        QCOMPARE(page->noContactsText(), QString());
        QCOMPARE(requestCount(search), 0);
        return;
    }
    QCOMPARE(timer->interval(), std::chrono::milliseconds(350));
    QTRY_COMPARE(requestCount(search), 1);
    // Compares the raw query string, so its encoding is checked too.
    QCOMPARE(m_fx.server.requests(search).first()[QStringLiteral("rawQuery")].toString(), sent);
}

void TestChatList::lateSearchAnswerIsDropped()
{
    signIn();
    const auto page = makePage();
    QTRY_VERIFY(!page->loading());
    ManualTimer *timer = m_timers.first();
    const QString search = QStringLiteral("/api/users/search");
    const QJsonObject anton{{"id", "u-anton"}, {"displayName", "Anton"}};
    const QJsonObject anna{{"id", "u-anna"}, {"displayName", "Anna"}};
    // Queued answers are used in order: the first search gets Anton and is held, the second gets
    // Anna at once.
    m_fx.server.setNextAnswer({.path = search, .body = QJsonArray{anton}, .held = true});
    m_fx.server.setNextAnswer({.path = search, .body = QJsonArray{anna}});

    page->setSearchText(QStringLiteral("an"));
    timer->advance(ChatListScreenState::searchDelay);
    QTRY_COMPARE(requestCount(search), 1);
    page->setSearchText(QStringLiteral("ann"));
    timer->advance(ChatListScreenState::searchDelay);
    // The newer search is answered while the older one is still held.
    QTRY_COMPARE(column(*page->searchResults(), ChatUserListModel::DisplayNameRole), QStringList{"Anna"});
    QCOMPARE(m_fx.server.releaseHeld(), 1);
    QTRY_VERIFY(!m_fx.server.requests(search).first()[QStringLiteral("status")].isNull());
    QTRY_VERIFY(m_fx.server.requests(search).size() == 2);
    // After the held answer for "an" comes back, the list still shows Anna: the older answer was
    // dropped.
    QCOMPARE(column(*page->searchResults(), ChatUserListModel::DisplayNameRole), QStringList{"Anna"});

    // Clearing drops an answer still on its way.
    m_fx.server.setNextAnswer({.path = search, .body = QJsonArray{anton}, .held = true});
    page->setSearchText(QStringLiteral("ant"));
    timer->advance(ChatListScreenState::searchDelay);
    QTRY_COMPARE(requestCount(search), 3);
    // Cleared before the held answer for "ant" returns.
    page->clearSearch();
    QCOMPARE(m_fx.server.releaseHeld(), 1);
    QTRY_VERIFY(!m_fx.server.requests(search).last()[QStringLiteral("status")].isNull());
    // The late answer leaves the results empty and searching off.
    QCOMPARE(page->searchResults()->rowCount(), 0);
    QVERIFY(!page->searching());
}

void TestChatList::searchResults_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("noContacts");

    // Kalle already has a direct chat with Alice: his row is the way to him.
    QTest::newRow("partner left out")
        << "kal" << 200 << QStringList{} << "Keine Kontakte gefunden für \"kal\"";
    QTest::newRow("found") << "jul" << 200 << QStringList{"Jule"} << "";
    // A failed search shows the same no-contacts text as an empty one.
    QTest::newRow("failed") << "an" << 500 << QStringList{} << "Keine Kontakte gefunden für \"an\"";
}

void TestChatList::searchResults()
{
    QFETCH(QString, query);
    QFETCH(int, status);
    QFETCH(QStringList, shown);
    QFETCH(QString, noContacts);
    signIn();
    const auto page = makePage();
    QAbstractItemModelTester tester(page->searchResults());
    // Waits until Kalle's direct chat is in the list, which the partner row below depends on.
    QTRY_VERIFY(page->allRooms()->findRoom(kalleChat).has_value());
    if (status != 200)
        m_fx.server.setNextAnswer(
            {.path = QStringLiteral("/api/users/search"), .status = status, .body = QJsonObject()});

    page->setSearchText(query);
    // Searching turns on as soon as text is set, before the delay ends, and no empty-result text
    // shows meanwhile.
    QVERIFY(page->searching());
    QCOMPARE(page->noContactsText(), QString());
    m_timers.first()->advance(ChatListScreenState::searchDelay);
    QTRY_VERIFY(!page->searching());
    QCOMPARE(column(*page->searchResults(), ChatUserListModel::DisplayNameRole), shown);
    QCOMPARE(page->showContactResults(), !shown.isEmpty());
    QCOMPARE(page->noContactsText(), noContacts);
}

// ---- Opening chats

void TestChatList::openingWithTheSplit()
{
    signIn();
    QVERIFY(m_fx.signIn(*m_chat, ChatRestFixture::aliceToken, ChatRestFixture::aliceId));
    // Four new groups without messages: the last two lie beyond the six the list prefetches.
    QStringList groups;
    // createGroup gives the new chat's id; a failure leaves an empty string in the list.
    for (const char *name : {"G1", "G2", "G3", "G4"})
        groups.append(
            QCoro::waitFor(m_chat->createGroup(name, {ChatRestFixture::berndId})).value_or(QString()));
    // The split context watches the same router the page navigates with.
    ChatSplitContext split(m_shell->router);
    const auto page = makePage(false, &split);
    QTRY_VERIFY(page->allRooms()->findRoom(groups.last()).has_value() && m_chat->isConnected());
    const QString lastGroup = QStringLiteral("/api/chats/%1/messages").arg(groups.last());
    // No message request yet for G4, since it lies beyond the prefetched rooms.
    QCOMPARE(requestCount(lastGroup), 0);
    // With the split, opening replaces the location instead of pushing, so nothing can be popped.
    page->openChat(groups.last());
    QCOMPARE(m_shell->router.location(),
             QStringLiteral("/chat/%1?title=G4&chatType=group").arg(groups.last()));
    QVERIFY(!m_shell->router.canPop());
    // Opening G4 loads its messages once.
    QTRY_COMPARE(requestCount(lastGroup), 1);
    QCOMPARE(split.selectedChatId(), groups.last());
    // The selected id's row is found by position in the IdRole column.
    const QModelIndex selected = page->allRooms()->index(
        int(column(*page->allRooms(), ChatRoomListModel::IdRole).indexOf(groups.last())));
    QVERIFY(page->allRooms()->data(selected, ChatRoomListModel::SelectedRole).toBool());

    // The title is percent-encoded in the query: '+' becomes %2B, '&' becomes %26 and blanks
    // become %20.
    page->openChat(eventChat);
    QCOMPARE(
        m_shell->router.location(),
        QStringLiteral("/chat/chat-event-101?title=Stahlkappe%20%2B%20Rotz%20%26%20Wasser&chatType=event"));
    page->openChat(globalChat);
    // When a room has an avatar, its percent-encoded URL is added as the last query parameter.
    const QString avatar = page->allRooms()->findRoom(globalChat)->avatarUrl.value_or(QString());
    QVERIFY(avatar.endsWith(QLatin1StringView("/uploads/chats/kneipe.png")));
    QCOMPARE(m_shell->router.location(),
             QStringLiteral("/chat/chat-global?title=Punk-Kneipe&chatType=group&avatarUrl=") +
                 QString::fromLatin1(QUrl::toPercentEncoding(avatar)));
}

void TestChatList::openingWithoutTheSplitPushes()
{
    signIn();
    const auto page = makePage();
    QTRY_VERIFY(page->allRooms()->findRoom(oiChat).has_value());
    // Without the split, opening pushes, so the router can pop back; '!' in the title becomes %21.
    page->openChat(oiChat);
    QCOMPARE(m_shell->router.location(),
             QStringLiteral("/chat/chat-oi?title=Oi%21%20Ruhrpott&chatType=group"));
    QVERIFY(m_shell->router.canPop());
    // Without a split context no row is marked selected.
    for (int row = 0; row < page->allRooms()->rowCount(); ++row)
        QVERIFY(
            !page->allRooms()->data(page->allRooms()->index(row), ChatRoomListModel::SelectedRole).toBool());
}

void TestChatList::searchResultOpensTheDirectChat()
{
    signIn();
    ChatSplitContext split(m_shell->router);
    const auto page = makePage(false, &split);
    // The socket's connect fetches the list again; on a busy machine it comes late.
    waitUntilSettled(*page);
    page->setSearchText(QStringLiteral("jul"));
    m_timers.first()->advance(ChatListScreenState::searchDelay);
    QTRY_COMPARE(page->searchResults()->rowCount(), 1);
    // Waits for the network to settle so that the fetch count taken next stays stable.
    QTRY_VERIFY(networkSettled(m_fx.network));
    const int fetches = requestCount(QStringLiteral("/api/chats"));

    // Opens by user id, not chat id; the page has to create the direct chat first.
    page->openSearchResult(ChatRestFixture::juleId);
    QTRY_VERIFY(m_shell->router.location().startsWith(QLatin1StringView("/chat/chat-direct-")));
    QVERIFY(m_shell->router.location().endsWith(QLatin1StringView("?title=Jule&chatType=direct")));
    QStringList order;
    const QJsonArray requests = m_fx.apiRequests();
    // Collects only the direct chat creations and the list fetches, in log order.
    for (const QJsonValue &request : requests) {
        const QString line = request[QStringLiteral("method")].toString() + QLatin1Char(' ') +
                             request[QStringLiteral("path")].toString();
        if (line == QLatin1StringView("POST /api/chats/direct") ||
            line == QLatin1StringView("GET /api/chats"))
            order.append(line);
    }
    // mid(fetches) skips the fetches from before; the chat is created first and the list is
    // fetched after it.
    QCOMPARE(order.mid(fetches), (QStringList{"POST /api/chats/direct", "GET /api/chats"}));
    // Opening a search result clears both the query and the results.
    QCOMPARE(page->query(), QString());
    QCOMPARE(page->searchResults()->rowCount(), 0);
}

void TestChatList::groupSheetCreatesTheGroup()
{
    signIn();
    ChatSplitContext split(m_shell->router);
    const auto page = makePage(false, &split);
    QTRY_VERIFY(page->chatReady());
    page->newGroupChat();
    QPointer<NewGroupSheetState> sheet = page->groupSheet();
    QVERIFY(sheet);
    // The sheet's debounce timer is the newest one, made when the sheet opened.
    ManualTimer *timer = lastTimer();
    QAbstractItemModelTester results(sheet->results());

    // Picks Jule, then Bernd, each from its own search.
    for (const auto &[query, name] : {std::pair{"jul", "Jule"}, std::pair{"ber", "Bernd"}}) {
        sheet->setSearchText(QString::fromLatin1(query));
        timer->advance(NewGroupSheetState::searchDelay);
        QTRY_COMPARE(column(*sheet->results(), ChatUserListModel::DisplayNameRole), QStringList{name});
        sheet->toggle(
            sheet->results()->data(sheet->results()->index(0), ChatUserListModel::IdRole).toString());
    }
    // Picked again from a new search: the pick goes.
    sheet->setSearchText(QStringLiteral("jul"));
    timer->advance(NewGroupSheetState::searchDelay);
    QTRY_COMPARE(column(*sheet->results(), ChatUserListModel::DisplayNameRole), QStringList{"Jule"});
    // Jule shows as picked in a new search, because picks outlive the result list.
    QVERIFY(sheet->results()->data(sheet->results()->index(0), ChatUserListModel::PickedRole).toBool());
    // Toggling twice unpicks Jule and picks her again, which moves her behind Bernd in the picked
    // list.
    sheet->toggle(ChatRestFixture::juleId);
    sheet->toggle(ChatRestFixture::juleId);
    QCOMPARE(column(*sheet->picked(), ChatUserListModel::DisplayNameRole), (QStringList{"Bernd", "Jule"}));
    // The label counts the two picked members.
    QCOMPARE(sheet->createLabel(), QStringLiteral("Gruppe erstellen (2 Mitglieder)"));

    // A name of blanks only is refused and the sheet stays open.
    sheet->setName(QStringLiteral("   "));
    sheet->create();
    QVERIFY(page->groupSheet());
    // The name is trimmed to "Tresen" before the group is created, and the sheet closes.
    sheet->setName(QStringLiteral(" Tresen "));
    sheet->create();
    QVERIFY(!page->groupSheet());
    QTRY_VERIFY(m_shell->router.location().startsWith(QLatin1StringView("/chat/chat-group-")));
    QVERIFY(m_shell->router.location().endsWith(QLatin1StringView("?title=Tresen&chatType=group")));
    const QJsonArray created = m_fx.server.requests(QStringLiteral("/api/chats/group"));
    QCOMPARE(created.size(), 1);
    // memberIds follow the picked order: Bernd, then Jule.
    QCOMPARE(created.first()[QStringLiteral("body")].toObject(),
             (QJsonObject{{"name", "Tresen"},
                          {"memberIds", QJsonArray{ChatRestFixture::berndId, ChatRestFixture::juleId}}}));
    // The server's list of contract failures stays empty for these requests.
    QCOMPARE(m_fx.server.contractFailures(), QJsonArray());
}

// ---- Rows

void TestChatList::rowsShowUnreadAndVoice()
{
    // Seven participants; the first has no name.
    QJsonArray seven;
    for (int i = 1; i <= 7; ++i)
        seven.append(QJsonObject{{"identity", QStringLiteral("u%1").arg(i)},
                                 {"name", i == 1 ? QString() : QStringLiteral("Gast %1").arg(i)},
                                 {"avatarUrl", QJsonValue::Null}});
    m_fx.server.control("POST", QStringLiteral("/__test/voice/participants"),
                        QJsonObject{{"chatId", oiChat}, {"participants", seven}});
    signIn();
    const auto page = makePage();
    QAbstractItemModelTester tester(page->allRooms());
    ChatRoomListModel &rooms = *page->allRooms();
    const auto rowOf = [&](const QString &chatId) {
        return rooms.index(int(column(rooms, ChatRoomListModel::IdRole).indexOf(chatId)));
    };
    QTRY_VERIFY(rooms.findRoom(oiChat) && rooms.findRoom(kalleChat));
    // Five cells are shown and the remaining 7 - 5 = 2 show as "+2".
    QTRY_COMPARE(rooms.data(rowOf(oiChat), ChatRoomListModel::VoiceMoreRole).toString(),
                 QStringLiteral("+2"));
    const QVariantList cells = rooms.data(rowOf(oiChat), ChatRoomListModel::VoiceCellsRole).toList();
    QCOMPARE(cells.size(), 5);
    // A participant without a name shows "?".
    QCOMPARE(cells.first().toMap().value("name"), QVariant(QStringLiteral("?")));
    QCOMPARE(cells.last().toMap().value("name"), QVariant(QStringLiteral("Gast 5")));
    // Kalle's chat has no participants and no cells.
    QCOMPARE(rooms.data(rowOf(kalleChat), ChatRoomListModel::VoiceCellsRole).toList(), QVariantList());

    // Clearing the list on the server and asking again empties both the cells and the "+2" text.
    m_fx.server.control("POST", QStringLiteral("/__test/voice/participants"),
                        QJsonObject{{"chatId", oiChat}, {"participants", QJsonArray()}});
    m_chat->requestVoiceParticipants(oiChat);
    QTRY_COMPARE(rooms.data(rowOf(oiChat), ChatRoomListModel::VoiceCellsRole).toList(), QVariantList());
    QCOMPARE(rooms.data(rowOf(oiChat), ChatRoomListModel::VoiceMoreRole).toString(), QString());

    ChatRoom many = *rooms.findRoom(oiChat);
    many.unreadCount = 1234;
    // A single edited room replaces the rows; the unread count comes back as the full number 1234,
    // not shortened.
    rooms.setRooms({many});
    QCOMPARE(rooms.data(rooms.index(0), ChatRoomListModel::UnreadCountRole).toLongLong(), 1234);
    // The preview is the last message from the server's data for oiChat.
    QCOMPARE(rooms.data(rooms.index(0), ChatRoomListModel::PreviewRole).toString(),
             QStringLiteral("Neue Platte ist raus"));
}

// ---- Split context

void TestChatList::splitContextNotifiesOnlyNewIds()
{
    DesktopShellState &shell = *m_shell->root->shell();
    ChatSplitContext split(m_shell->router);
    QSignalSpy changed(&split, &ChatSplitContext::selectedChatIdChanged);
    QCOMPARE(split.selectedChatId(), QString());

    const auto open = [&](const QString &chatId, const QString &title) {
        // Opens through the desktop shell, which the split context follows via the router.
        shell.openChat({.chatId = chatId, .title = title, .avatarUrl = std::nullopt, .chatType = "group"});
    };
    // An id containing a slash is kept as it is.
    open(QStringLiteral("a/b"), QStringLiteral("Eins"));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(split.selectedChatId(), QStringLiteral("a/b"));
    // The same id with another title does not notify again.
    open(QStringLiteral("a/b"), QStringLiteral("Zwei"));
    QCOMPARE(changed.count(), 1);
    open(QStringLiteral("c"), QStringLiteral("Zwei"));
    QCOMPARE(changed.count(), 2);
    // Going back to the list clears the selection and notifies a third time.
    m_shell->router.go(QStringLiteral("/chats"));
    QCOMPARE(changed.count(), 3);
    QCOMPARE(split.selectedChatId(), QString());
}

// QTEST_MAIN creates the application and runs every private slot; the moc include is needed
// because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestChatList)
#include "tst_chat_list.moc"
