/*
 * Renders the app's QML screens in a QQuickView against VoiceCallFixture's test server and checks
 * what is on screen. Covered are the rail's badges, the home page's running-call cards, the chat
 * page's call card, member list and profile sheet, the profile sheet's befriend button, group and
 * direct details, and the header call button. Some tests show the whole root view through
 * showRoot. Others load the small detailsView wrapper, bound to a ChatDetailScreenState built by
 * makePage. Helpers walk only visible items, matching by objectName or text, and sort matches by
 * scene y so lists compare top to bottom. Each test attaches QmlWarnings to its view's engine and
 * fails if any warning was recorded.
 */
#include "api/api_client.h"
#include "app/app_context.h"
#include "app/desktop_shell_state.h"
#include "chat_room_descriptions.h"
#include "fake_audio_streams.h"
#include "providers/app_providers.h"
#include "providers/radio_notifier.h"
#include "qml_test_setup.h"
#include "root_view_fixture.h"
#include "screens/calls/voice_call_screen.h"
#include "screens/chat/chat_detail_screen.h"
#include "services/chat/chat_list_store.h"
#include "services/radio/radio_audio_handler.h"
#include "services/store/database/database_worker.h"
#include "services/store/message_cache_service.h"
#include "voice_call_fixture.h"

#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;

namespace {

// The details page as the shell's middle column shows it, in the program's dark controls.
const QByteArray detailsView = R"(
import QtQuick
import QtQuick.Controls.Material
import Lumtra

Item {
    id: root

    required property ChatDetailScreenState page

    Material.theme: Material.Dark
    Material.accent: AppTheme.primary
    Material.background: AppTheme.surface
    Material.foreground: AppTheme.onSurface

    ChatDetailScreen {
        anchors.fill: parent
        state: root.page
    }
}
)";

// Walks the tree depth-first and appends matches in tree order. A hidden item is skipped together
// with its whole subtree, so nothing under a hidden parent is ever found.
void collect(QQuickItem *parent, const std::function<bool(QQuickItem *)> &wanted, QList<QQuickItem *> &found)
{
    for (QQuickItem *child : parent->childItems()) {
        if (!child->isVisible())
            continue;
        if (wanted(child))
            found.append(child);
        collect(child, wanted, found);
    }
}

// The visible items below `parent` whose name starts with `prefix`, top to bottom.
QList<QQuickItem *> shownRows(QQuickItem *parent, const QString &prefix)
{
    // Prefix matching lets memberRow_<id> and member_<id> rows be collected for every id at once.
    QList<QQuickItem *> found;
    collect(
        parent, [&prefix](QQuickItem *item) { return item->objectName().startsWith(prefix); }, found);
    // Orders by the scene y of each item's top-left corner. std::sort is not stable, so items at
    // the same y may come in either order.
    std::sort(found.begin(), found.end(), [](QQuickItem *a, QQuickItem *b) {
        return a->mapToScene(QPointF()).y() < b->mapToScene(QPointF()).y();
    });
    return found;
}

// The text of the visible item named `objectName` below `row`; "-" without one.
QString textIn(QQuickItem *row, const QString &objectName, const char *property = "text")
{
    // A prefix search also matches longer names that begin with objectName, so the loop keeps only
    // an exact match, taking the top-most one.
    const QList<QQuickItem *> found = shownRows(row, objectName);
    for (QQuickItem *item : found) {
        if (item->objectName() == objectName)
            return item->property(property).toString();
    }
    // "-" keeps a missing item visible in a compared line; for example, a member without a badge
    // reads "[-]".
    return QStringLiteral("-");
}

// The visible item showing exactly `text`, if any.
QQuickItem *showing(QQuickWindow &window, const QString &text)
{
    QList<QQuickItem *> found;
    collect(
        window.contentItem(), [&text](QQuickItem *item) { return item->property("text").toString() == text; },
        found);
    // Takes the first match in tree order, not the top-most one. value(0) gives nullptr when
    // nothing shows the text, which QVERIFY then catches.
    return found.value(0);
}

