#include "app/route_table.h"
#include "chat_rest_fixture.h"
#include "chat_screen_fixture.h"
#include "fake_audio_player.h"
#include "fake_sound_effects.h"
#include "held_database_worker.h"
#include "manual_timer.h"
#include "navigation/dialog_host.h"
#include "navigation/router.h"
#include "navigation/snack_bar_host.h"
#include "platform/session_keys.h"
#include "record_ids.h"
#include "reveal_count.h"
#include "screens/chat/chat_screen.h"
#include "services/chat/chat_prefetch_service.h"
#include "services/chat/chat_sound_service.h"
#include "services/events/card_action_service.h"
#include "services/media/media_file_cache_service.h"
#include "services/session/desktop_auth.h"
#include "services/store/database/database_worker.h"
#include "services/store/message_cache_service.h"
#include "services/store/offline_queue_service.h"
#include "socket_double.h"
#include "test_routes.h"
#include "widgets/bubble/voice_message_player.h"

#include <QAbstractItemModelTester>
#include <QCoroFuture>
#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

const QString kalleChat = QStringLiteral("chat-kalle");

// 2031-01-01T00:00:00Z plus `seconds`.
UtcTime timeAt(qint64 seconds)
{
    return UtcTime::fromMicrosecondsSinceEpoch(1'924'992'000'000'000 + seconds * 1'000'000);
}

ChatMessage serverMessage(const QString &id, qint64 seconds,
                          const QString &senderId = ChatRestFixture::kalleId)
{
    ChatMessage message;
    message.id = id;
    message.chatId = kalleChat;
    message.senderId = senderId;
    message.senderName = QStringLiteral("Kalle");
    message.body = QStringLiteral("Text %1").arg(id);
    message.createdAt = timeAt(seconds);
    message.createdAtFromServer = true;
    return message;
}

QJsonObject messageJson(const ChatMessage &message)
{
    QJsonObject json{{QStringLiteral("id"), message.id},
                     {QStringLiteral("chatId"), message.chatId},
                     {QStringLiteral("senderId"), message.senderId},
                     {QStringLiteral("senderName"), message.senderName},
                     {QStringLiteral("body"), message.body},
                     {QStringLiteral("type"), message.type},
                     {QStringLiteral("createdAt"), message.createdAt.toIsoString()}};
    if (message.localId)
        json.insert(QStringLiteral("localId"), *message.localId);
    if (message.mediaUrl)
        json.insert(QStringLiteral("mediaUrl"), *message.mediaUrl);
    return json;
}

QCoro::Task<> finished(QFuture<void> run)
{
    co_await run;
}

} // namespace

// The conversation's state against the test double: what it shows from cache and queue, what it
// asks the server, which cursor it leaves and how live events change the shown messages.
class TestChatScreen : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void cacheAndQueueShowBeforeTheServerAnswers();
    void aSnapshotStaysAndLaterQueuedTextsJoinIt();
    void theFirstOpenFetchesAPageAndTheNextOpenSyncsSinceTheCursor();
    void anEchoWithLocalIdReplacesTheQueuedEntryInPlace();
    void anEchoWithoutLocalIdMatchesWithinThreeMinutes_data();
    void anEchoWithoutLocalIdMatchesWithinThreeMinutes();
    void anOfflineSendLeavesNoLocalIdInTheCache();
    void anOwnMessageFromAnotherDeviceIsNew();
    void aVoicePlayerFollowsItsMessage();
    void aVoicePlayerPlaysTheCopyDownloadedBeforeItsFirstPlay();
    void aNewMessagePlaysItsSound_data();
    void aNewMessagePlaysItsSound();
    void typingExpiresAfterFiveSecondsAndRestarts();
    void typingLineCountsMembers();
    void reactionsKeepOrSetTheOwnChoice_data();
    void reactionsKeepOrSetTheOwnChoice();
    void deletionsReachPageAndCache_data();
    void deletionsReachPageAndCache();
    void anEditWithoutTimeShowsTheArrival();
    void pagingStopsAfterAShortPage();
    void aGalleryNearItsEndLoadsAnOlderPage();
    void anOlderPageAddsNoDuplicate();
    void aLiveMessageDuringTheFirstPageStays();
    void aSignOutDuringTheFetchLeavesNoRowOrCursor();
    void aLoadThatOutlivesItsServicesStopsThere();
    void closingClearsOnlyItsOwnActiveChat();
    void theRowsFollowLoadLiveMessagesPagingAndDeletion();
    void theHeaderNamesTheChatAndItsDetails_data();
    void theHeaderNamesTheChatAndItsDetails();
    void theVoiceRailShowsFiveAndCountsTheRest();
    void cardsArePinnedAboveTheListNotInIt();
    void pinnedCardAnswersReachTheServer_data();
    void pinnedCardAnswersReachTheServer();
    void theHeaderNavigates_data();
    void theHeaderNavigates();
    void eachBubbleRowGetsItsBubble();
    void theCallPageOpensWithTheChat_data();
    void theCallPageOpensWithTheChat();
    void mediaPrimingIsBounded();

private:
    std::unique_ptr<ChatScreenState>
    openPage(const QString &chatId = kalleChat, const QString &chatType = QStringLiteral("direct"),
             const std::optional<QString> &avatarUrl = QStringLiteral("http://127.0.0.1/a.png"),
             const std::optional<QString> &title = QStringLiteral("Kalle"));
    void connectChat();
    // Waits for the load's end: its last reveal request, `reveals` in all (one more when cache,
    // queue or snapshot showed first).
    void waitLoaded(ChatScreenState &page, int reveals = 1);
    void cacheMessages(const QList<ChatMessage> &messages);
    void enqueue(const QString &localId, const QString &body);
    void push(const QString &event, const QJsonObject &payload);
    QJsonArray messageRequests(const QString &chatId = kalleChat);
    std::optional<QString> cursor(const QString &chatId = kalleChat);
    // The cached rows of the chat: id to [body, deleted state, edited at].
    QHash<QString, QStringList> cachedRows(const QString &chatId = kalleChat);
    void holdMessages(const QJsonArray &answer, int delayMs, const QString &chatId = kalleChat);
    void addServerMessages(const QList<ChatMessage> &messages);
    // Caches a text, a ride request waiting on the user and an older message of that request.
    void cachePendingRide(const QString &requestId);

    ChatRestFixture m_fx;
    std::unique_ptr<SocketDouble> m_sockets;
    std::unique_ptr<ChatScreenFixture> m_services;
    std::unique_ptr<ChatPrefetchService> m_prefetch;
    std::unique_ptr<FakeSoundEffects> m_soundEffects;
    std::unique_ptr<ChatSoundService> m_sounds;
    std::map<const ChatScreenState *, std::unique_ptr<RevealCount>> m_reveals;
    // The next page's return location and router.
    std::optional<QString> m_returnTo;
    QPointer<Router> m_router;
    std::unique_ptr<CardActionService> m_cardActions;
    QList<CallPageRequest> m_calls;
    FakeAudioPlayer m_audio;
};

void TestChatScreen::initTestCase()
{
    QVERIFY2(m_fx.start(), qPrintable(m_fx.server.errorText()));
    m_sockets = std::make_unique<SocketDouble>(m_fx.server);
}

