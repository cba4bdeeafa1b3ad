/*
 * Runs an open chat page end to end against a server double and a socket double, through
 * ConversationTest's helpers for seeding the cache, the queue and the server answers. Tests check
 * which REST queries the timeline sends: a first page with limit 100, a later sync since the
 * stored cursor with limit 500, and older pages with a before parameter. They then push socket
 * events such as message:new, message:deleted, message:edited and reaction:update and check the
 * shown messages, the row and pinned-card models, the cache rows and the stored cursor. Tests that
 * seed the cache wait for two reveals, the cache's and then the server's; others wait for one.
 * Further tests cover voice players, new-message sounds, bubbles, and how many media files the
 * page downloads ahead and keeps.
 */
#include "app/route_table.h"
#include "chat_rest_fixture.h"
#include "chat_screen_fixture.h"
#include "conversation_test.h"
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
#include "services/chat/live_message_writer.h"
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
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTest>

#include <memory>

// The messages of an open chat against the test double: what the timeline shows from cache and
// queue, what it asks the server, which cursor it leaves and how live events change the shown
// messages.
class TestChatTimeline : public ConversationTest
{
    Q_OBJECT

private slots:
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
    void reactionsKeepOrSetTheOwnChoice_data();
    void reactionsKeepOrSetTheOwnChoice();
    void deletionsReachPageAndCache_data();
    void deletionsReachPageAndCache();
    void anEditWithoutTimeShowsTheArrival();
    void pagingStopsAfterAShortPage();
    void aGalleryNearItsEndLoadsAnOlderPage();
    void anOlderPageAddsNoDuplicate();
    void aLiveMessageDuringTheFirstPageStays();
    void aLiveMessageReachesTheCacheOnce_data();
    void aLiveMessageReachesTheCacheOnce();
    void aSignOutDuringTheFetchLeavesNoRowOrCursor();
    void aLoadThatOutlivesItsServicesStopsThere();
    void closingClearsOnlyItsOwnActiveChat();
    void theRowsFollowLoadLiveMessagesPagingAndDeletion();
    void cardsArePinnedAboveTheListNotInIt();
    void pinnedCardAnswersReachTheServer_data();
    void pinnedCardAnswersReachTheServer();
    void eachBubbleRowGetsItsBubble();
    void mediaPrimingIsBounded();
    void primedMediaStayWhileThePageIsOpen();

private:
    // Kalle's chat, its media fetched through `media`.
    std::unique_ptr<ChatScreenState> openWithMedia(MediaFileCacheService &media);
};

// Points both the page's and the timeline conversation's media pointer at the given service, so
// the media tests download into a folder and budget they set up themselves.
std::unique_ptr<ChatScreenState> TestChatTimeline::openWithMedia(MediaFileCacheService &media)
{
    ChatScreenFixture::Dependencies deps = m_services->dependencies();
    deps.page.media = deps.timeline.conversation.media = &media;
    return ChatScreenFixture::open(ChatScreenState::Inputs{.chatId = kalleChat,
                                                           .title = QStringLiteral("Kalle"),
                                                           .chatType = QStringLiteral("direct")},
                                   std::move(deps));
}

// Shows that cache and offline queue fill the page while the server's answer is still held.
void TestChatTimeline::cacheAndQueueShowBeforeTheServerAnswers()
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
    // The second argument holds the server's answer, so everything before releaseHeld sees only
    // cache and queue.
    answerMessages(QJsonArray(), true);

    const std::unique_ptr<ChatScreenState> page = openPage();
    // 50 cached rows plus 2 queued texts give 52, newest first: local-2, local-1, then c-49 down
    // to c-0.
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
        // A queued entry's localId equals its own id, which is how pendingLocalIds and later
        // echoes find it.
        QCOMPARE(own.localId, std::optional<QString>(own.id));
    }
    QCOMPARE(page->timeline()->messages().last().id, QStringLiteral("c-0"));
    QTRY_COMPARE(messageRequests().size(), 1);
    // Exactly one held answer is released; after it the page reveals a second time.
    QCOMPARE(m_fx.server.releaseHeld(), 1);
    waitLoaded(*page, 2);
}