// How far the sheet named `objectName` is open, as a fraction of the window's height.
double sheetExtent(QQuickView &view, const char *objectName)
{
    // findChild searches every QObject below the root object, not only visible items. A missing
    // sheet gives -1, so a comparison with 0.80 or 0.45 fails instead of crashing.
    const QObject *sheet = view.rootObject()->findChild<QObject *>(QLatin1StringView(objectName));
    return sheet ? sheet->property("extent").toDouble() : -1;
}

} // namespace

// The chat details page, its member sheet, the profile sheet and the shell's right panel on screen
// against the test double: the rows and texts shown and the requests a tap sends. Any QML warning
// fails.
class TestChatDetailsView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void railBadges_data();
    void railBadges();
    void runningCallsOnTheHomePage();
    void chatPageShowsCardAndMembers();
    void profileSheetBefriends_data();
    void profileSheetBefriends();
    void groupDetailsAndMemberSheet();
    void directDetailsShowWhatIsShared();
    void callButtonOpensTheChatsCall();

private:
    // Shows the root view at `location` once the splash is gone.
    bool showRoot(QQuickView &view, const QString &location);
    // openCallPage stays empty unless a test needs the header's call button to open a call page.
    std::unique_ptr<ChatDetailScreenState> makePage(const QString &chatId, const QString &chatType,
                                                    const QString &title, CallPageOpener openCallPage = {});
    bool showDetails(QQuickView &view, ChatDetailScreenState &page);
    // Shorthand for what the fixture's server received on path.
    QJsonArray requests(const QString &path) { return m_f.rest.server.requests(path); }

    // Server, chat service and call session. It is started once and reset before each test.
    VoiceCallFixture m_f;
    // The full app shell for each test, with its router, dialogs, snack bars and profile sheets.
    std::unique_ptr<RootViewFixture> m_root;
    // The details page leaves chats through it; no case here leaves one.
    QTemporaryDir m_dataDir;
    // Opened on the same m_dataDir file in every test, because the directory lives as long as the
    // test object.
    std::unique_ptr<MessageCacheService> m_cache;
    std::unique_ptr<ChatListStore> m_chatList;
    // Built once over the fixture's app server; the radio notifier created in initTestCase uses
    // it.
    std::unique_ptr<ApiClient> m_api;
    MemoryPreferences m_radioPreferences;
    // A fake stream player, so the radio needs no real audio.
    RadioAudioHandler m_radioHandler{std::make_unique<FakeAudioStreamPlayer>(QStringLiteral("ua"))};
};

void TestChatDetailsView::initTestCase()
{
    // If the fixture fails to start, the server's errorText becomes the failure message.
    QVERIFY2(m_f.start(), qPrintable(m_f.rest.server.errorText()));
    m_api = std::make_unique<ApiClient>(*m_f.rest.appServer);
    // The page header's radio button reads the radio from the app-wide container.
    AppContext::providers().overrideWith(radioProvider, [this](ProviderContainer &) {
        return std::make_unique<RadioNotifier>(
            RadioNotifier::Dependencies{.api = *m_api,
                                        .audioHandler = m_radioHandler,
                                        .preferences = &m_radioPreferences,
                                        .stations = radioStations({.home = m_f.rest.server.baseUrl()})});
    });
}

void TestChatDetailsView::init()
{
    QVERIFY(m_f.reset());
    // A zero splash and zero fade let showRoot reach the real page without waiting for them.
    m_root = std::make_unique<RootViewFixture>(m_f.rest.server.baseUrl(),
                                               RootViewState::Timing{.splash = 0ms, .splashFade = 0ms},
                                               m_f.session.get());
    m_root->signIn(ChatRestFixture::aliceToken);
    // The chat token and user id are stored before chat.init() runs.
    m_root->preferences.setString(QStringLiteral("chat_jwt"), ChatRestFixture::aliceToken);
    m_root->preferences.setString(QStringLiteral("chat_user_id"), ChatRestFixture::aliceId);
    QVERIFY(QCoro::waitFor(m_root->chat.init()));
    // Waits for the socket connection, since presence depends on it: the own row shows as online
    // on the chat page.
    QTRY_VERIFY(m_root->chat.isConnected());
    m_cache = std::make_unique<MessageCacheService>(m_dataDir.filePath(QStringLiteral("cache.db")),
                                                    DatabaseWorker::instance());
    m_chatList =
        std::make_unique<ChatListStore>(ChatListStore::Dependencies{.chat = *m_f.chat, .cache = *m_cache});
}

