/*
 * Sets up, for each test, the services behind a chat page against the test server. Tests get
 * helpers to open pages, seed the cache, queue and server, push socket events, and read back
 * requests and cache state. `initTestCase` starts the server and socket double once. `init` resets
 * the fixture, then builds the services in dependency order, and `cleanup` destroys dependents
 * first. `openPage` stores a reveal counter per page, which `waitLoaded` later polls.
 */
#include "conversation_test.h"

#include "navigation/router.h"
#include "platform/session_keys.h"
#include "services/store/database/database_worker.h"
#include "services/store/message_cache_service.h"
#include "services/store/offline_queue_service.h"

#include <QTest>

void ConversationTest::initTestCase()
{
    // If the server does not start, the test class stops here with the server's error text.
    QVERIFY2(m_fx.start(), qPrintable(m_fx.server.errorText()));
    m_sockets = std::make_unique<SocketDouble>(m_fx.server);
}

void ConversationTest::init()
{
    // The server and preferences are reset before any new service is built on them.
    m_fx.reset();
    m_reveals.clear();
    m_returnTo.reset();
    m_cardActions = std::make_unique<CardActionService>(*m_fx.appServer);
    m_calls.clear();
    m_audio.made.clear();
    m_services = std::make_unique<ChatScreenFixture>(m_fx);
    // Each test starts at the same fixed time, so clock-based results repeat from run to run.
    m_services->now = timeAt(10'000);
    // Prefetch uses the cache, queue and chat owned by `m_services`, so it is built after them.
    // `cleanup` destroys it first.
    m_prefetch = std::make_unique<ChatPrefetchService>(
        ChatPrefetchService::Dependencies{.cache = *m_services->cache,
                                          .queue = m_services->queue.get(),
                                          .chat = m_services->chat.get(),
                                          .preferences = &m_fx.preferences});
    m_soundEffects = std::make_unique<FakeSoundEffects>();
    m_sounds = std::make_unique<ChatSoundService>(ChatSoundService::Options{
        .preferences = &m_fx.preferences, .sounds = m_soundEffects.get(), .eraserStopTimer = {}});
    // A store that fails to open fails the test before it runs.
    QVERIFY(m_services->init());
}

void ConversationTest::cleanup()
{
    // Services that refer into `m_services` are destroyed before it.
    m_prefetch.reset();
    m_sounds.reset();
    m_soundEffects.reset();
    m_services.reset();
}

std::unique_ptr<ChatScreenState> ConversationTest::openPage(const QString &chatId, const QString &chatType,
                                                            const std::optional<QString> &avatarUrl,
                                                            const std::optional<QString> &title)
{
    ChatScreenFixture::Dependencies deps = m_services->dependencies();
    deps.timeline.conversation.prefetch = m_prefetch.get();
    // The page and the conversation share one sound service.
    deps.page.sounds = deps.timeline.conversation.sounds = m_sounds.get();
    deps.page.router = m_router;
    deps.timeline.cards = m_cardActions.get();
    deps.timeline.audio = &m_audio;
    deps.page.openCallPage = [this](CallPageRequest request) { m_calls.append(std::move(request)); };
    std::unique_ptr<RevealCount> reveals;
    // The counter attaches inside `beforeLoad`, so reveals requested while the load runs are
    // counted as well.
    auto page = ChatScreenFixture::open(ChatScreenState::Inputs{.chatId = chatId,
                                                                .title = title,
                                                                .avatarUrl = avatarUrl,
                                                                .chatType = chatType,
                                                                .returnTo = m_returnTo},
                                        std::move(deps), [&reveals](ChatTimeline &timeline) {
                                            reveals = std::make_unique<RevealCount>(timeline);
                                        });
    // Entries are keyed by page address and are only cleared in `init`, so a later page at the
    // same address replaces the older entry.
    m_reveals[page.get()] = std::move(reveals);
    return page;
}

void ConversationTest::connectChat()
{
    QVERIFY(m_fx.signIn(*m_services->chat, ChatRestFixture::aliceToken, ChatRestFixture::aliceId));
    QTRY_VERIFY(m_services->chat->isConnected());
}

void ConversationTest::waitLoaded(ChatScreenState &page, int reveals)
{
    // `at` throws for a page that `openPage` did not open.
    const RevealCount *revealed = m_reveals.at(&page).get();
    // The load runs against the double and the database thread: slow on a busy machine.
    QTRY_COMPARE_WITH_TIMEOUT(revealed->size(), reveals, 60000);
    // Once the expected number of reveals is reached, the load must already have ended, otherwise
    // the test fails.
    QVERIFY(!page.timeline()->loading());
    page.timeline()->markRevealed();
}

void ConversationTest::cacheMessages(const QList<ChatMessage> &messages)
{
    QVERIFY(QCoro::waitFor(m_services->cache->upsertMessages(messages)));
}

void ConversationTest::enqueue(const QString &localId, const QString &body)
{
    QVERIFY(QCoro::waitFor(m_services->queue->enqueue(localId, kalleChat, body)));
}

void ConversationTest::push(const QString &event, const QJsonObject &payload)
{
    // Fails the test unless `push` returns a positive number.
    QVERIFY(m_sockets->push({.event = event, .args = QJsonArray{payload}}) > 0);
}

QJsonArray ConversationTest::messageRequests(const QString &chatId)
{
    return m_fx.server.requests(QStringLiteral("/api/chats/%1/messages").arg(chatId));
}

std::optional<QString> ConversationTest::cursor(const QString &chatId)
{
    DatabaseWorker::instance().waitForIdle();
    const ApiResult<std::optional<QString>> read = QCoro::waitFor(m_services->cache->getSyncCursor(chatId));
    // A failed read becomes "<unreadable>", so it cannot be mistaken for a missing cursor or match
    // a real one.
    return read.ok() ? read.value() : std::optional<QString>(QStringLiteral("<unreadable>"));
}

QHash<QString, QStringList> ConversationTest::cachedRows(const QString &chatId)
{
    return m_services->cachedRows(chatId);
}

void ConversationTest::answerMessages(const QJsonArray &answer, bool held, const QString &chatId)
{
    // This only replaces the next answer on the given chat's messages path.
    m_fx.server.setNextAnswer(
        {.path = QStringLiteral("/api/chats/%1/messages").arg(chatId), .body = answer, .held = held});
}

void ConversationTest::addServerMessages(const QList<ChatMessage> &messages)
{
    QJsonArray list;
    // Only id, createdAt, senderId and body are sent to the server; other message fields are left
    // out.
    for (const ChatMessage &message : messages)
        list.append(QJsonObject{{QStringLiteral("id"), message.id},
                                {QStringLiteral("createdAt"), message.createdAt.toIsoString()},
                                {QStringLiteral("senderId"), message.senderId},
                                {QStringLiteral("body"), message.body}});
    const QJsonValue answer = m_fx.server.control(
        "POST", QStringLiteral("/__test/chat/messages"),
        QJsonObject{{QStringLiteral("chatId"), kalleChat}, {QStringLiteral("messages"), list}});
    // Every message must be reported as added; any rejected message fails the test.
    QCOMPARE(answer[QStringLiteral("added")].toInt(), messages.size());
}

void ConversationTest::cachePendingRide(const QString &requestId)
{
    // Cached times are one second apart: "card-1" at 899'997, the pending card at 899'998, the
    // text at 899'999. The cursor at 900'000 is one second past the newest of them.
    ChatMessage pending = serverMessage(QStringLiteral("card-2"), 899'998);
    pending.type = MessageType::rideRequestCard;
    // The card body is compact JSON holding the request id, its pending status, the target user
    // and the event.
    pending.body = QString::fromUtf8(
        QJsonDocument(QJsonObject{{QStringLiteral("requestId"), requestId},
                                  {QStringLiteral("status"), QStringLiteral("pending")},
                                  {QStringLiteral("targetUserId"), ChatRestFixture::aliceId},
                                  {QStringLiteral("eventSlug"), QStringLiteral("punk night")}})
            .toJson(QJsonDocument::Compact));
    // The older card copies the pending card, including its request id, and differs only in its id
    // and time.
    ChatMessage older = pending;
    older.id = QStringLiteral("card-1");
    older.createdAt = timeAt(899'997);
    cacheMessages({serverMessage(QStringLiteral("text"), 899'999), pending, older});
    QVERIFY(QCoro::waitFor(m_services->cache->setSyncCursor(kalleChat, timeAt(900'000).toIsoString())));
}

// Opening a chat fetches pictures and voice messages ahead, at most three at a time, and nothing
// of its files (50 of 100 MiB here) until a tap; closing the page ends the running downloads.