void TestChatTimeline::aSnapshotStaysAndLaterQueuedTextsJoinIt()
{
    connectChat();
    cacheMessages({serverMessage(QStringLiteral("c-1"), 1)});
    // The prefetch runs while the socket is up and stores a snapshot holding c-1; the page opened
    // later starts from that snapshot.
    QCoro::waitFor(finished(m_prefetch->prefetchChat(kalleChat)));
    m_services->chat->disconnectSocket();
    enqueue(QStringLiteral("local-after"), QStringLiteral("später"));
    // The cache changes after the snapshot; the page keeps showing the snapshot.
    cacheMessages({serverMessage(QStringLiteral("c-2"), 2)});
    answerMessages(QJsonArray(), true);

    const std::unique_ptr<ChatScreenState> page = openPage();
    const QStringList snapshot = idsOf(page->timeline()->messages());
    QVERIFY(snapshot.contains(QStringLiteral("c-1")));
    QVERIFY(!page->timeline()->loading());
    QTRY_VERIFY(idsOf(page->timeline()->messages()).contains(QStringLiteral("local-after")));
    QVERIFY(!idsOf(page->timeline()->messages()).contains(QStringLiteral("c-2")));
    QVERIFY(page->timeline()->pendingLocalIds().contains(QStringLiteral("local-after")));
    QTRY_COMPARE(messageRequests().size(), 1);
    QCOMPARE(m_fx.server.releaseHeld(), 1);
    // The snapshot's reveal, then the server's.
    waitLoaded(*page, 2);
}

// First open with no cursor: one query of limit 100, the stored cursor becomes the newest
// message's createdAt, and hasMore is false because the seed page is shorter than 100.
void TestChatTimeline::theFirstOpenFetchesAPageAndTheNextOpenSyncsSinceTheCursor()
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
    // The cursor is read after the first page is destroyed, so the second open must ask from
    // exactly this value.
    const std::optional<QString> stored = cursor();
    const std::unique_ptr<ChatScreenState> again = openPage();
    waitLoaded(*again, 2);
    const QJsonArray requests = messageRequests();
    QCOMPARE(requests.size(), 2);
    // Second open: one more request, this time a since-sync from the stored cursor with limit 500.
    QCOMPARE(
        requests.last()[QStringLiteral("query")].toObject(),
        (QJsonObject{{QStringLiteral("since"), *stored}, {QStringLiteral("limit"), QStringLiteral("500")}}));
}

// Shows that an echo carrying the queued text's localId takes that text's row, with no new row.
void TestChatTimeline::anEchoWithLocalIdReplacesTheQueuedEntryInPlace()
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
    // Once sent, local-1 leaves pendingLocalIds but still heads the list as the unconfirmed row.
    QTRY_VERIFY(!page->timeline()->pendingLocalIds().contains(QStringLiteral("local-1")));
    const int rows = int(page->timeline()->messages().size());
    QCOMPARE(idsOf(page->timeline()->messages()).indexOf(QStringLiteral("local-1")), 0);
    const int reads = int(m_sockets->events(QStringLiteral("message:read")).size());
    // The spy must stay at zero: the echo replaces a row rather than inserting one.
    QSignalSpy inserted(page->timeline(), &ChatTimeline::messageInserted);

    ChatMessage echo = serverMessage(QStringLiteral("srv-1"), 5, ChatRestFixture::aliceId);
    echo.body = QStringLiteral("hallo");
    echo.localId = QStringLiteral("local-1");
    push(QStringLiteral("message:new"), messageJson(echo));
    QTRY_COMPARE(idsOf(page->timeline()->messages()).indexOf(QStringLiteral("srv-1")), 0);
    QCOMPARE(page->timeline()->messages().size(), rows);
    QVERIFY(!idsOf(page->timeline()->messages()).contains(QStringLiteral("local-1")));
    QCOMPARE(inserted.size(), 0);
    // The echo is the own message replacing a shown row, so the read count taken before it does
    // not change.
    QCOMPARE(m_sockets->events(QStringLiteral("message:read")).size(), reads);
}