void TestChatDetailsView::cleanup()
{
    // The chat list refers to the cache and is released first. The root fixture is released before
    // the call fixture is cleared.
    m_chatList.reset();
    m_cache.reset();
    m_root.reset();
    m_f.clear();
}

bool TestChatDetailsView::showRoot(QQuickView &view, const QString &location)
{
    // The router is started and given the location before the view is shown, so the first frame
    // already shows that route.
    m_root->router.start();
    m_root->router.go(location);
    if (!m_root->show(view) || !QTest::qWaitForWindowExposed(&view))
        return false;
    // The result is false if showing, exposing, or the wait for the splash to disappear fails.
    return QTest::qWaitFor([this] { return !m_root->root->splashShown(); });
}

std::unique_ptr<ChatDetailScreenState> TestChatDetailsView::makePage(const QString &chatId,
                                                                     const QString &chatType,
                                                                     const QString &title,
                                                                     CallPageOpener openCallPage)
{
    // No super-administrator id is set, so role rows come only from the user's own role.
    return std::make_unique<ChatDetailScreenState>(
        ChatDetailScreenState::Dependencies{.chat = *m_f.chat,
                                            .preferences = &m_f.rest.preferences,
                                            .router = m_root->router,
                                            .dialogs = m_root->dialogs,
                                            .snackBars = m_root->snackBars,
                                            .chatList = *m_chatList,
                                            .openCallPage = std::move(openCallPage),
                                            .superAdminUserId = {}},
        ChatDetailScreenState::Inputs{.chatId = chatId, .title = title, .chatType = chatType});
}

bool TestChatDetailsView::showDetails(QQuickView &view, ChatDetailScreenState &page)
{
    // The page is handed to the wrapper's required page property, and the view is sized 900 by
    // 720.
    return showQml(view, detailsView, {{QStringLiteral("page"), QVariant::fromValue(&page)}}, {900, 720}) &&
           QTest::qWaitForWindowExposed(&view);
}

void TestChatDetailsView::railBadges_data()
{
    QTest::addColumn<QStringList>("rooms");
    QTest::addColumn<bool>("connected");
    // The rail's marks as "name:label", the count badges' labels as shown.
    QTest::addColumn<QStringList>("shown");

    // shown lists the rail's marks in the fixed order mentionBadge, directBadge, otherBadge,
    // offlineBadge, as "name:label" or as a bare name when there is no label.
    QTest::newRow("direct, group mentioning all, event read")
        << QStringList{"d:direct:3:hi", "g:group:2:Hallo @ALLE", "e:event:0:@alle"} << true
        << QStringList{"mentionBadge", "directBadge:3", "otherBadge:2"};
    // The count badges cap their labels: 99 is shown as is, and 100 becomes "99+".
    QTest::newRow("99 and 100") << QStringList{"d:direct:99:", "g:group:100:"} << true
                                << QStringList{"directBadge:99", "otherBadge:99+"};
    // Offline with nothing unread leaves only the offline mark.
    QTest::newRow("disconnected with nothing unread")
        << QStringList{"g:group:0:@alle"} << false << QStringList{"offlineBadge"};
}