void TestChatScreen::init()
{
    m_fx.reset();
    m_reveals.clear();
    m_returnTo.reset();
    m_cardActions = std::make_unique<CardActionService>(*m_fx.appServer);
    m_calls.clear();
    m_audio.made.clear();
    m_services = std::make_unique<ChatScreenFixture>(m_fx);
    m_services->now = timeAt(10'000);
    m_prefetch = std::make_unique<ChatPrefetchService>(
        ChatPrefetchService::Dependencies{.cache = *m_services->cache,
                                          .queue = m_services->queue.get(),
                                          .chat = m_services->chat.get(),
                                          .preferences = &m_fx.preferences});
    m_soundEffects = std::make_unique<FakeSoundEffects>();
    m_sounds = std::make_unique<ChatSoundService>(ChatSoundService::Options{
        .preferences = &m_fx.preferences, .sounds = m_soundEffects.get(), .eraserStopTimer = {}});
    QVERIFY(m_services->init());
}

void TestChatScreen::cleanup()
{
    m_prefetch.reset();
    m_sounds.reset();
    m_soundEffects.reset();
    m_services.reset();
}

std::unique_ptr<ChatScreenState> TestChatScreen::openPage(const QString &chatId, const QString &chatType,
                                                          const std::optional<QString> &avatarUrl,
                                                          const std::optional<QString> &title)
{
    ChatScreenFixture::Dependencies deps = m_services->dependencies();
    deps.timeline.prefetch = m_prefetch.get();
    deps.page.sounds = deps.timeline.sounds = m_sounds.get();
    deps.page.router = m_router;
    deps.timeline.cards = m_cardActions.get();
    deps.timeline.audio = &m_audio;
    deps.page.openCallPage = [this](CallPageRequest request) { m_calls.append(std::move(request)); };
    auto page = ChatScreenFixture::open(ChatScreenState::Inputs{.chatId = chatId,
                                                                .title = title,
                                                                .avatarUrl = avatarUrl,
                                                                .chatType = chatType,
                                                                .returnTo = m_returnTo},
                                        std::move(deps));
    m_reveals[page.get()] = std::make_unique<RevealCount>(*page);
    return page;
}

void TestChatScreen::connectChat()
{
    QVERIFY(m_fx.signIn(*m_services->chat, ChatRestFixture::aliceToken, ChatRestFixture::aliceId));
    QTRY_VERIFY(m_services->chat->isConnected());
}

void TestChatScreen::waitLoaded(ChatScreenState &page, int reveals)
{
    const RevealCount *revealed = m_reveals.at(&page).get();
    // The load runs against the double and the database thread: slow on a busy machine.
    QTRY_COMPARE_WITH_TIMEOUT(revealed->size(), reveals, 20000);
    QVERIFY(!page.timeline()->loading());
    page.timeline()->markRevealed();
}

void TestChatScreen::cacheMessages(const QList<ChatMessage> &messages)
{
    QVERIFY(QCoro::waitFor(m_services->cache->upsertMessages(messages)));
}

void TestChatScreen::enqueue(const QString &localId, const QString &body)
{
    QVERIFY(QCoro::waitFor(m_services->queue->enqueue(localId, kalleChat, body)));
}

void TestChatScreen::push(const QString &event, const QJsonObject &payload)
{
    QVERIFY(m_sockets->push({.event = event, .args = QJsonArray{payload}}) > 0);
}

QJsonArray TestChatScreen::messageRequests(const QString &chatId)
{
    return m_fx.server.requests(QStringLiteral("/api/chats/%1/messages").arg(chatId));
}

std::optional<QString> TestChatScreen::cursor(const QString &chatId)
{
    DatabaseWorker::instance().waitForIdle();
    const ApiResult<std::optional<QString>> read = QCoro::waitFor(m_services->cache->getSyncCursor(chatId));
    return read.ok() ? read.value() : std::optional<QString>(QStringLiteral("<unreadable>"));
}

QHash<QString, QStringList> TestChatScreen::cachedRows(const QString &chatId)
{
    return m_services->cachedRows(chatId);
}

void TestChatScreen::holdMessages(const QJsonArray &answer, int delayMs, const QString &chatId)
{
    m_fx.server.control(
        "POST", QStringLiteral("/__test/next-answer"),
        QJsonObject{{QStringLiteral("method"), QStringLiteral("GET")},
                    {QStringLiteral("path"), QStringLiteral("/api/chats/%1/messages").arg(chatId)},
                    {QStringLiteral("body"), answer},
                    {QStringLiteral("delayMs"), delayMs}});
}

void TestChatScreen::addServerMessages(const QList<ChatMessage> &messages)
{
    QJsonArray list;
    for (const ChatMessage &message : messages)
        list.append(QJsonObject{{QStringLiteral("id"), message.id},
                                {QStringLiteral("createdAt"), message.createdAt.toIsoString()},
                                {QStringLiteral("senderId"), message.senderId},
                                {QStringLiteral("body"), message.body}});
    const QJsonValue answer = m_fx.server.control(
        "POST", QStringLiteral("/__test/chat/messages"),
        QJsonObject{{QStringLiteral("chatId"), kalleChat}, {QStringLiteral("messages"), list}});
    QCOMPARE(answer[QStringLiteral("added")].toInt(), messages.size());
}

void TestChatScreen::cacheAndQueueShowBeforeTheServerAnswers()
{
    connectChat();
    // Queued texts wait while the socket is down.
    m_services->chat->disconnectSocket();
    // Older than the queued texts, which carry the time they were queued.
    QList<ChatMessage> cached;
    for (int n = 0; n < 50; ++n)
        cached.append(serverMessage(QStringLiteral("c-%1").arg(n), n - 200'000'000));
    cacheMessages(cached);
    enqueue(QStringLiteral("local-1"), QStringLiteral("erst"));
    enqueue(QStringLiteral("local-2"), QStringLiteral("dann"));
    holdMessages(QJsonArray(), 1500);

    const std::unique_ptr<ChatScreenState> page = openPage();
    QTRY_COMPARE(page->timeline()->messages().size(), 52);
    QVERIFY(!page->timeline()->loading());
    // Only the cache's reveal so far: the server has not answered.
    QCOMPARE(m_reveals.at(page.get())->size(), 1);
    QCOMPARE(page->timeline()->pendingLocalIds(), (QSet<QString>{"local-1", "local-2"}));
    // The queued texts are the newest, own and named "Du" without a display name.
    QCOMPARE(idsOf(page->timeline()->messages().mid(0, 2)), (QStringList{"local-2", "local-1"}));
    for (const ChatMessage &own : page->timeline()->messages().mid(0, 2)) {
        QCOMPARE(own.senderId, ChatRestFixture::aliceId);
        QCOMPARE(own.senderName, QStringLiteral("Du"));
        QCOMPARE(own.localId, std::optional<QString>(own.id));
    }
    QCOMPARE(page->timeline()->messages().last().id, QStringLiteral("c-0"));
    waitLoaded(*page, 2);
}

void TestChatScreen::aSnapshotStaysAndLaterQueuedTextsJoinIt()
{
    connectChat();
    cacheMessages({serverMessage(QStringLiteral("c-1"), 1)});
    QCoro::waitFor(finished(m_prefetch->prefetchChat(kalleChat)));
    m_services->chat->disconnectSocket();
    enqueue(QStringLiteral("local-after"), QStringLiteral("später"));
    // The cache changes after the snapshot; the page keeps showing the snapshot.
    cacheMessages({serverMessage(QStringLiteral("c-2"), 2)});
    holdMessages(QJsonArray(), 500);

    const std::unique_ptr<ChatScreenState> page = openPage();
    const QStringList snapshot = idsOf(page->timeline()->messages());
    QVERIFY(snapshot.contains(QStringLiteral("c-1")));
    QVERIFY(!page->timeline()->loading());
    QTRY_VERIFY(idsOf(page->timeline()->messages()).contains(QStringLiteral("local-after")));
    QVERIFY(!idsOf(page->timeline()->messages()).contains(QStringLiteral("c-2")));
    QVERIFY(page->timeline()->pendingLocalIds().contains(QStringLiteral("local-after")));
    // The snapshot's reveal, then the server's.
    waitLoaded(*page, 2);
}

void TestChatScreen::theFirstOpenFetchesAPageAndTheNextOpenSyncsSinceTheCursor()
{
    connectChat();
    {
        const std::unique_ptr<ChatScreenState> page = openPage();
        waitLoaded(*page);
        const QJsonArray requests = messageRequests();
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first()[QStringLiteral("query")].toObject(),
                 (QJsonObject{{QStringLiteral("limit"), QStringLiteral("100")}}));
        QVERIFY(!page->timeline()->messages().isEmpty());
        QCOMPARE(cursor(),
                 std::optional<QString>(page->timeline()->messages().first().createdAt.toIsoString()));
        QVERIFY(!page->timeline()->hasMore());
    }
    const std::optional<QString> stored = cursor();
    const std::unique_ptr<ChatScreenState> again = openPage();
    waitLoaded(*again, 2);
    const QJsonArray requests = messageRequests();
    QCOMPARE(requests.size(), 2);
    QCOMPARE(
        requests.last()[QStringLiteral("query")].toObject(),
        (QJsonObject{{QStringLiteral("since"), *stored}, {QStringLiteral("limit"), QStringLiteral("500")}}));
}