void TestChatTimeline::anEchoWithoutLocalIdMatchesWithinThreeMinutes_data()
{
    // laterMs is added to the shown own message's createdAt to give the echo's time.
    QTest::addColumn<qint64>("laterMs");
    QTest::addColumn<bool>("replaces");
    // Whole seconds count: 180.9 s is still 180.
    QTest::newRow("180.9 s later: the same send") << qint64(180'900) << true;
    QTest::newRow("181 s later: another message") << qint64(181'000) << false;
}

// An echo from the own user with the same body and no localId: 180 900 ms counts as 180 whole
// seconds and replaces the optimistic row, 181 000 ms is 181 and adds a new row.
void TestChatTimeline::anEchoWithoutLocalIdMatchesWithinThreeMinutes()
{
    QFETCH(qint64, laterMs);
    QFETCH(bool, replaces);
    connectChat();
    const std::unique_ptr<ChatScreenState> page = openPage();
    waitLoaded(*page);
    ChatComposerState *composer = page->composer();
    composer->userEdited(QStringLiteral("hallo"), 5, 5, 5);
    // sendMessage shows the text at once as an optimistic row at the top, so first() is the sent
    // message.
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

// A text sent while offline stays queued across page opens and never becomes a cache row under its
// local id.
void TestChatTimeline::anOfflineSendLeavesNoLocalIdInTheCache()
{
    connectChat();
    m_services->chat->disconnectSocket();
    QString localId;
    {
        const std::unique_ptr<ChatScreenState> page = openPage();
        QTRY_VERIFY_WITH_TIMEOUT(!page->timeline()->loading(), 20000);
        page->composer()->userEdited(QStringLiteral("offline"), 7, 7, 7);
        page->composer()->sendMessage();
        // The local id is kept beyond the first page's scope so the second open can look for it.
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
    // The rows stored after the member fetch hold messages but none under the queued local id:
    // pending texts come from the queue, not from the cache.
    QVERIFY(!rows.contains(localId));
}

// A voice message's player belongs to the conversation, not to the bubble that shows it: the echo
// of an own voice message carries the server's id and the bubble it gets drives the same playback;
// deleting the message stops the sound.

void TestChatTimeline::anOwnMessageFromAnotherDeviceIsNew()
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
    // Three pushes: a repeat of other-device is ignored, elsewhere from the other member is added,
    // and foreign is skipped because its chatId names another chat.
    push(QStringLiteral("message:new"), foreign);
    QTRY_COMPARE(page->timeline()->messages().size(), rows + 2);
    // Net result rows + 2, with elsewhere newest as it carries the later time.
    QCOMPARE(idsOf(page->timeline()->messages().mid(0, 2)), (QStringList{"elsewhere", "other-device"}));
}

// The echo of an own voice message keeps the same player and playback; deleting the message stops
// it, and closing the page frees both.
void TestChatTimeline::aVoicePlayerFollowsItsMessage()
{
    connectChat();
    std::unique_ptr<ChatScreenState> page = openPage();
    waitLoaded(*page);
    // newOwnMessage builds an own voice row; showOptimistic puts it at the top of the list.
    ChatMessage sent =
        page->timeline()->store()->newOwnMessage(MessageType::voice, QStringLiteral("[0.2,0.9]"));
    sent.mediaUrl = m_fx.server.baseUrl() + QStringLiteral("/media/files/voice.m4a");
    page->timeline()->store()->showOptimistic(sent);
    // The newest row is the voice message; without a QML engine the caller owns each bubble.
    const auto newestPlayer = [&page] {
        const std::unique_ptr<MessageBubbleState> bubble(page->timeline()->makeBubble(0));
        return bubble ? QPointer<VoiceMessagePlayerState>(bubble->voicePlayer()) : nullptr;
    };
    const QPointer<VoiceMessagePlayerState> player = newestPlayer();
    QVERIFY(player);
    QCoro::waitFor(player->toggleAsync());
    QVERIFY(player->playing());
    // The first toggle creates the only playback copy recorded by m_audio.
    QCOMPARE(m_audio.made.size(), 1);
    const QPointer<FakeAudioPlayback> playback = m_audio.made.first();

    ChatMessage echo = serverMessage(QStringLiteral("srv-voice"), 0, ChatRestFixture::aliceId);
    echo.type = MessageType::voice;
    echo.body = sent.body;
    echo.mediaUrl = sent.mediaUrl;
    echo.localId = sent.id;
    push(QStringLiteral("message:new"), messageJson(echo));
    QTRY_COMPARE(page->timeline()->messages().first().id, QStringLiteral("srv-voice"));
    // After the echo renames row 0 to srv-voice, a fresh bubble still returns the very same
    // player, still playing.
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
    // A deleted row's bubble offers no player, and the player it had stops playing.
    QVERIFY(!newestPlayer());
    QVERIFY(!player->playing());
    // play from the first tap, pause and play from the two taps, and a final pause from the
    // deletion.
    QCOMPARE(playback->calls, (QStringList{QStringLiteral("play"), QStringLiteral("pause"),
                                           QStringLiteral("play"), QStringLiteral("pause")}));

    // Leaving the conversation releases its players and their playbacks.
    page.reset();
    QVERIFY(!player);
    QVERIFY(!playback);
}

// A voice row downloaded after its bubble was first shown keeps that bubble's player, and the
// first play uses the local copy.
void TestChatTimeline::aVoicePlayerPlaysTheCopyDownloadedBeforeItsFirstPlay()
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
    // replaceShown rebuilds row 0 with the localPath; the new bubble gets the same player object
    // as before.
    page->timeline()->store()->replaceShown(downloaded);
    const std::unique_ptr<MessageBubbleState> shownAfter(page->timeline()->makeBubble(0));
    QCOMPARE(shownAfter->voicePlayer(), shownBefore->voicePlayer());
    QCoro::waitFor(shownAfter->voicePlayer()->toggleAsync());
    QCOMPARE(m_audio.made.size(), 1);
    // One playback, loaded once from the local file URL, not from the web URL.
    QCOMPARE(m_audio.made.first()->loads, QList<QUrl>{QUrl::fromLocalFile(copy)});
}

void TestChatTimeline::aNewMessagePlaysItsSound_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("clipFolder");
    // Blanks around the marks still give a question clip here; a letter after the mark gives a
    // typing click.
    QTest::newRow("question marks") << QStringLiteral(" ??? ")
                                    << QStringLiteral("assets/audio/fragezeichen/");
    QTest::newRow("question mark and letter")
        << QStringLiteral("?a") << QStringLiteral("assets/audio/typing/");
}

void TestChatTimeline::aNewMessagePlaysItsSound()
{
    QFETCH(QString, body);
    QFETCH(QString, clipFolder);
    connectChat();
    const std::unique_ptr<ChatScreenState> page = openPage();
    waitLoaded(*page);
    // The log is cleared after loading so that only the live message's sound is counted.
    m_soundEffects->log.clear();
    ChatMessage message = serverMessage(QStringLiteral("sound"), 900'000);
    message.body = body;
    push(QStringLiteral("message:new"), messageJson(message));
    QTRY_COMPARE(m_soundEffects->calls(QStringLiteral("play")).size(), 1);
    const QStringList loads = m_soundEffects->calls(QStringLiteral("load"));
    QCOMPARE(loads.size(), 1);
    // section(' ', 2) takes the asset path of the single load line, which must lie in the expected
    // folder.
    QVERIFY2(loads.first().section(u' ', 2).startsWith(clipFolder), qPrintable(loads.first()));
}

void TestChatTimeline::reactionsKeepOrSetTheOwnChoice_data()
{
    QTest::addColumn<QString>("changedBy");
    QTest::addColumn<QJsonValue>("changedTo");
    QTest::addColumn<std::optional<QString>>("expected");
    // Rows: a change by the other member leaves the cached own choice; an own change sets it; an
    // own change without changedToEmoji clears it.
    QTest::newRow("another member keeps mine") << ChatRestFixture::kalleId << QJsonValue(QStringLiteral("🍺"))
                                               << std::optional<QString>(QStringLiteral("🤘"));
    QTest::newRow("mine sets it") << ChatRestFixture::aliceId << QJsonValue(QStringLiteral("🍺"))
                                  << std::optional<QString>(QStringLiteral("🍺"));
    QTest::newRow("mine without emoji clears it")
        << ChatRestFixture::aliceId << QJsonValue(QJsonValue::Undefined) << std::optional<QString>();
}

void TestChatTimeline::reactionsKeepOrSetTheOwnChoice()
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
    // Undefined leaves the key out of the payload altogether instead of sending it as null.
    if (!changedTo.isUndefined())
        payload.insert(QStringLiteral("changedToEmoji"), changedTo);
    push(QStringLiteral("reaction:update"), payload);
    // A non-empty reactions map shows the update was applied before myReaction is compared.
    QTRY_VERIFY(!page->timeline()->messages().first().reactions.isEmpty());
    QCOMPARE(page->timeline()->messages().first().myReaction, expected);
}

// The deleted message is either shown on the page or held only by the cache.
void TestChatTimeline::deletionsReachPageAndCache_data()
{
    QTest::addColumn<bool>("shown");
    QTest::newRow("shown") << true;
    QTest::newRow("not shown") << false;
}

void TestChatTimeline::deletionsReachPageAndCache()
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
    // cachedRows maps an id to its columns; here column 0 is the body, emptied, and column 1 the
    // deleted state.
    QTRY_COMPARE(cachedRows().value(id).value(1), QStringLiteral("user_deleted"));
    QCOMPARE(cachedRows().value(id).value(0), QString());
    if (shown) {
        QTRY_COMPARE(page->timeline()->messages().first().deletedState,
                     std::optional<QString>(QStringLiteral("user_deleted")));
        QCOMPARE(page->timeline()->messages().first().body, QString());
    } else {
        // A deletion of a row the page does not show leaves the shown list untouched.
        QCOMPARE(page->timeline()->messages(), before);
    }
}