void TestChatDetailsView::railBadges()
{
    QFETCH(QStringList, rooms);
    QFETCH(bool, connected);
    QFETCH(QStringList, shown);

    QQuickView view;
    QmlWarnings warnings(*view.engine());
    QVERIFY(showRoot(view, QStringLiteral("/")));
    // The test waits until the shell's chat state reports disconnected before rooms arrive.
    if (!connected) {
        m_root->chat.disconnectSocket();
        QTRY_VERIFY(!m_root->root->shell()->chats()->connected());
    }
    // The rooms are delivered by emitting the chat service's onRooms signal directly.
    emit m_root->chat.onRooms(roomsFromDescriptions(rooms));

    // Every rail entry has one; only the Chats entry shows it.
    const QList<QQuickItem *> icons = shownRows(view.contentItem(), QStringLiteral("chatIcon"));
    // Hidden rail entries are skipped by collect, so only the Chats entry's icon remains.
    QCOMPARE(icons.size(), 1);
    QQuickItem *icon = icons.first();
    QStringList marks;
    // The names are checked in a fixed order, so marks compare in that order.
    for (const QString name : {"mentionBadge", "directBadge", "otherBadge", "offlineBadge"}) {
        const QList<QQuickItem *> found = shownRows(icon, name);
        if (found.isEmpty())
            continue;
        const QString label = found.first()->property("label").toString();
        // Mention and offline marks have no label, so they are listed by name alone.
        marks.append(label.isEmpty() ? name : name + QLatin1Char(':') + label);
    }
    QCOMPARE(marks, shown);
    QVERIFY2(warnings.warnings.isEmpty(), qPrintable(warnings.text()));
}

void TestChatDetailsView::runningCallsOnTheHomePage()
{
    // Two running calls. chat-oi has four participants, one of them with a blank name.
    m_f.setVoiceList(QStringLiteral("chat-global"),
                     {callParticipant("k", "Kalle"), callParticipant("j", "Jule")});
    m_f.setVoiceList(QStringLiteral("chat-oi"), {callParticipant("k", "Kalle"), callParticipant("b", " "),
                                                 callParticipant("j", "Jule"), callParticipant("e", "Ede")});
    QQuickView view;
    QmlWarnings warnings(*view.engine());
    QVERIFY(showRoot(view, QStringLiteral("/")));
    QQuickItem *panel = findItem(view, QStringLiteral("runningCalls"));
    QVERIFY(panel && panel->isVisible());

    // The room list asks for each room's call; most participants first, blank names skipped.
    QVERIFY(!QCoro::waitFor(m_root->chat.fetchChats()).isEmpty());
    const auto cardLines = [panel] {
        QStringList lines;
        for (QQuickItem *card : shownRows(panel, QStringLiteral("runningCallCard")))
            lines.append(QStringList{textIn(card, "cardTitle"), textIn(card, "cardNames"),
                                     textIn(card, "cardCount"), textIn(card, "cardJoin")}
                             .join(QLatin1Char('|')));
        return lines;
    };
    // chat-oi comes first with 4 because it has more participants. The blank name is left out of
    // the names yet still counted: four participants, three names.
    QTRY_COMPARE(cardLines(), (QStringList{"Oi! Ruhrpott|Kalle, Jule, Ede|4|beitreten",
                                           "Punk-Kneipe|Kalle, Jule|2|beitreten"}));
    QVERIFY(!findItem(view, QStringLiteral("noRunningCalls"))->isVisible());
    keepShot(view, QStringLiteral("22-running-calls"));

    // A tap opens the call page of that chat, which asks the server who is in the call.
    const int refreshesBefore = m_f.refreshesFor(QStringLiteral("chat-oi"));
    // The top-most card, chat-oi's, is tapped.
    clickItem(view, shownRows(panel, QStringLiteral("runningCallCard")).first());
    // A call page must now be on top of the fixture's stack, titled with that chat's name.
    QVERIFY(m_f.top());
    QCOMPARE(m_f.top()->title(), QStringLiteral("Oi! Ruhrpott"));
    // The call page asks the server once more who is in chat-oi's call.
    QTRY_COMPARE(m_f.refreshesFor(QStringLiteral("chat-oi")), refreshesBefore + 1);
    m_f.popTop();

    // Calls that end leave the text.
    for (const QString chatId : {"chat-oi", "chat-global"}) {
        // The voice lists are emptied and each chat is asked again, so the cards react to the new
        // answers.
        m_f.setVoiceList(chatId, {});
        m_root->chat.requestVoiceParticipants(chatId);
    }
    QTRY_COMPARE(cardLines(), QStringList());
    // With no calls left, the placeholder becomes visible.
    QVERIFY(findItem(view, QStringLiteral("noRunningCalls"))->isVisible());
    QVERIFY2(warnings.warnings.isEmpty(), qPrintable(warnings.text()));
}