void TestChatScreen::anEchoWithLocalIdReplacesTheQueuedEntryInPlace()
{
    connectChat();
    m_services->chat->disconnectSocket();
    // A cursor: the sync merges, so the queued text stays shown.
    cacheMessages({serverMessage(QStringLiteral("c-old"), -200'000'000)});
    QVERIFY(QCoro::waitFor(m_services->cache->setSyncCursor(kalleChat, timeAt(900'000).toIsoString())));
    enqueue(QStringLiteral("local-1"), QStringLiteral("hallo"));
    const std::unique_ptr<ChatScreenState> page = openPage();
    waitLoaded(*page, 2);
    QCOMPARE(idsOf(page->timeline()->messages()), (QStringList{"local-1", "c-old"}));
    m_services->chat->reconnect();
    QTRY_VERIFY(m_services->chat->isConnected());
    // The queue sends the text; the double does not echo it by itself.
    QTRY_COMPARE(m_sockets->events(QStringLiteral("message:send")).size(), 1);
    QTRY_VERIFY(!page->timeline()->pendingLocalIds().contains(QStringLiteral("local-1")));
    const int rows = int(page->timeline()->messages().size());
    QCOMPARE(idsOf(page->timeline()->messages()).indexOf(QStringLiteral("local-1")), 0);
    const int reads = int(m_sockets->events(QStringLiteral("message:read")).size());
    QSignalSpy inserted(page->timeline(), &ChatTimeline::messageInserted);

    ChatMessage echo = serverMessage(QStringLiteral("srv-1"), 5, ChatRestFixture::aliceId);
    echo.body = QStringLiteral("hallo");
    echo.localId = QStringLiteral("local-1");
    push(QStringLiteral("message:new"), messageJson(echo));
    QTRY_COMPARE(idsOf(page->timeline()->messages()).indexOf(QStringLiteral("srv-1")), 0);
    QCOMPARE(page->timeline()->messages().size(), rows);
    QVERIFY(!idsOf(page->timeline()->messages()).contains(QStringLiteral("local-1")));
    QCOMPARE(inserted.size(), 0);
    QCOMPARE(m_sockets->events(QStringLiteral("message:read")).size(), reads);
}

void TestChatScreen::anEchoWithoutLocalIdMatchesWithinThreeMinutes_data()
{
    QTest::addColumn<qint64>("laterMs");
    QTest::addColumn<bool>("replaces");
    // Whole seconds count: 180.9 s is still 180.
    QTest::newRow("180.9 s later: the same send") << qint64(180'900) << true;
    QTest::newRow("181 s later: another message") << qint64(181'000) << false;
}

void TestChatScreen::anEchoWithoutLocalIdMatchesWithinThreeMinutes()
{
    QFETCH(qint64, laterMs);
    QFETCH(bool, replaces);
    connectChat();
    const std::unique_ptr<ChatScreenState> page = openPage();
    waitLoaded(*page);
    ChatComposerState *composer = page->composer();
    composer->userEdited(QStringLiteral("hallo"), 5, 5, 5);
    composer->sendMessage();
    const ChatMessage sent = page->timeline()->messages().first();
    QVERIFY(page->timeline()->optimisticIds().contains(sent.id));
    QTRY_COMPARE(m_sockets->events(QStringLiteral("message:send")).size(), 1);
    const int rows = int(page->timeline()->messages().size());

    // An older server that echoes without the local id.
    ChatMessage echo = serverMessage(QStringLiteral("srv-echo"), 0, ChatRestFixture::aliceId);
    echo.body = QStringLiteral("hallo");
    echo.createdAt =
        UtcTime::fromMicrosecondsSinceEpoch(sent.createdAt.microsecondsSinceEpoch() + laterMs * 1000);
    push(QStringLiteral("message:new"), messageJson(echo));
    QTRY_VERIFY(idsOf(page->timeline()->messages()).contains(QStringLiteral("srv-echo")));
    QCOMPARE(idsOf(page->timeline()->messages()).contains(sent.id), !replaces);
    QCOMPARE(page->timeline()->messages().size(), replaces ? rows : rows + 1);
}

void TestChatScreen::anOfflineSendLeavesNoLocalIdInTheCache()
{
    connectChat();
    m_services->chat->disconnectSocket();
    QString localId;
    {
        const std::unique_ptr<ChatScreenState> page = openPage();
        QTRY_VERIFY_WITH_TIMEOUT(!page->timeline()->loading(), 20000);
        page->composer()->userEdited(QStringLiteral("offline"), 7, 7, 7);
        page->composer()->sendMessage();
        localId = page->timeline()->messages().first().id;
        QVERIFY(page->timeline()->pendingLocalIds().contains(localId));
    }
    // Without an avatar the page asks for the members and then stores what it shows.
    const std::unique_ptr<ChatScreenState> again =
        openPage(kalleChat, QStringLiteral("direct"), std::nullopt);
    QSignalSpy members(again->timeline(), &ChatTimeline::membersChanged);
    QTRY_VERIFY_WITH_TIMEOUT(!members.isEmpty(), 20000);
    QVERIFY(idsOf(again->timeline()->messages()).contains(localId));
    QVERIFY(again->timeline()->pendingLocalIds().contains(localId));
    const QHash<QString, QStringList> rows = cachedRows();
    QVERIFY(!rows.isEmpty());
    QVERIFY(!rows.contains(localId));
}

// A voice message's player belongs to the conversation, not to the bubble that shows it: the echo
// of an own voice message carries the server's id and the bubble it gets drives the same playback;
// deleting the message stops the sound.
void TestChatScreen::aVoicePlayerFollowsItsMessage()
{
    connectChat();
    std::unique_ptr<ChatScreenState> page = openPage();
    waitLoaded(*page);
    ChatMessage sent = page->timeline()->newOwnMessage(MessageType::voice, QStringLiteral("[0.2,0.9]"));
    sent.mediaUrl = m_fx.server.baseUrl() + QStringLiteral("/media/files/voice.m4a");
    page->timeline()->showOptimistic(sent);
    // The newest row is the voice message; without a QML engine the caller owns each bubble.
    const auto newestPlayer = [&page] {
        const std::unique_ptr<MessageBubbleState> bubble(page->timeline()->makeBubble(0));
        return bubble ? QPointer<VoiceMessagePlayerState>(bubble->voicePlayer()) : nullptr;
    };
    const QPointer<VoiceMessagePlayerState> player = newestPlayer();
    QVERIFY(player);
    QCoro::waitFor(player->toggleAsync());
    QVERIFY(player->playing());
    QCOMPARE(m_audio.made.size(), 1);
    const QPointer<FakeAudioPlayback> playback = m_audio.made.first();

    ChatMessage echo = serverMessage(QStringLiteral("srv-voice"), 0, ChatRestFixture::aliceId);
    echo.type = MessageType::voice;
    echo.body = sent.body;
    echo.mediaUrl = sent.mediaUrl;
    echo.localId = sent.id;
    push(QStringLiteral("message:new"), messageJson(echo));
    QTRY_COMPARE(page->timeline()->messages().first().id, QStringLiteral("srv-voice"));
    QCOMPARE(newestPlayer(), player);
    QVERIFY(player->playing());
    // Its button pauses the one playback; a second tap plays it on, no second copy starts.
    QCoro::waitFor(newestPlayer()->toggleAsync());
    QCoro::waitFor(newestPlayer()->toggleAsync());
    QVERIFY(player->playing());
    QCOMPARE(m_audio.made.size(), 1);

    push(QStringLiteral("message:deleted"),
         QJsonObject{{QStringLiteral("messageId"), QStringLiteral("srv-voice")}});
    QTRY_VERIFY(page->timeline()->messages().first().deletedState.has_value());
    QVERIFY(!newestPlayer());
    QVERIFY(!player->playing());
    QCOMPARE(playback->calls, (QStringList{QStringLiteral("play"), QStringLiteral("pause"),
                                           QStringLiteral("play"), QStringLiteral("pause")}));

    // Leaving the conversation releases its players and their playbacks.
    page.reset();
    QVERIFY(!player);
    QVERIFY(!playback);
}

void TestChatScreen::aVoicePlayerPlaysTheCopyDownloadedBeforeItsFirstPlay()
{
    const QString web = m_fx.server.baseUrl() + QStringLiteral("/media/files/voice.m4a");
    ChatMessage voice = serverMessage(QStringLiteral("voice"), 899'999);
    voice.type = MessageType::voice;
    voice.body = QStringLiteral("[0.5]");
    voice.mediaUrl = web;
    cacheMessages({voice});
    QVERIFY(QCoro::waitFor(m_services->cache->setSyncCursor(kalleChat, timeAt(900'000).toIsoString())));
    const std::unique_ptr<ChatScreenState> page = openPage();
    waitLoaded(*page, 2);
    const std::unique_ptr<MessageBubbleState> shownBefore(page->timeline()->makeBubble(0));
    QVERIFY(shownBefore && shownBefore->voicePlayer());

    // The download of the message finishes: the row is rebuilt with the local copy.
    ChatMessage downloaded = page->timeline()->messages().first();
    const QString copy = m_services->folder.filePath(QStringLiteral("voice.m4a"));
    downloaded.localPath = copy;
    page->timeline()->replaceShown(downloaded);
    const std::unique_ptr<MessageBubbleState> shownAfter(page->timeline()->makeBubble(0));
    QCOMPARE(shownAfter->voicePlayer(), shownBefore->voicePlayer());
    QCoro::waitFor(shownAfter->voicePlayer()->toggleAsync());
    QCOMPARE(m_audio.made.size(), 1);
    QCOMPARE(m_audio.made.first()->loads, QList<QUrl>{QUrl::fromLocalFile(copy)});
}

void TestChatScreen::anOwnMessageFromAnotherDeviceIsNew()
{
    connectChat();
    const std::unique_ptr<ChatScreenState> page = openPage();
    waitLoaded(*page);
    const int rows = int(page->timeline()->messages().size());
    const int reads = int(m_sockets->events(QStringLiteral("message:read")).size());

    push(QStringLiteral("message:new"),
         messageJson(serverMessage(QStringLiteral("other-device"), 900'000, ChatRestFixture::aliceId)));
    QTRY_COMPARE(page->timeline()->messages().size(), rows + 1);
    QCOMPARE(page->timeline()->messages().first().id, QStringLiteral("other-device"));
    QTRY_COMPARE(m_sockets->events(QStringLiteral("message:read")).size(), reads + 1);
    // The same message again changes nothing.
    push(QStringLiteral("message:new"),
         messageJson(serverMessage(QStringLiteral("other-device"), 900'000, ChatRestFixture::aliceId)));
    push(QStringLiteral("message:new"),
         messageJson(serverMessage(QStringLiteral("elsewhere"), 900'001, ChatRestFixture::kalleId)));
    QJsonObject foreign = messageJson(serverMessage(QStringLiteral("foreign"), 900'002));
    foreign.insert(QStringLiteral("chatId"), QStringLiteral("chat-global"));
    push(QStringLiteral("message:new"), foreign);
    QTRY_COMPARE(page->timeline()->messages().size(), rows + 2);
    QCOMPARE(idsOf(page->timeline()->messages().mid(0, 2)), (QStringList{"elsewhere", "other-device"}));
}

void TestChatScreen::aNewMessagePlaysItsSound_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("clipFolder");
    QTest::newRow("question marks") << QStringLiteral(" ??? ")
                                    << QStringLiteral("assets/audio/fragezeichen/");
    QTest::newRow("question mark and letter")
        << QStringLiteral("?a") << QStringLiteral("assets/audio/typing/");
}

void TestChatScreen::aNewMessagePlaysItsSound()
{
    QFETCH(QString, body);
    QFETCH(QString, clipFolder);
    connectChat();
    const std::unique_ptr<ChatScreenState> page = openPage();
    waitLoaded(*page);
    m_soundEffects->log.clear();
    ChatMessage message = serverMessage(QStringLiteral("sound"), 900'000);
    message.body = body;
    push(QStringLiteral("message:new"), messageJson(message));
    QTRY_COMPARE(m_soundEffects->calls(QStringLiteral("play")).size(), 1);
    const QStringList loads = m_soundEffects->calls(QStringLiteral("load"));
    QCOMPARE(loads.size(), 1);
    QVERIFY2(loads.first().section(u' ', 2).startsWith(clipFolder), qPrintable(loads.first()));
}

void TestChatScreen::typingExpiresAfterFiveSecondsAndRestarts()
{
    connectChat();
    const std::unique_ptr<ChatScreenState> page = openPage();
    waitLoaded(*page);
    const QJsonObject kalleTypes{{QStringLiteral("chatId"), kalleChat},
                                 {QStringLiteral("userId"), ChatRestFixture::kalleId}};
    push(QStringLiteral("typing:start"), kalleTypes);
    QTRY_COMPARE(page->typingUsers(), QStringList{ChatRestFixture::kalleId});
    QPointer<ManualTimer> first = m_services->timers.last();
    first->advance(std::chrono::milliseconds(4000));
    push(QStringLiteral("typing:start"), kalleTypes);
    QTRY_VERIFY(m_services->timers.last() != first);
    ManualTimer *second = m_services->timers.last();
    second->advance(std::chrono::milliseconds(4999));
    QCOMPARE(page->typingText(), QStringLiteral("tippt…"));
    second->advance(std::chrono::milliseconds(1));
    QCOMPARE(page->typingUsers(), QStringList());
    QCOMPARE(page->typingText(), QString());
}

void TestChatScreen::typingLineCountsMembers()
{
    connectChat();
    const std::unique_ptr<ChatScreenState> page =
        openPage(QStringLiteral("chat-global"), QStringLiteral("group"));
    waitLoaded(*page);
    for (const QString &userId : {ChatRestFixture::kalleId, ChatRestFixture::berndId, ChatRestFixture::juleId,
                                  ChatRestFixture::aliceId})
        push(QStringLiteral("typing:start"),
             QJsonObject{{QStringLiteral("chatId"), QStringLiteral("chat-global")},
                         {QStringLiteral("userId"), userId}});
    // The user's own typing never shows.
    QTRY_COMPARE(page->typingUsers().size(), 3);
    QVERIFY(!page->typingUsers().contains(ChatRestFixture::aliceId));
    QCOMPARE(page->typingText(), QStringLiteral("3 tippen…"));
    push(QStringLiteral("typing:stop"), QJsonObject{{QStringLiteral("chatId"), QStringLiteral("chat-global")},
                                                    {QStringLiteral("userId"), ChatRestFixture::berndId}});
    QTRY_COMPARE(page->typingUsers(), (QStringList{ChatRestFixture::kalleId, ChatRestFixture::juleId}));
}

void TestChatScreen::reactionsKeepOrSetTheOwnChoice_data()
{
    QTest::addColumn<QString>("changedBy");
    QTest::addColumn<QJsonValue>("changedTo");
    QTest::addColumn<std::optional<QString>>("expected");
    QTest::newRow("another member keeps mine") << ChatRestFixture::kalleId << QJsonValue(QStringLiteral("🍺"))
                                               << std::optional<QString>(QStringLiteral("🤘"));
    QTest::newRow("mine sets it") << ChatRestFixture::aliceId << QJsonValue(QStringLiteral("🍺"))
                                  << std::optional<QString>(QStringLiteral("🍺"));
    QTest::newRow("mine without emoji clears it")
        << ChatRestFixture::aliceId << QJsonValue(QJsonValue::Undefined) << std::optional<QString>();
}

void TestChatScreen::reactionsKeepOrSetTheOwnChoice()
{
    QFETCH(QString, changedBy);
    QFETCH(QJsonValue, changedTo);
    QFETCH(std::optional<QString>, expected);
    connectChat();
    ChatMessage mine = serverMessage(QStringLiteral("m-react"), 899'999);
    mine.myReaction = QStringLiteral("🤘");
    cacheMessages({mine});
    QVERIFY(QCoro::waitFor(m_services->cache->setSyncCursor(kalleChat, timeAt(900'000).toIsoString())));
    const std::unique_ptr<ChatScreenState> page = openPage();
    waitLoaded(*page, 2);
    QCOMPARE(page->timeline()->messages().first().myReaction, std::optional<QString>(QStringLiteral("🤘")));

    QJsonObject payload{{QStringLiteral("messageId"), QStringLiteral("m-react")},
                        {QStringLiteral("reactions"), QJsonObject{{QStringLiteral("🍺"), 2}}},
                        {QStringLiteral("changedByUserId"), changedBy}};
    if (!changedTo.isUndefined())
        payload.insert(QStringLiteral("changedToEmoji"), changedTo);
    push(QStringLiteral("reaction:update"), payload);
    QTRY_VERIFY(!page->timeline()->messages().first().reactions.isEmpty());
    QCOMPARE(page->timeline()->messages().first().myReaction, expected);
}

void TestChatScreen::deletionsReachPageAndCache_data()
{
    QTest::addColumn<bool>("shown");
    QTest::newRow("shown") << true;
    QTest::newRow("not shown") << false;
}

void TestChatScreen::deletionsReachPageAndCache()
{
    QFETCH(bool, shown);
    connectChat();
    cacheMessages({serverMessage(QStringLiteral("m-del"), 899'999)});
    QVERIFY(QCoro::waitFor(m_services->cache->setSyncCursor(kalleChat, timeAt(900'000).toIsoString())));
    const std::unique_ptr<ChatScreenState> page = openPage();
    waitLoaded(*page, 2);
    // A row the page does not show: only the cache holds it.
    if (!shown)
        cacheMessages({serverMessage(QStringLiteral("m-hidden"), 2)});
    const QString id = shown ? QStringLiteral("m-del") : QStringLiteral("m-hidden");
    const QList<ChatMessage> before = page->timeline()->messages();

    push(QStringLiteral("message:deleted"), QJsonObject{{QStringLiteral("messageId"), id}});
    QTRY_COMPARE(cachedRows().value(id).value(1), QStringLiteral("user_deleted"));
    QCOMPARE(cachedRows().value(id).value(0), QString());
    if (shown) {
        QTRY_COMPARE(page->timeline()->messages().first().deletedState,
                     std::optional<QString>(QStringLiteral("user_deleted")));
        QCOMPARE(page->timeline()->messages().first().body, QString());
    } else {
        QCOMPARE(page->timeline()->messages(), before);
    }
}

void TestChatScreen::anEditWithoutTimeShowsTheArrival()
{
    connectChat();
    cacheMessages({serverMessage(QStringLiteral("m-edit"), 899'999)});
    QVERIFY(QCoro::waitFor(m_services->cache->setSyncCursor(kalleChat, timeAt(900'000).toIsoString())));
    const std::unique_ptr<ChatScreenState> page = openPage();
    waitLoaded(*page, 2);
    push(QStringLiteral("message:edited"),
         QJsonObject{{QStringLiteral("messageId"), QStringLiteral("m-edit")},
                     {QStringLiteral("body"), QStringLiteral("neu")}});
    QTRY_COMPARE(page->timeline()->messages().first().body, QStringLiteral("neu"));
    QCOMPARE(page->timeline()->messages().first().editedAt, std::optional<UtcTime>(m_services->now));
    QTRY_COMPARE(cachedRows().value(QStringLiteral("m-edit")),
                 (QStringList{QStringLiteral("neu"), QStringLiteral("<null>"), QStringLiteral("<null>")}));
}

void TestChatScreen::pagingStopsAfterAShortPage()
{
    connectChat();
    QList<ChatMessage> server;
    // With the seed's two: pages of 100, 100 and 99.
    for (int n = 0; n < 297; ++n)
        server.append(serverMessage(QStringLiteral("p-%1").arg(n), n));
    addServerMessages(server);
    const std::unique_ptr<ChatScreenState> page = openPage();
    waitLoaded(*page);
    QVERIFY(page->timeline()->hasMore());
    for (int round = 0; round < 3; ++round) {
        page->timeline()->setDistanceToOldest(0);
        QTRY_VERIFY(!page->timeline()->loadingMore());
    }
    QList<QString> befores;
    const QJsonArray requests = messageRequests();
    for (const QJsonValue &request : requests) {
        if (request[QStringLiteral("query")].toObject().contains(QStringLiteral("before")))
            befores.append(request[QStringLiteral("query")][QStringLiteral("before")].toString());
    }
    QCOMPARE(befores.size(), 2);
    QVERIFY(!page->timeline()->hasMore());
    QCOMPARE(page->timeline()->messages().size(), 299);
    QCOMPARE(befores.first(), page->timeline()->messages().at(99).createdAt.toIsoString());
}

void TestChatScreen::aGalleryNearItsEndLoadsAnOlderPage()
{
    connectChat();
    QJsonArray firstPage;
    for (int n = 0; n < 100; ++n)
        firstPage.append(messageJson(serverMessage(QStringLiteral("t-%1").arg(n), 1000 - n)));
    holdMessages(firstPage, 0);
    std::unique_ptr<ChatScreenState> page = openPage();
    waitLoaded(*page);
    QVERIFY(page->timeline()->hasMore());
    QJsonArray olderPage;
    for (int n = 2; n >= 1; --n) {
        ChatMessage photo = serverMessage(QStringLiteral("photo-%1").arg(n), n);
        photo.type = MessageType::image;
        photo.mediaUrl = QStringLiteral("http://127.0.0.1/%1.png").arg(n);
        olderPage.append(messageJson(photo));
    }
    holdMessages(olderPage, 0);
    const auto olderPages = [this] {
        int count = 0;
        for (const QJsonValue &request : messageRequests())
            count += request[QStringLiteral("query")].toObject().contains(QStringLiteral("before"));
        return count;
    };
    const auto urls = [](const QList<MediaItem> &items) {
        QStringList found;
        for (const MediaItem &item : items)
            found.append(item.mediaUrl.value_or(QString()));
        found.sort();
        return found;
    };
    const QStringList photos{QStringLiteral("http://127.0.0.1/1.png"),
                             QStringLiteral("http://127.0.0.1/2.png")};

    QCOMPARE(urls(QCoro::waitFor(ChatTimeline::loadMoreGalleryItems(page->timeline()))), photos);
    QCOMPARE(olderPages(), 1);
    QVERIFY(!page->timeline()->hasMore());
    // Nothing older left: the same media, no request.
    QCOMPARE(urls(QCoro::waitFor(ChatTimeline::loadMoreGalleryItems(page->timeline()))), photos);
    QCOMPARE(olderPages(), 1);
    page.reset();
    QVERIFY(QCoro::waitFor(ChatTimeline::loadMoreGalleryItems(nullptr)).isEmpty());
}

void TestChatScreen::anOlderPageAddsNoDuplicate()
{
    connectChat();
    QList<ChatMessage> first;
    for (int n = 0; n < 100; ++n)
        first.append(serverMessage(QStringLiteral("b-%1").arg(n), 1000 - n));
    QJsonArray firstJson;
    for (const ChatMessage &message : first)
        firstJson.append(messageJson(message));
    holdMessages(firstJson, 0);
    const std::unique_ptr<ChatScreenState> page = openPage();
    waitLoaded(*page);
    QVERIFY(page->timeline()->hasMore());
    // A server that includes the boundary message.
    holdMessages(
        QJsonArray{messageJson(first.last()), messageJson(serverMessage(QStringLiteral("older"), 1))}, 0);
    page->timeline()->setDistanceToOldest(10);
    QTRY_VERIFY(idsOf(page->timeline()->messages()).contains(QStringLiteral("older")));
    QCOMPARE(page->timeline()->messages().size(), 101);
    QVERIFY(!page->timeline()->hasMore());
}

void TestChatScreen::aLiveMessageDuringTheFirstPageStays()
{
    connectChat();
    cacheMessages({serverMessage(QStringLiteral("c-old"), 1)});
    m_fx.server.control("POST", QStringLiteral("/__test/next-answer"),
                        QJsonObject{{QStringLiteral("method"), QStringLiteral("GET")},
                                    {QStringLiteral("path"), QStringLiteral("/api/chats/chat-kalle")},
                                    {QStringLiteral("status"), 404},
                                    {QStringLiteral("delayMs"), 1500}});
    const std::unique_ptr<ChatScreenState> page = openPage();
    QTRY_VERIFY(!m_fx.server.requests(QStringLiteral("/api/chats/chat-kalle")).isEmpty());
    push(QStringLiteral("message:new"), messageJson(serverMessage(QStringLiteral("live"), 900'000)));
    QTRY_VERIFY(idsOf(page->timeline()->messages()).contains(QStringLiteral("live")));
    // The cache's reveal may come after the live message on a busy machine; either way once.
    QTRY_COMPARE(m_reveals.at(page.get())->size(), 1);
    waitLoaded(*page, 2);
    const QStringList ids = idsOf(page->timeline()->messages());
    QVERIFY(ids.contains(QStringLiteral("live")));
    QVERIFY(ids.contains(QStringLiteral("m-k1")));
    // Shown from the cache before the page was asked for: the page replaces it.
    QVERIFY(!ids.contains(QStringLiteral("c-old")));
}

void TestChatScreen::aSignOutDuringTheFetchLeavesNoRowOrCursor()
{
    connectChat();
    holdMessages(QJsonArray{messageJson(serverMessage(QStringLiteral("held"), 5))}, 1000);
    const std::unique_ptr<ChatScreenState> page = openPage();
    QTRY_VERIFY(!messageRequests().isEmpty());
    m_services->chat->clearSession();
    waitLoaded(*page);
    QCOMPARE(cachedRows(), (QHash<QString, QStringList>()));
    QCOMPARE(cursor(), std::optional<QString>());
}

void TestChatScreen::aLoadThatOutlivesItsServicesStopsThere()
{
    connectChat();
    // The cache cannot answer before the page is back.
    HeldDatabaseWorker worker;
    std::unique_ptr<ChatScreenState> page = openPage();
    // Page and services end while the cache is still opening.
    page.reset();
    m_prefetch.reset();
    worker.release();
    m_services.reset();
    DatabaseWorker::instance().waitForIdle();
    QCoreApplication::sendPostedEvents();
    QTest::qWait(50);
    QVERIFY(messageRequests().isEmpty());
}

void TestChatScreen::closingClearsOnlyItsOwnActiveChat()
{
    connectChat();
    const std::unique_ptr<ChatScreenState> page = openPage();
    QCOMPARE(m_services->chat->activeChatId(), std::optional<QString>(kalleChat));
    waitLoaded(*page);
    page->close();
    QCOMPARE(m_services->chat->activeChatId(), std::optional<QString>());
    const int rows = int(page->timeline()->messages().size());
    QSignalSpy delivered(m_services->chat.get(), &ChatService::onMessage);
    push(QStringLiteral("message:new"), messageJson(serverMessage(QStringLiteral("late"), 900'000)));
    QTRY_COMPARE(delivered.size(), 1);
    QCOMPARE(page->timeline()->messages().size(), rows);

    // The closed page's load still writes the cache; the next page shows those rows first.
    QTRY_VERIFY(!cachedRows().isEmpty());
    const std::unique_ptr<ChatScreenState> other = openPage();
    waitLoaded(*other, 2);
    m_services->chat->setActiveChatId(QStringLiteral("chat-global"));
    other->close();
    QCOMPARE(m_services->chat->activeChatId(), std::optional<QString>(QStringLiteral("chat-global")));
}

void TestChatScreen::theRowsFollowLoadLiveMessagesPagingAndDeletion()
{
    connectChat();
    QList<ChatMessage> server;
    for (int n = 0; n < 150; ++n)
        server.append(serverMessage(QStringLiteral("p-%1").arg(n), n));
    addServerMessages(server);
    const std::unique_ptr<ChatScreenState> page = openPage();
    QAbstractItemModelTester tester(page->timeline()->rows(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    const auto rowIds = [&page] {
        QStringList ids;
        for (int row = 0; row < page->timeline()->rows()->rowCount(); ++row)
            ids.append(
                page->timeline()->rows()->index(row).data(ChatScreenRowModel::MessageIdRole).toString());
        return ids;
    };
    waitLoaded(*page);
    QCOMPARE(rowIds(), idsOf(page->timeline()->messages()));
    QSignalSpy resets(page->timeline()->rows(), &QAbstractItemModel::modelReset);

    const ChatMessage newest = page->timeline()->messages().first();
    ChatMessage live = serverMessage(QStringLiteral("live"), 0, newest.senderId);
    live.createdAt =
        UtcTime::fromMicrosecondsSinceEpoch(newest.createdAt.microsecondsSinceEpoch() + 1'000'000);
    push(QStringLiteral("message:new"), messageJson(live));
    QTRY_COMPARE(rowIds().value(0), QStringLiteral("live"));
    QVERIFY(page->timeline()->rows()->index(1).data(ChatScreenRowModel::GroupedWithNewerRole).toBool());

    page->timeline()->setDistanceToOldest(0);
    QTRY_VERIFY(!page->timeline()->loadingMore());
    QCOMPARE(page->timeline()->messages().size(), 153);
    QCOMPARE(rowIds(), idsOf(page->timeline()->messages()));

    push(QStringLiteral("message:deleted"),
         QJsonObject{{QStringLiteral("messageId"), QStringLiteral("live")}});
    QTRY_VERIFY(page->timeline()->messages().first().deletedState.has_value());
    QCOMPARE(rowIds(), idsOf(page->timeline()->messages()));
    QCOMPARE(page->timeline()->rows()->index(0).data(ChatScreenRowModel::BodyRole).toString(), QString());
    QCOMPARE(resets.size(), 0);
}

void TestChatScreen::theHeaderNamesTheChatAndItsDetails_data()
{
    using Text = std::optional<QString>;
    QTest::addColumn<QString>("chatId");
    QTest::addColumn<Text>("title");
    QTest::addColumn<Text>("avatarUrl");
    QTest::addColumn<QString>("headerTitle");
    QTest::addColumn<QString>("detailsLocation");

    QTest::newRow("event chat named by the server")
        << "chat-event-101" << Text() << Text() << "Stahlkappe + Rotz & Wasser"
        << "/chat/chat-event-101/"
           "detail?title=Stahlkappe%20%2B%20Rotz%20%26%20Wasser&avatarUrl=&chatType=event"
           "&eventId=101";
    QTest::newRow("group chat named by the route")
        << "chat-global" << Text(QStringLiteral("Kneipe/Bar"))
        << Text(QStringLiteral("http://127.0.0.1/a b.png")) << "Kneipe/Bar"
        << "/chat/chat-global/"
           "detail?title=Kneipe%2FBar&avatarUrl=http%3A%2F%2F127.0.0.1%2Fa%20b.png&chatType=group";
}

void TestChatScreen::theHeaderNamesTheChatAndItsDetails()
{
    QFETCH(QString, chatId);
    QFETCH(std::optional<QString>, title);
    QFETCH(std::optional<QString>, avatarUrl);
    QFETCH(QString, headerTitle);
    QFETCH(QString, detailsLocation);
    connectChat();
    const std::unique_ptr<ChatScreenState> page =
        openPage(chatId, QStringLiteral("direct"), avatarUrl, title);
    QSignalSpy chatChanges(page.get(), &ChatScreenState::chatChanged);
    waitLoaded(*page);
    QTRY_VERIFY(!chatChanges.isEmpty());
    QCOMPARE(page->headerTitle(), headerTitle);
    QCOMPARE(page->detailsLocation(), detailsLocation);
}

void TestChatScreen::theVoiceRailShowsFiveAndCountsTheRest()
{
    connectChat();
    const std::unique_ptr<ChatScreenState> page = openPage(
        QStringLiteral("chat-global"), QStringLiteral("group"), std::nullopt, QStringLiteral("Kneipe"));
    QSignalSpy members(page->timeline(), &ChatTimeline::membersChanged);
    waitLoaded(*page);
    QTRY_VERIFY(!members.isEmpty());
    QCOMPARE(page->headerTitle(), QStringLiteral("Kneipe"));
    const auto participants = [](QStringList identities) {
        QJsonArray list;
        for (const QString &identity : identities)
            list.append(
                QJsonObject{{QStringLiteral("identity"), identity},
                            {QStringLiteral("name"),
                             identity == ChatRestFixture::berndId ? QStringLiteral("Bernd") : QString()}});
        return QJsonObject{{QStringLiteral("chatId"), QStringLiteral("chat-global")},
                           {QStringLiteral("participants"), list}};
    };
    push(QStringLiteral("voice:participants:update"),
         participants({ChatRestFixture::berndId, QStringLiteral("stranger"), QStringLiteral("p3"),
                       QStringLiteral("p4"), QStringLiteral("p5"), QStringLiteral("p6"),
                       QStringLiteral("p7")}));
    QTRY_VERIFY(page->callActive());
    const QVariantList rail = page->voiceRail();
    QCOMPARE(rail.size(), 5);
    QCOMPARE(page->voiceRailMore(), 2);
    QCOMPARE(rail.at(0).toMap().value(QStringLiteral("name")), QStringLiteral("Bernd"));
    QVERIFY(rail.at(0)
                .toMap()
                .value(QStringLiteral("avatarUrl"))
                .toString()
                .endsWith(QStringLiteral("/uploads/avatars/bernd.png")));
    QCOMPARE(rail.at(1).toMap().value(QStringLiteral("name")), QStringLiteral("?"));
    QCOMPARE(rail.at(1).toMap().value(QStringLiteral("avatarUrl")), QString());

    push(QStringLiteral("voice:participants:update"), participants({QStringLiteral("stranger")}));
    QTRY_COMPARE(page->voiceRail().size(), 1);
    QCOMPARE(page->voiceRailMore(), 0);
    push(QStringLiteral("voice:participants:update"), participants({}));
    QTRY_VERIFY(!page->callActive());
}

void TestChatScreen::cardsArePinnedAboveTheListNotInIt()
{
    connectChat();
    cachePendingRide(QStringLiteral("q1"));
    const std::unique_ptr<ChatScreenState> page = openPage();
    waitLoaded(*page, 2);
    QCOMPARE(page->timeline()->rows()->rowCount(), 1);
    QCOMPARE(page->timeline()->rows()->index(0).data(ChatScreenRowModel::MessageIdRole).toString(),
             QStringLiteral("text"));
    QCOMPARE(page->timeline()->pinnedCards()->rowCount(), 1);
    const QModelIndex card = page->timeline()->pinnedCards()->index(0);
    QCOMPARE(card.data(PinnedCardStripModel::MessageIdRole).toString(), QStringLiteral("card-2"));
    QVERIFY(card.data(PinnedCardStripModel::CardRole).value<RequestCardState *>()->showsButtons());
}

void TestChatScreen::pinnedCardAnswersReachTheServer_data()
{
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("sent");

    QTest::newRow("an offered answer") << true << "decline" << true;
    QTest::newRow("an answer the card does not offer") << true << "seller_accept" << false;
    QTest::newRow("no token") << false << "accept" << false;
}

void TestChatScreen::pinnedCardAnswersReachTheServer()
{
    QFETCH(bool, signedIn);
    QFETCH(QString, value);
    QFETCH(bool, sent);
    connectChat();
    cachePendingRide(QStringLiteral("a/b"));
    const std::unique_ptr<ChatScreenState> page = openPage();
    waitLoaded(*page, 2);
    QCOMPARE(page->timeline()->pinnedCards()->rowCount(), 1);
    if (!signedIn)
        m_fx.preferences.remove(SessionKeys::token);
    const QString path = QStringLiteral("/api/event-rsvp/ride-requests/a%2Fb/action");
    const int before = int(m_fx.server.requests(path).size());

    QCOMPARE(QCoro::waitFor(page->timeline()->pinnedCardAction(QStringLiteral("card-2"), value)), sent);
    const QJsonArray requests = m_fx.server.requests(path);
    QCOMPARE(requests.size(), before + (sent ? 1 : 0));
    if (sent)
        QCOMPARE(requests.last()[u"body"].toObject(), (QJsonObject{{QStringLiteral("action"), value}}));
    // The strip changes only with its messages.
    QCOMPARE(page->timeline()->pinnedCards()->rowCount(), 1);
}

void TestChatScreen::theHeaderNavigates_data()
{
    QTest::addColumn<std::optional<QString>>("returnTo");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("location");

    QTest::newRow("back to the page below") << std::optional<QString>() << "back"
                                            << "/";
    QTest::newRow("back to the return location") << std::optional<QString>(" /chats ") << "back"
                                                 << "/chats";
    QTest::newRow("a return location that is no path")
        << std::optional<QString>(QStringLiteral("http://127.0.0.1/x")) << "back"
        << "/";
    QTest::newRow("the desktop back action ignores the return location")
        << std::optional<QString>(" /chats ") << "desktop back"
        << "/";
    QTest::newRow("the title opens the details")
        << std::optional<QString>() << "details"
        << "/chat/chat-kalle/detail?title=Kalle&avatarUrl=&chatType=direct";
}

void TestChatScreen::theHeaderNavigates()
{
    QFETCH(std::optional<QString>, returnTo);
    QFETCH(QString, action);
    QFETCH(QString, location);
    DesktopAuth auth(&m_fx.preferences);
    DialogHost dialogs;
    SnackBarHost snackBars;
    const auto placeholder = [](const QString &pattern) { return stillRoute(pattern, RouteKind::TopLevel); };
    Router router(RouteTable({placeholder(QStringLiteral("/")), placeholder(QStringLiteral("/chats")),
                              placeholder(QStringLiteral("/chat/:chatId")),
                              placeholder(QStringLiteral("/chat/:chatId/detail")),
                              placeholder(QStringLiteral("/events/:slug"))}),
                  auth, PagePresenters{.dialogs = dialogs, .snackBars = snackBars});
    router.start();
    router.go(QStringLiteral("/"));
    router.push(QStringLiteral("/chat/chat-kalle"));
    m_router = &router;
    m_returnTo = returnTo;
    connectChat();
    const bool card = action == u"card";
    if (card)
        cachePendingRide(QStringLiteral("q1"));
    const std::unique_ptr<ChatScreenState> page = openPage(kalleChat, QStringLiteral("direct"), std::nullopt);
    waitLoaded(*page, card ? 2 : 1);
    if (action == u"back")
        page->goBack();
    else if (action == u"desktop back")
        page->desktopBack();
    else if (card)
        page->timeline()
            ->pinnedCards()
            ->index(0)
            .data(PinnedCardStripModel::CardRole)
            .value<RequestCardState *>()
            ->tap();
    else
        page->openDetails();
    QCOMPARE(router.location(), location);
}

void TestChatScreen::eachBubbleRowGetsItsBubble()
{
    connectChat();
    ChatMessage photo = serverMessage(QStringLiteral("photo-1"), 899'990);
    photo.type = MessageType::image;
    photo.mediaUrl = QStringLiteral("http://127.0.0.1/1.png");
    ChatMessage photo2 = photo;
    photo2.id = QStringLiteral("photo-2");
    photo2.mediaUrl = QStringLiteral("http://127.0.0.1/2.png");
    photo2.createdAt = timeAt(899'991);
    ChatMessage joined = serverMessage(QStringLiteral("joined"), 899'992);
    joined.type = MessageType::system;
    ChatMessage mine = serverMessage(QStringLiteral("mine"), 899'993, ChatRestFixture::aliceId);
    cacheMessages({photo, photo2, joined, mine});
    QVERIFY(QCoro::waitFor(m_services->cache->setSyncCursor(kalleChat, timeAt(900'000).toIsoString())));
    std::unique_ptr<ChatScreenState> page =
        openPage(kalleChat, QStringLiteral("group"), std::nullopt, QStringLiteral("Kneipe"));
    waitLoaded(*page, 2);
    QCOMPARE(page->timeline()->rows()->rowCount(), 3);

    // Without a QML engine the caller owns what it was given.
    const std::unique_ptr<MessageBubbleState> own(page->timeline()->makeBubble(0));
    QVERIFY(own);
    QCOMPARE(own->message().id, QStringLiteral("mine"));
    QVERIFY(own->isMe());
    QVERIFY(!own->hasAvatarColumn());
    QCOMPARE(page->timeline()->makeBubble(1), nullptr);

    const std::unique_ptr<MessageBubbleState> pictures(page->timeline()->makeBubble(2));
    QVERIFY(pictures);
    QCOMPARE(pictures->message().id, QStringLiteral("photo-2"));
    QVERIFY(!pictures->isMe());
    QVERIFY(pictures->hasAvatarColumn());
    QCOMPARE(pictures->gridTiles().size(), 2);
    QCOMPARE(page->timeline()->makeBubble(3), nullptr);

    // The gallery's call button opens the chat's call page.
    emit pictures->voiceCallRequested();
    QCOMPARE(m_calls.size(), 1);
    QCOMPARE(m_calls.first().chatId, kalleChat);

    // The page may go before the views that read its bubbles.
    page.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(pictures->message().id, QStringLiteral("photo-2"));
    emit pictures->voiceCallRequested();
    QCOMPARE(m_calls.size(), 1);
}

void TestChatScreen::theCallPageOpensWithTheChat_data()
{
    using Text = std::optional<QString>;
    QTest::addColumn<QString>("chatId");
    QTest::addColumn<Text>("title");
    QTest::addColumn<QString>("callTitle");
    QTest::addColumn<QString>("chatType");
    QTest::addColumn<bool>("members");

    QTest::newRow("group chat named by the route")
        << "chat-global" << Text(QStringLiteral("Kneipe")) << "Kneipe"
        << "group" << true;
    QTest::newRow("event chat named by the server")
        << "chat-event-101" << Text() << "Stahlkappe + Rotz & Wasser"
        << "event" << true;
    QTest::newRow("a chat without any name") << "chat-nobody" << Text() << "Chat"
                                             << "direct" << false;
}

void TestChatScreen::theCallPageOpensWithTheChat()
{
    QFETCH(QString, chatId);
    QFETCH(std::optional<QString>, title);
    QFETCH(QString, callTitle);
    QFETCH(QString, chatType);
    QFETCH(bool, members);
    connectChat();
    const std::unique_ptr<ChatScreenState> page = openPage(chatId, chatType, std::nullopt, title);
    QSignalSpy memberChanges(page->timeline(), &ChatTimeline::membersChanged);
    waitLoaded(*page);
    if (members)
        QTRY_VERIFY(!memberChanges.isEmpty());
    page->openVoiceCall();
    QCOMPARE(m_calls.size(), 1);
    const CallPageRequest &call = m_calls.first();
    QCOMPARE(call.chatId, chatId);
    QCOMPARE(call.title, callTitle);
    QCOMPARE(call.avatarUrl.value_or(QString()), page->chatAvatarUrl());
    QCOMPARE(call.chatType, chatType);
    QCOMPARE(call.members.size(), page->timeline()->members().size());
    QCOMPARE(call.members.isEmpty(), !members);
}

void TestChatScreen::cachePendingRide(const QString &requestId)
{
    ChatMessage pending = serverMessage(QStringLiteral("card-2"), 899'998);
    pending.type = MessageType::rideRequestCard;
    pending.body = QString::fromUtf8(
        QJsonDocument(QJsonObject{{QStringLiteral("requestId"), requestId},
                                  {QStringLiteral("status"), QStringLiteral("pending")},
                                  {QStringLiteral("targetUserId"), ChatRestFixture::aliceId},
                                  {QStringLiteral("eventSlug"), QStringLiteral("punk night")}})
            .toJson(QJsonDocument::Compact));
    ChatMessage older = pending;
    older.id = QStringLiteral("card-1");
    older.createdAt = timeAt(899'997);
    cacheMessages({serverMessage(QStringLiteral("text"), 899'999), pending, older});
    QVERIFY(QCoro::waitFor(m_services->cache->setSyncCursor(kalleChat, timeAt(900'000).toIsoString())));
}

// Opening a chat fetches pictures and voice messages ahead, at most three at a time, and nothing
// of its files (50 of 100 MiB here) until a tap; closing the page ends the running downloads.
void TestChatScreen::mediaPrimingIsBounded()
{
    QNetworkAccessManager network;
    MediaFileCacheService media(network, m_services->folder.filePath(QStringLiteral("chat_media_cache")));
    const QString base = m_fx.server.baseUrl();
    QList<ChatMessage> messages;
    for (int n = 0; n < 50; ++n) {
        ChatMessage file = serverMessage(QStringLiteral("f-%1").arg(n), n - 1000);
        file.type = QStringLiteral("file");
        file.mediaUrl = base + QStringLiteral("/media/sized/104857600/f-%1.bin").arg(n);
        file.fileSize = 104857600;
        messages.append(file);
    }
    QStringList pictures;
    for (int n = 0; n < 6; ++n) {
        ChatMessage photo = serverMessage(QStringLiteral("p-%1").arg(n), n - 500);
        photo.type = QStringLiteral("image");
        pictures.append(QStringLiteral("/media/files/p-%1.png").arg(n));
        photo.mediaUrl = base + pictures.last();
        // Held by the double until the page lets go.
        m_fx.server.setNextAnswer({.path = pictures.last(), .raw = QStringLiteral("x"), .delayMs = 120000});
        messages.append(photo);
    }
    cacheMessages(messages);

    ChatScreenFixture::Dependencies deps = m_services->dependencies();
    deps.page.media = deps.timeline.media = &media;
    auto page = ChatScreenFixture::open(ChatScreenState::Inputs{.chatId = kalleChat,
                                                                .title = QStringLiteral("Kalle"),
                                                                .chatType = QStringLiteral("direct")},
                                        std::move(deps));
    const auto pictureRequests = [this, &pictures] {
        QJsonArray requests;
        for (const QString &path : std::as_const(pictures)) {
            for (const QJsonValue &request : m_fx.server.requests(path))
                requests.append(request);
        }
        return requests;
    };
    const auto allClosed = [&pictureRequests] {
        for (const QJsonValue &request : pictureRequests()) {
            if (!request[QStringLiteral("clientClosed")].toBool())
                return false;
        }
        return true;
    };
    QTRY_COMPARE(pictureRequests().size(), MediaFileCacheService::maxPrimesAtOnce);
    for (int n = 0; n < 50; ++n)
        QVERIFY(m_fx.server.requests(QStringLiteral("/media/sized/104857600/f-%1.bin").arg(n)).isEmpty());

    page->close();
    QTRY_VERIFY(allClosed());
    // The waiting ones went with the page.
    QCOMPARE(pictureRequests().size(), MediaFileCacheService::maxPrimesAtOnce);
}

QTEST_GUILESS_MAIN(TestChatScreen)
#include "tst_chat_screen.moc"