// An edit without a time stamps editedAt with the services' now; the cache row gets the new body
// and "<null>" in its other two columns.
void TestChatTimeline::anEditWithoutTimeShowsTheArrival()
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

// Shows that older pages are requested with before until one comes back short.
void TestChatTimeline::pagingStopsAfterAShortPage()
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
    // Each round asks from the oldest row and waits for that load to end; the third round sends
    // nothing because the 99-row page already ended paging.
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
    // The first before query is the createdAt of row 99, the oldest row of the first page.
    QCOMPARE(befores.first(), page->timeline()->messages().at(99).createdAt.toIsoString());
}

// First page of 100 texts leaves hasMore true; the older page holds the only two photos.
void TestChatTimeline::aGalleryNearItsEndLoadsAnOlderPage()
{
    connectChat();
    QJsonArray firstPage;
    for (int n = 0; n < 100; ++n)
        firstPage.append(messageJson(serverMessage(QStringLiteral("t-%1").arg(n), 1000 - n)));
    answerMessages(firstPage);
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
    answerMessages(olderPage);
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
        // Sorted so the comparison ignores the order the items arrive in.
        found.sort();
        return found;
    };
    const QStringList photos{QStringLiteral("http://127.0.0.1/1.png"),
                             QStringLiteral("http://127.0.0.1/2.png")};

    // One call loads one older page and returns both photos; that short page ends paging.
    QCOMPARE(urls(QCoro::waitFor(ChatTimeline::loadMoreGalleryItems(page->timeline()))), photos);
    QCOMPARE(olderPages(), 1);
    QVERIFY(!page->timeline()->hasMore());
    // Nothing older left: the same media, no request.
    QCOMPARE(urls(QCoro::waitFor(ChatTimeline::loadMoreGalleryItems(page->timeline()))), photos);
    QCOMPARE(olderPages(), 1);
    page.reset();
    // A null timeline yields an empty list.
    QVERIFY(QCoro::waitFor(ChatTimeline::loadMoreGalleryItems(nullptr)).isEmpty());
}