void TestChatDetailsView::chatPageShowsCardAndMembers()
{
    m_f.setVoiceList(QStringLiteral("chat-oi"), {callParticipant("k", "Kalle")});
    QQuickView view;
    QmlWarnings warnings(*view.engine());
    // The chat page is opened directly by route, then the chats are fetched so the card has a
    // title.
    QVERIFY(showRoot(view, QStringLiteral("/chat/chat-oi")));
    QVERIFY(!QCoro::waitFor(m_root->chat.fetchChats()).isEmpty());

    QQuickItem *card = findItem(view, QStringLiteral("activeChatCard"));
    QVERIFY(card);
    QTRY_VERIFY(card->isVisible());
    QTRY_COMPARE(textIn(card, "cardNames"), QStringLiteral("Kalle"));
    QCOMPARE(textIn(card, "cardTitle"), QStringLiteral("Oi! Ruhrpott"));
    QQuickItem *members = findItem(view, QStringLiteral("memberList"));
    QVERIFY(members);
    const auto memberLines = [members] {
        QStringList lines;
        for (QQuickItem *row : shownRows(members, QStringLiteral("memberRow_")))
            lines.append(textIn(row, "memberName") + " (" + textIn(row, "memberRole") + ")");
        return lines;
    };
    // Kalle is online and so is Alice, connected as herself: their rows come first, under "Online".
    QTRY_COMPARE(memberLines(), (QStringList{"Alice (Owner)", "Kalle (Member)", "Bernd (Mod)"}));
    keepShot(view, QStringLiteral("22-chat-card-members"));

    // A row opens the member's profile sheet with the role as its subtitle.
    clickItem(view, findItem(view, QStringLiteral("memberRow_") + ChatRestFixture::berndId));
    QQuickItem *name = nullptr;
    QTRY_VERIFY((name = findItem(view, QStringLiteral("profileName"))) && name->isVisible());
    QTRY_COMPARE(name->property("text").toString(), QStringLiteral("Bernd"));
    QCOMPARE(findItem(view, QStringLiteral("profileSubtitle"))->property("text").toString(),
             QStringLiteral("Mod"));
    QVERIFY(showing(view, QStringLiteral("80% positiv • 5 Angebote")));
    // Opening the sheet sends exactly one profile request for that user.
    QCOMPARE(requests("/api/users/" + ChatRestFixture::berndId + "/profile").size(), 1);
    QTRY_VERIFY(!m_root->profileSheets.sheet()->loading());
    // The sheet opens to 0.80 of the window's height once it has finished loading.
    QTRY_COMPARE(sheetExtent(view, "profileSheet"), 0.80);
    keepShot(view, QStringLiteral("22-profile-sheet"));

    // "Schreiben" opens the direct chat and comes back here.
    clickItem(view, findItem(view, QStringLiteral("writeButton")));
    // "Schreiben" navigates to the direct chat with returnTo set to the percent-encoded
    // /chat/chat-oi, the page it was opened from.
    QTRY_VERIFY(m_root->router.location().endsWith(QStringLiteral("&returnTo=%2Fchat%2Fchat-oi")));
    QVERIFY2(warnings.warnings.isEmpty(), qPrintable(warnings.text()));
}

void TestChatDetailsView::profileSheetBefriends_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("buttonStays");

    QTest::newRow("sent") << 200 << "Anfrage gesendet" << false;
    QTest::newRow("refused") << 409 << "Freundschaftsanfrage konnte nicht gesendet werden." << true;
}

