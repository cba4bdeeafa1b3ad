/*
 * Checks the chat page's state object against a scripted server. Each test connects the chat
 * through the ConversationTest base, opens a ChatScreenState with openPage and waits with
 * waitLoaded. It then either pushes socket events with push or calls a page action, and reads the
 * page's properties. Typing expiry runs on ManualTimer objects collected in m_services->timers,
 * which the tests advance by hand instead of waiting. Navigation and call results go through base
 * members: m_router and m_returnTo are assigned before the page opens, and call requests are read
 * back from m_calls.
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

// The page around a chat's timeline against the test double: its header, who is typing, the call
// members' rail and where its navigation leads.
class TestChatScreen : public ConversationTest
{
    Q_OBJECT

private slots:
    void typingExpiresAfterFiveSecondsAndRestarts();
    void typingLineCountsMembers();
    void theHeaderNamesTheChatAndItsDetails_data();
    void theHeaderNamesTheChatAndItsDetails();
    void theVoiceRailShowsFiveAndCountsTheRest();
    void theHeaderNavigates_data();
    void theHeaderNavigates();
    void theCallPageOpensWithTheChat_data();
    void theCallPageOpensWithTheChat();
};

// Traces a restart. The first timer runs 4000 ms, then a second typing:start replaces it. Kalle
// stays listed through 4999 ms of the new timer and disappears at exactly 5000 ms. Had the first
// start still counted, he would have vanished 1000 ms into the second timer, so the assertions
// pass only if expiry is measured from the latest event.
void TestChatScreen::typingExpiresAfterFiveSecondsAndRestarts()
{
    connectChat();
    const std::unique_ptr<ChatScreenState> page = openPage();
    waitLoaded(*page);
    const QJsonObject kalleTypes{{QStringLiteral("chatId"), kalleChat},
                                 {QStringLiteral("userId"), ChatRestFixture::kalleId}};
    push(QStringLiteral("typing:start"), kalleTypes);
    QTRY_COMPARE(page->typingUsers(), QStringList{ChatRestFixture::kalleId});
    // QPointer turns null if the page destroys this timer on restart, so comparing it with the
    // newest timer stays valid either way.
    QPointer<ManualTimer> first = m_services->timers.last();
    first->advance(std::chrono::milliseconds(4000));
    push(QStringLiteral("typing:start"), kalleTypes);
    // A new ManualTimer at the end of the list is the sign that the second typing:start has been
    // handled.
    QTRY_VERIFY(m_services->timers.last() != first);
    ManualTimer *second = m_services->timers.last();
    second->advance(std::chrono::milliseconds(4999));
    // With one person typing, the line is the singular text with no count.
    QCOMPARE(page->typingText(), QStringLiteral("tippt…"));
    second->advance(std::chrono::milliseconds(1));
    QCOMPARE(page->typingUsers(), QStringList());
    QCOMPARE(page->typingText(), QString());
}

// Four members start typing, one of them the signed-in user, so three remain and the line switches
// to the counted form. typing:stop then removes only Bernd, and the two left keep the order in
// which they started.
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

// openPage is always given direct in this test, yet the expected locations carry event and group,
// so chatType in the details location comes from the loaded chat. Titles are percent-encoded as
// query values: + becomes %2B, & becomes %26 and spaces %20. An event chat also appends its
// eventId.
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
    // The header shows the title the route passed. Its / is encoded as %2F, and every : and / of
    // the avatar URL is encoded as well.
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
    // The spy is attached before waitLoaded so a chatChanged emitted during loading is still
    // counted. The header is read only after at least one such emission.
    QSignalSpy chatChanges(page.get(), &ChatScreenState::chatChanged);
    waitLoaded(*page);
    QTRY_VERIFY(!chatChanges.isEmpty());
    QCOMPARE(page->headerTitle(), headerTitle);
    QCOMPARE(page->detailsLocation(), detailsLocation);
}

// Seven participants are pushed. The rail keeps five, starting with the first pushed, and
// voiceRailMore counts the other two. Bernd's avatar is not in the payload, so it must come from
// data the page loaded, which is why the test first waits for membersChanged. The stranger with an
// empty name shows as ? with no avatar. One participant clears the overflow count, and an empty
// list ends the call.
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

// The router stack is / with /chat/chat-kalle pushed on top, so a plain back lands on /. A return
// location is trimmed before use, and one that is a full URL rather than a path is ignored in
// favour of the page below. desktopBack never consults it.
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

// Builds a real Router whose routes are inert top-level placeholders, so only the resulting
// location matters. The page reaches the router through m_router, and m_returnTo carries the row's
// return location. Both are assigned before connectChat and openPage.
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

// When neither the route nor the server names the chat, the call title falls back to Chat. The
// call type mirrors the chat type, except that a blank type leaves it unset.
void TestChatScreen::theCallPageOpensWithTheChat_data()
{
    using Text = std::optional<QString>;
    QTest::addColumn<QString>("chatId");
    QTest::addColumn<Text>("title");
    QTest::addColumn<QString>("callTitle");
    QTest::addColumn<QString>("chatType");
    // None: the call page does not know the type.
    QTest::addColumn<Text>("callType");
    QTest::addColumn<bool>("members");

    QTest::newRow("group chat named by the route")
        << "chat-global" << Text(QStringLiteral("Kneipe")) << "Kneipe"
        << "group" << Text(QStringLiteral("group")) << true;
    QTest::newRow("event chat named by the server")
        << "chat-event-101" << Text() << "Stahlkappe + Rotz & Wasser"
        << "event" << Text(QStringLiteral("event")) << true;
    QTest::newRow("a chat without any name") << "chat-nobody" << Text() << "Chat"
                                             << "direct" << Text(QStringLiteral("direct")) << false;
    QTest::newRow("a chat of a blank type") << "chat-nobody" << Text() << "Chat"
                                            << "" << Text() << false;
}

// openVoiceCall must record exactly one request. Its unset avatar is compared as an empty string,
// and its member list must match the timeline's, which is empty for the unnamed chat.
void TestChatScreen::theCallPageOpensWithTheChat()
{
    QFETCH(QString, chatId);
    QFETCH(std::optional<QString>, title);
    QFETCH(QString, callTitle);
    QFETCH(QString, chatType);
    QFETCH(std::optional<QString>, callType);
    QFETCH(bool, members);
    connectChat();
    const std::unique_ptr<ChatScreenState> page = openPage(chatId, chatType, std::nullopt, title);
    QSignalSpy memberChanges(page->timeline(), &ChatTimeline::membersChanged);
    waitLoaded(*page);
    // The wait is skipped for rows that expect no members, where no membersChanged is expected.
    if (members)
        QTRY_VERIFY(!memberChanges.isEmpty());
    page->openVoiceCall();
    QCOMPARE(m_calls.size(), 1);
    const CallPageRequest &call = m_calls.first();
    QCOMPARE(call.chatId, chatId);
    QCOMPARE(call.title, callTitle);
    QCOMPARE(call.avatarUrl.value_or(QString()), page->chatAvatarUrl());
    QCOMPARE(call.chatType, callType);
    QCOMPARE(call.members.size(), page->timeline()->members().size());
    QCOMPARE(call.members.isEmpty(), !members);
}

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, without a GUI application object.
QTEST_GUILESS_MAIN(TestChatScreen)
#include "tst_chat_screen.moc"