// The older page repeats b-99, the first page's oldest message.
void TestChatTimeline::anOlderPageAddsNoDuplicate()
{
    connectChat();
    QList<ChatMessage> first;
    for (int n = 0; n < 100; ++n)
        first.append(serverMessage(QStringLiteral("b-%1").arg(n), 1000 - n));
    QJsonArray firstJson;
    for (const ChatMessage &message : first)
        firstJson.append(messageJson(message));
    answerMessages(firstJson);
    const std::unique_ptr<ChatScreenState> page = openPage();
    waitLoaded(*page);
    QVERIFY(page->timeline()->hasMore());
    // A server that includes the boundary message.
    answerMessages(
        QJsonArray{messageJson(first.last()), messageJson(serverMessage(QStringLiteral("older"), 1))});
    // A distance of 10 rows from the oldest still starts loading the older page.
    page->timeline()->setDistanceToOldest(10);
    QTRY_VERIFY(idsOf(page->timeline()->messages()).contains(QStringLiteral("older")));
    // Only older is added: 100 plus 1 rows, and the two-message answer is short, so hasMore turns
    // false.
    QCOMPARE(page->timeline()->messages().size(), 101);
    QVERIFY(!page->timeline()->hasMore());
}

void TestChatTimeline::aLiveMessageDuringTheFirstPageStays()
{
    connectChat();
    cacheMessages({serverMessage(QStringLiteral("c-old"), 1)});
    // The double answers the chat's detail path with 404 after 1500 ms; the live message is pushed
    // once that request is seen, so it arrives while the open is still busy.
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
    // m-k1 comes from the first server page, which keeps the live message but replaces the cached
    // row.
    QVERIFY(ids.contains(QStringLiteral("m-k1")));
    // Shown from the cache before the page was asked for: the page replaces it.
    QVERIFY(!ids.contains(QStringLiteral("c-old")));
}