void TestChatDetailsView::profileSheetBefriends()
{
    QFETCH(int, status);
    QFETCH(QString, shown);
    QFETCH(bool, buttonStays);

    QQuickView view;
    QmlWarnings warnings(*view.engine());
    QVERIFY(showRoot(view, QStringLiteral("/")));
    // The sheet is opened directly through the profile sheets service, for a user who is not yet a
    // friend.
    m_root->profileSheets.showUserProfileSheet(
        {.displayName = "Jule", .returnTo = "/", .userId = ChatRestFixture::juleId});
    QQuickItem *button = nullptr;
    QTRY_VERIFY((button = findItem(view, QStringLiteral("befriendButton"))) && button->isVisible());
    QTRY_COMPARE(sheetExtent(view, "profileSheet"), 0.80);
    QVERIFY(showing(view, QStringLiteral("Noch keine Bewertungen")));
    // Before the request, the friend chip is hidden.
    QVERIFY(!findItem(view, QStringLiteral("friendChip"))->isVisible());
    // Only the refusal row scripts a 409 for the POST.
    if (status != 200)
        m_f.rest.server.setNextAnswer({.method = "POST",
                                       .path = "/api/friends/request",
                                       .status = status,
                                       .body = QJsonObject{{"error", "schon da"}}});

    clickItem(view, button);
    QTRY_VERIFY(showing(view, shown));
    const QJsonArray sent = requests(QStringLiteral("/api/friends/request"));
    QCOMPARE(sent.size(), 1);
    // The request body names the sheet's user as targetUserId.
    QCOMPARE(sent.at(0)[QStringLiteral("body")][QStringLiteral("targetUserId")].toString(),
             ChatRestFixture::juleId);
    // The befriend button disappears after a sent request and stays after a refusal.
    QCOMPARE(button->isVisible(), buttonStays);
    QVERIFY2(warnings.warnings.isEmpty(), qPrintable(warnings.text()));
}

void TestChatDetailsView::groupDetailsAndMemberSheet()
{
    auto page = makePage(QStringLiteral("chat-oi"), QStringLiteral("group"), QStringLiteral("Oi! Ruhrpott"));
    QQuickView view;
    QmlWarnings warnings(*view.engine());
    QVERIFY(showDetails(view, *page));
    // Each line reads "name [badge] presence". A row without a visible roleBadge gets "[-]" from
    // textIn, as the plain member Kalle does.
    const auto memberLines = [&view] {
        QStringList lines;
        for (QQuickItem *row : shownRows(view.contentItem(), QStringLiteral("member_")))
            lines.append(textIn(row, "memberName") + " [" + textIn(row, "roleBadge", "label") + "] " +
                         textIn(row, "memberPresence"));
        return lines;
    };
    QTRY_COMPARE(memberLines(), (QStringList{"Alice (ich) [Eigentümer] Zuletzt aktiv",
                                             "Bernd [Moderator] Zuletzt aktiv", "Kalle [-] Online"}));
    // The count is over the three rows shown.
    QCOMPARE(findItem(view, QStringLiteral("memberCount"))->property("text").toString(),
             QStringLiteral("3 Mitglieder"));
    keepShot(view, QStringLiteral("22-group-details"));

    // The segments store the chat's own level.
    clickItem(view, findItem(view, QStringLiteral("segment_off")));
    QCOMPARE(m_f.rest.preferences.getString(QStringLiteral("notif_chat_chat-oi")),
             std::optional<QString>(QStringLiteral("off")));
    QVERIFY(showing(view, QStringLiteral("Aus")));

    // A member's row opens the sheet; its role row makes them a moderator.
    clickItem(view, findItem(view, QStringLiteral("member_") + ChatRestFixture::kalleId));
    QQuickItem *roleRow = nullptr;
    QTRY_VERIFY((roleRow = findItem(view, QStringLiteral("roleRow"))) && roleRow->isVisible());
    // The member sheet opens to 0.45 of the window's height, lower than the profile sheet's 0.80.
    QTRY_COMPARE(sheetExtent(view, "memberSheet"), 0.45);
    QVERIFY(showing(view, QStringLiteral("Zum Moderator ernennen")));
    QVERIFY(showing(view, QStringLiteral("Nachricht senden")));
    keepShot(view, QStringLiteral("22-member-sheet"));
    // Tapping the role row sends one PUT promoting Kalle to moderator.
    clickItem(view, roleRow);
    QTRY_COMPARE(requests("/api/chats/chat-oi/members/" + ChatRestFixture::kalleId + "/role").size(), 1);
    QCOMPARE(requests("/api/chats/chat-oi/members/" + ChatRestFixture::kalleId + "/role")
                 .at(0)[QStringLiteral("body")]
                 .toObject(),
             (QJsonObject{{"role", "moderator"}}));
    // After the change succeeds the sheet closes, and after the reload Kalle's row shows the new
    // badge.
    QTRY_VERIFY(!findItem(view, QStringLiteral("roleRow")));
    QTRY_COMPARE(memberLines().value(2), QStringLiteral("Kalle [Moderator] Online"));
    QVERIFY2(warnings.warnings.isEmpty(), qPrintable(warnings.text()));
}