void TestChatTimeline::aLiveMessageReachesTheCacheOnce_data()
{
    QTest::addColumn<QString>("page");
    // Rows cover the open chat, a message for another chat, a closed page and no page; writerFirst
    // orders the writer's subscription before or after the page.
    QTest::addColumn<bool>("writerFirst");
    QTest::addColumn<QString>("chatId");
    // The writer hears the message before or after the page, as it was made before or after it.
    QTest::newRow("open chat, writer first") << "open" << true << kalleChat;
    QTest::newRow("open chat, page first") << "open" << false << kalleChat;
    QTest::newRow("another chat open") << "open" << true << QStringLiteral("chat-other");
    QTest::newRow("closed page") << "closed" << true << kalleChat;
    QTest::newRow("no page") << "none" << true << kalleChat;
}

void TestChatTimeline::aLiveMessageReachesTheCacheOnce()
{
    QFETCH(QString, page);
    QFETCH(bool, writerFirst);
    QFETCH(QString, chatId);
    connectChat();
    // Turns on the per-id write count read back by messageWrites.
    QVERIFY(m_services->logMessageWrites());
    std::unique_ptr<LiveMessageWriter> writer;
    const auto makeWriter = [&] {
        // The writer listens on the chat service and writes into the message cache.
        writer = std::make_unique<LiveMessageWriter>(*m_services->chat, *m_services->cache);
    };
    if (writerFirst)
        makeWriter();
    std::unique_ptr<ChatScreenState> shown;
    if (page != QLatin1StringView("none")) {
        shown = openPage();
        waitLoaded(*shown);
    }
    if (page == QLatin1StringView("closed"))
        shown->close();
    if (!writer)
        makeWriter();

    QSignalSpy delivered(m_services->chat.get(), &ChatService::onMessage);
    ChatMessage live = serverMessage(QStringLiteral("live"), 900'000);
    live.chatId = chatId;
    push(QStringLiteral("message:new"), messageJson(live));
    QTRY_COMPARE(delivered.size(), 1);
    if (page == QLatin1StringView("open") && chatId == kalleChat)
        QTRY_VERIFY(idsOf(shown->timeline()->messages()).contains(QStringLiteral("live")));
    // Whatever the page does, exactly one cache write of the live message, into its own chat.
    QCOMPARE(m_services->messageWrites(QStringLiteral("live")), 1);
    QCOMPARE(m_services->cachedRows(chatId).value(QStringLiteral("live")).value(0), live.body);
}

// The first page is in flight when the session is cleared; its late answer writes neither rows nor
// a cursor.
void TestChatTimeline::aSignOutDuringTheFetchLeavesNoRowOrCursor()
{
    connectChat();
    answerMessages(QJsonArray{messageJson(serverMessage(QStringLiteral("held"), 5))}, true);
    const std::unique_ptr<ChatScreenState> page = openPage();
    QTRY_VERIFY(!messageRequests().isEmpty());
    m_services->chat->clearSession();
    QCOMPARE(m_fx.server.releaseHeld(), 1);
    waitLoaded(*page);
    QCOMPARE(cachedRows(), (QHash<QString, QStringList>()));
    QCOMPARE(cursor(), std::optional<QString>());
}

void TestChatTimeline::aLoadThatOutlivesItsServicesStopsThere()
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
    // Draining the worker, posted events and a short wait give any stray continuation the chance
    // to run before checking that no request went out.
    DatabaseWorker::instance().waitForIdle();
    QCoreApplication::sendPostedEvents();
    QTest::qWait(50);
    QVERIFY(messageRequests().isEmpty());
}