// The header's call button shows the chat's call page, which asks who is in that chat's call.
void TestChatDetailsView::callButtonOpensTheChatsCall()
{
    m_f.setVoiceList(QStringLiteral("chat-oi"), {callParticipant("k", "Kalle")});
    // Passing callPageOpener over the fixture's session is what gives the header's call button a
    // page to open.
    auto page = makePage(QStringLiteral("chat-oi"), QStringLiteral("group"), QStringLiteral("Oi! Ruhrpott"),
                         callPageOpener(*m_f.session));
    QQuickView view;
    QmlWarnings warnings(*view.engine());
    QVERIFY(showDetails(view, *page));
    // Three member rows show that the page has loaded before the button is tapped.
    QTRY_COMPARE(shownRows(view.contentItem(), QStringLiteral("member_")).size(), 3);
    const int refreshesBefore = m_f.refreshesFor(QStringLiteral("chat-oi"));
    // No call page is open before the tap.
    QVERIFY(!m_f.top());

    clickItem(view, findItem(view, QStringLiteral("headerCall")));
    // The call page is pushed synchronously by the tap.
    VoiceCallScreenState *call = m_f.top();
    QVERIFY(call);
    QCOMPARE(call->title(), QStringLiteral("Oi! Ruhrpott"));
    QCOMPARE(call->chatType(), QVariant(QStringLiteral("group")));
    QTRY_COMPARE(m_f.refreshesFor(QStringLiteral("chat-oi")), refreshesBefore + 1);
    // The lobby count follows the one participant set for chat-oi.
    QTRY_COMPARE(call->lobbyCountText(), QStringLiteral("1 Person im Anruf"));
    QVERIFY2(warnings.warnings.isEmpty(), qPrintable(warnings.text()));
}

void TestChatDetailsView::directDetailsShowWhatIsShared()
{
    auto page = makePage(QStringLiteral("chat-kalle"), QStringLiteral("direct"), QStringLiteral("Kalle"));
    QQuickView view;
    QmlWarnings warnings(*view.engine());
    QVERIFY(showDetails(view, *page));
    // A direct chat lists the groups it shares with the partner, with their count in the header.
    QTRY_VERIFY(showing(view, QStringLiteral("GEMEINSAME GRUPPEN (2)")));
    QVERIFY(showing(view, QStringLiteral("Punk-Kneipe")));
    // Direct chats hide the notification segments and the leave row.
    QVERIFY(!findItem(view, QStringLiteral("notifSegments"))->isVisible());
    QVERIFY(!findItem(view, QStringLiteral("leaveRow"))->isVisible());
    keepShot(view, QStringLiteral("22-direct-details"));

    // Tapping a shared group routes to that group, with its title percent-encoded.
    clickItem(view, showing(view, QStringLiteral("Oi! Ruhrpott")));
    QCOMPARE(m_root->router.location(),
             QStringLiteral("/chat/chat-oi?chatType=group&title=Oi%21%20Ruhrpott"));
    QVERIFY2(warnings.warnings.isEmpty(), qPrintable(warnings.text()));
}

QTEST_MAIN(TestChatDetailsView)
#include "tst_chat_details_view.moc"