// Opening sets the active chat; closing clears it only while it still names this page's chat.
void TestChatTimeline::closingClearsOnlyItsOwnActiveChat()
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
    // The closed page no longer adds live messages.
    QCOMPARE(page->timeline()->messages().size(), rows);

    // The closed page's load still writes the cache; the next page shows those rows first.
    QTRY_VERIFY(!cachedRows().isEmpty());
    const std::unique_ptr<ChatScreenState> other = openPage();
    waitLoaded(*other, 2);
    // Another chat made active before close stays active after it.
    m_services->chat->setActiveChatId(QStringLiteral("chat-global"));
    other->close();
    QCOMPARE(m_services->chat->activeChatId(), std::optional<QString>(QStringLiteral("chat-global")));
}

// QAbstractItemModelTester checks the row model's consistency on every change and reports failures
// through QtTest.
void TestChatTimeline::theRowsFollowLoadLiveMessagesPagingAndDeletion()
{
    connectChat();
    QList<ChatMessage> server;
    for (int n = 0; n < 150; ++n)
        server.append(serverMessage(QStringLiteral("p-%1").arg(n), n));
    addServerMessages(server);
    const std::unique_ptr<ChatScreenState> page = openPage();
    QAbstractItemModelTester tester(page->timeline()->rows(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Reads the message id of each row so rows and messages can be compared in order.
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
    // One second after the newest, from the same sender, so the old newest row at index 1 is
    // grouped with it.
    live.createdAt =
        UtcTime::fromMicrosecondsSinceEpoch(newest.createdAt.microsecondsSinceEpoch() + 1'000'000);
    push(QStringLiteral("message:new"), messageJson(live));
    QTRY_COMPARE(rowIds().value(0), QStringLiteral("live"));
    QVERIFY(page->timeline()->rows()->index(1).data(ChatScreenRowModel::GroupedWithNewerRole).toBool());

    page->timeline()->setDistanceToOldest(0);
    QTRY_VERIFY(!page->timeline()->loadingMore());
    // 150 plus 2 seed messages give a first page of 100 and a short older page of 52, plus the
    // live one: 153.
    QCOMPARE(page->timeline()->messages().size(), 153);
    QCOMPARE(rowIds(), idsOf(page->timeline()->messages()));

    push(QStringLiteral("message:deleted"),
         QJsonObject{{QStringLiteral("messageId"), QStringLiteral("live")}});
    QTRY_VERIFY(page->timeline()->messages().first().deletedState.has_value());
    QCOMPARE(rowIds(), idsOf(page->timeline()->messages()));
    QCOMPARE(page->timeline()->rows()->index(0).data(ChatScreenRowModel::BodyRole).toString(), QString());
    // Deletion blanks row 0's body through row changes; the model is never reset.
    QCOMPARE(resets.size(), 0);
}

// The cached ride card goes to the pinned strip, not into the rows; only the text row is listed.
void TestChatTimeline::cardsArePinnedAboveTheListNotInIt()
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

void TestChatTimeline::pinnedCardAnswersReachTheServer_data()
{
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("sent");

    QTest::newRow("an offered answer") << true << "decline" << true;
    QTest::newRow("an answer the card does not offer") << true << "seller_accept" << false;
    QTest::newRow("no token") << false << "accept" << false;
}

// The request id a/b is percent-encoded in the action path as a%2Fb.
void TestChatTimeline::pinnedCardAnswersReachTheServer()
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

    // Only an answer the card offers, with a token stored, posts {action: value} and returns true;
    // otherwise nothing is sent and the call returns false.
    QCOMPARE(QCoro::waitFor(page->timeline()->pinnedCardAction(QStringLiteral("card-2"), value)), sent);
    const QJsonArray requests = m_fx.server.requests(path);
    QCOMPARE(requests.size(), before + (sent ? 1 : 0));
    if (sent)
        QCOMPARE(requests.last()[u"body"].toObject(), (QJsonObject{{QStringLiteral("action"), value}}));
    // The strip changes only with its messages.
    QCOMPARE(page->timeline()->pinnedCards()->rowCount(), 1);
}

// Two photos, a system message and an own message give three rows, the two photos sharing one
// gallery row.
void TestChatTimeline::eachBubbleRowGetsItsBubble()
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

    // Row 2 is the gallery under photo-2, with two tiles and an avatar column; row 3 is past the
    // end and gives no bubble.
    const std::unique_ptr<MessageBubbleState> pictures(page->timeline()->makeBubble(2));
    QVERIFY(pictures);
    QCOMPARE(pictures->message().id, QStringLiteral("photo-2"));
    QVERIFY(!pictures->isMe());
    QVERIFY(pictures->hasAvatarColumn());
    QCOMPARE(pictures->gridTiles().size(), 2);
    QCOMPARE(page->timeline()->makeBubble(3), nullptr);

    // The gallery's call button opens the chat's call page.
    emit pictures->voiceCallRequested();
    // The request is recorded with the chat's id.
    QCOMPARE(m_calls.size(), 1);
    QCOMPARE(m_calls.first().chatId, kalleChat);

    // The page may go before the views that read its bubbles.
    page.reset();
    // Processing deferred deletions really destroys the page before the bubble is used again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(pictures->message().id, QStringLiteral("photo-2"));
    emit pictures->voiceCallRequested();
    // The bubble still answers with its message, but its call request no longer reaches anyone.
    QCOMPARE(m_calls.size(), 1);
}

// 50 file messages and 6 pictures are cached; each picture request is held 120 s by the double.
void TestChatTimeline::mediaPrimingIsBounded()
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

    const std::unique_ptr<ChatScreenState> page = openWithMedia(media);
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
    // Only pictures are requested, at most maxPrimesAtOnce at a time, and none of the file
    // messages.
    QTRY_COMPARE(pictureRequests().size(), MediaFileCacheService::maxPrimesAtOnce);
    for (int n = 0; n < 50; ++n)
        QVERIFY(m_fx.server.requests(QStringLiteral("/media/sized/104857600/f-%1.bin").arg(n)).isEmpty());

    page->close();
    // Closing cancels the running downloads: the double sees every picture request closed by the
    // client.
    QTRY_VERIFY(allClosed());
    // The waiting ones went with the page.
    QCOMPARE(pictureRequests().size(), MediaFileCacheService::maxPrimesAtOnce);
}

// The pictures a page has fetched ahead stay in the cache while the page shows them, however far
// past its budget the cache is; closed, they are ordinary files again.
void TestChatTimeline::primedMediaStayWhileThePageIsOpen()
{
    QNetworkAccessManager network;
    const QString folder = m_services->folder.filePath(QStringLiteral("chat_media_cache"));
    // Budget of 2500 for the cache folder.
    MediaFileCacheService media(network, folder, 2500);
    const QString base = m_fx.server.baseUrl();
    QList<ChatMessage> messages;
    for (int n = 0; n < 2; ++n) {
        ChatMessage photo = serverMessage(QStringLiteral("p-%1").arg(n), n - 500);
        photo.type = QStringLiteral("image");
        // Each picture is served from a sized path of 1000, the same size as the local file stored
        // below.
        photo.mediaUrl = base + QStringLiteral("/media/sized/1000/p-%1.png").arg(n);
        messages.append(photo);
    }
    cacheMessages(messages);
    const std::unique_ptr<ChatScreenState> page = openWithMedia(media);
    const auto shownPaths = [&page] {
        QStringList paths;
        for (const ChatMessage &message : page->timeline()->messages()) {
            // A message gets its localPath once its picture is downloaded, so two paths mean both
            // are on disk.
            if (message.localPath)
                paths.append(*message.localPath);
        }
        return paths;
    };
    QTRY_COMPARE(shownPaths().size(), 2);
    const QStringList shown = shownPaths();
    QFile local(m_services->folder.filePath(QStringLiteral("sent.bin")));
    QVERIFY(local.open(QIODevice::WriteOnly));
    local.write(QByteArray(1000, 'x'));
    local.close();

    // Storing a third entry takes the cache past its budget, yet both shown pictures stay.
    QVERIFY(QCoro::waitFor(
        media.storeFromLocalFile(base + QStringLiteral("/media/files/a.bin"), local.fileName())));
    for (const QString &path : shown)
        QVERIFY2(QFile::exists(path), qPrintable(path));

    page->close();
    QVERIFY(QCoro::waitFor(
        media.storeFromLocalFile(base + QStringLiteral("/media/files/b.bin"), local.fileName())));
    // After close, storing one more entry leaves only two files in the folder.
    QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 2);
}

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestChatTimeline)
#include "tst_chat_timeline.moc"
