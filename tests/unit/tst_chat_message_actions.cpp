/*
 * Tests what the user can do with one chat message: selection bar items, deleting, copying,
 * private replies, quick reactions with their stored usage, the list of who reacted, and member
 * sheets. Some tests call static helpers directly (barItems, barPosition, deleteFailureText). The
 * others open a chat page wired to the REST fixture's server, a socket double, dialog and snack
 * bar hosts and a fake clipboard. They then check the recorded requests, socket events, dialogs,
 * snack bars and preferences. The server and socket double live for the whole run, while init
 * rebuilds the services and hosts before each test, so each page starts fresh.
 */
#include "app/route_table.h"
#include "chat_rest_fixture.h"
#include "chat_screen_fixture.h"
#include "fake_clipboard.h"
#include "navigation/dialog_host.h"
#include "navigation/router.h"
#include "navigation/snack_bar_host.h"
#include "platform/session_keys.h"
#include "record_ids.h"
#include "screens/chat/chat_message_actions.h"
#include "screens/chat/chat_screen.h"
#include "screens/chat/quick_reactions.h"
#include "services/session/desktop_auth.h"
#include "socket_double.h"
#include "test_routes.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

using Action = MessageSelectionActions::Action;

// aliceId is the viewer's own id wherever a test sets one; berndId is the other sender.
const QString berndId = ChatRestFixture::berndId;
const QString aliceId = ChatRestFixture::aliceId;

// Joins the action names in list order, so a data row can compare the whole bar, order included,
// with one string. An action missing from the table maps to an empty QString through QHash::value,
// which leaves an empty part between the spaces.
QString actionNames(const QList<Action> &actions)
{
    // Static, so the table is built on the first call only.
    static const QHash<Action, QString> names{{Action::Reply, "reply"},     {Action::Copy, "copy"},
                                              {Action::Edit, "edit"},       {Action::PrivateReply, "private"},
                                              {Action::Forward, "forward"}, {Action::Delete, "delete"}};
    QStringList parts;
    for (const Action action : actions)
        parts.append(names.value(action));
    return parts.join(' ');
}

} // namespace

// What the user does with one message: the selection bar's items, deleting, copying, the private
// reply, the quick reactions with their usage and who reacted, against the test double.
class TestChatMessageActions : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs initTestCase once, and init and cleanup around every test function and every
    // data row.
    void initTestCase();
    void init();
    void cleanup();

    void theBarOffersWhatTheViewerMay_data();
    void theBarOffersWhatTheViewerMay();
    void quickReactionsFollowTheStoredUsage_data();
    void quickReactionsFollowTheStoredUsage();
    void theQuickBarOpensBesideThePress_data();
    void theQuickBarOpensBesideThePress();
    void deleteFailuresSayWhy_data();
    void deleteFailuresSayWhy();
    void aDeletionIsConfirmedThenStored_data();
    void aDeletionIsConfirmedThenStored();
    void aRefusedDeletionSaysWhy_data();
    void aRefusedDeletionSaysWhy();
    void copyPutsTheRawBodyOnTheClipboard();
    void aReactionIsSentAndCounted();
    void whoReactedListsEveryUser_data();
    void whoReactedListsEveryUser();
    void aPrivateReplyOpensTheDirectChat_data();
    void aPrivateReplyOpensTheDirectChat();
    void escapeEndsAnEditThenTheSelection();
    void memberSheetsOpenWithTheConversationToReturnTo_data();
    void memberSheetsOpenWithTheConversationToReturnTo();

private:
    // Opens a page on this test's hosts and clipboard and the current m_router, with profile sheet
    // requests collected in m_sheets instead of shown.
    std::unique_ptr<ChatScreenState> openPage(const QString &chatId, const QString &chatType);
    // Waits for the load's end, the chat's detail (role) included.
    ChatMessage waitForMessage(const ChatScreenState &page, const QString &id);

    // Created once; its server also backs the socket double.
    ChatRestFixture m_fx;
    std::unique_ptr<SocketDouble> m_sockets;
    std::unique_ptr<ChatScreenFixture> m_services;
    std::unique_ptr<DialogHost> m_dialogs;
    std::unique_ptr<SnackBarHost> m_snackBars;
    std::unique_ptr<FakeClipboard> m_clipboard;
    // Set only by the private reply test to a Router on that test's stack; QPointer turns null
    // when it is destroyed, so later pages get a null router.
    QPointer<Router> m_router;
    // Requests passed to showProfileSheet, cleared in init so each row counts from zero.
    QList<ProfileSheetRequest> m_sheets;
};

void TestChatMessageActions::initTestCase()
{
    // On failure the message carries the server's own error text.
    QVERIFY2(m_fx.start(), qPrintable(m_fx.server.errorText()));
    // Built once on the running server and kept for all tests; its recorded events are read in
    // aReactionIsSentAndCounted.
    m_sockets = std::make_unique<SocketDouble>(m_fx.server);
}

void TestChatMessageActions::init()
{
    m_fx.reset();
    m_sheets.clear();
    // Built after m_fx.reset(), so the services start on the reset fixture.
    m_services = std::make_unique<ChatScreenFixture>(m_fx);
    // Fixes the services' clock to the moment of set-up.
    m_services->now = UtcTime::now();
    m_dialogs = std::make_unique<DialogHost>();
    m_snackBars = std::make_unique<SnackBarHost>();
    m_clipboard = std::make_unique<FakeClipboard>();
    // init must succeed before connect; a failed check here fails the test before its body runs.
    QVERIFY(m_services->init());
    QVERIFY(m_services->connect());
}

void TestChatMessageActions::cleanup()
{
    // Services are released first, then the hosts and clipboard; each test holds its page in a
    // local unique_ptr, so the pages using these raw pointers are already gone.
    m_services.reset();
    m_clipboard.reset();
    m_snackBars.reset();
    m_dialogs.reset();
}

std::unique_ptr<ChatScreenState> TestChatMessageActions::openPage(const QString &chatId,
                                                                  const QString &chatType)
{
    // Copies the fixture's dependencies and overrides only the page-level hosts.
    ChatScreenFixture::Dependencies deps = m_services->dependencies();
    deps.page.dialogs = m_dialogs.get();
    deps.page.snackBars = m_snackBars.get();
    deps.page.clipboard = m_clipboard.get();
    deps.page.router = m_router;
    deps.page.showProfileSheet = [this](ProfileSheetRequest request) { m_sheets.append(std::move(request)); };
    // The title "Chat" reappears in the return locations checked in the member sheet test.
    return ChatScreenFixture::open(
        ChatScreenState::Inputs{.chatId = chatId, .title = QStringLiteral("Chat"), .chatType = chatType},
        std::move(deps));
}

// The QTRY macros return from the enclosing function on failure, which only compiles in a void
// function, so each wait sits in an immediately called lambda. A failure returns from the lambda
// only; it is recorded, and this method still reaches the lookup below.
ChatMessage TestChatMessageActions::waitForMessage(const ChatScreenState &page, const QString &id)
{
    [&] {
        // All three conditions must hold at once within 20 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!page.timeline()->loading() && page.timeline()->revealPending() &&
                                     page.headerTitle() != "CHAT",
                                 20000);
    }();
    [&] { QTRY_VERIFY(idsOf(page.timeline()->messages()).contains(id)); }();
    // indexOf gives -1 if a wait failed or the message is gone; a default ChatMessage is returned
    // then instead of indexing out of range.
    const qsizetype row = idsOf(page.timeline()->messages()).indexOf(id);
    return row >= 0 ? page.timeline()->messages().at(row) : ChatMessage();
}

void TestChatMessageActions::theBarOffersWhatTheViewerMay_data()
{
    // Each row gives the viewer and message, and the expected bar items in order.
    QTest::addColumn<QString>("chatType");
    QTest::addColumn<bool>("own");
    QTest::addColumn<bool>("deleted");
    QTest::addColumn<QString>("role");
    QTest::addColumn<bool>("superadmin");
    QTest::addColumn<QString>("items");

    // Own message in a direct chat: edit and delete, but no private reply.
    QTest::newRow("own in a direct chat")
        << "direct" << true << false << "member" << false << "reply copy edit forward delete";
    // In a direct chat the owner role alone grants neither delete nor private reply.
    QTest::newRow("other's in a direct chat")
        << "direct" << false << false << "owner" << false << "reply copy forward";
    // A deleted own message loses edit but keeps delete.
    QTest::newRow("own deleted") << "group" << true << true << "member" << false
                                 << "reply copy forward delete";
    QTest::newRow("other's as a group member")
        << "group" << false << false << "member" << false << "reply copy private forward";
    // A moderator in an event chat may delete another's message; a plain member may not.
    QTest::newRow("other's as a moderator")
        << "event" << false << false << "moderator" << false << "reply copy private forward delete";
    QTest::newRow("other's as an owner, deleted")
        << "group" << false << true << "owner" << false << "reply copy private forward delete";
    // Superadmin adds delete in a direct chat, where the role grants none.
    QTest::newRow("super-administrator in a direct chat")
        << "direct" << false << false << "member" << true << "reply copy forward delete";
}

void TestChatMessageActions::theBarOffersWhatTheViewerMay()
{
    QFETCH(QString, chatType);
    QFETCH(bool, own);
    QFETCH(bool, deleted);
    QFETCH(QString, role);
    QFETCH(bool, superadmin);
    QFETCH(QString, items);
    // Built locally with no server; only id, sender and deletedState are set.
    ChatMessage message;
    message.id = QStringLiteral("m1");
    // Own means the sender equals the viewer's myUserId.
    message.senderId = own ? aliceId : berndId;
    if (deleted)
        message.deletedState = QStringLiteral("user_deleted");
    const MessageSelectionActions::Viewer viewer{
        .myUserId = aliceId, .chatType = chatType, .myRole = role, .isSuperadmin = superadmin};
    QCOMPARE(actionNames(MessageSelectionActions::barItems(message, viewer)), items);
}

void TestChatMessageActions::quickReactionsFollowTheStoredUsage_data()
{
    // stored is the JSON written under usageKey; quick is the expected six reactions.
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("quick");
    // How often the fire counts as chosen after the load.
    QTest::addColumn<int>("fire");
    // Six defaults; ranked stored reactions go first and the list is cut back to six.
    const QStringList defaults{"👍", "\u2764\uFE0F", "😂", "😮", "😢", "😡"};

    QTest::newRow("nothing stored") << QString() << defaults << 0;
    // One fire pushes out the last default, 😢 stays and 😡 drops.
    QTest::newRow("one fire") << R"({"🔥":1})" << QStringList{"🔥", "👍", "\u2764\uFE0F", "😂", "😮", "😢"} << 1;
    // One non-number count discards the whole object, so the valid fire count of 3 is lost too.
    QTest::newRow("a count that is no number") << R"({"🔥":3,"😂":"x"})" << defaults << 0;
    QTest::newRow("no object") << "[1]" << defaults << 0;
    QTest::newRow("broken") << "{" << defaults << 0;
    // 2.9 truncates to 2 and ranks before 😂 at 1; 🎸 at 0, 🍺 at null and 🤘 at -1 are dropped. 😂 is
    // not repeated among the defaults that fill the rest.
    QTest::newRow("fractions cut, zero and null dropped")
        << R"({"🔥":2.9,"🎸":0,"🍺":null,"🤘":-1,"😂":1})"
        << QStringList{"🔥", "😂", "👍", "\u2764\uFE0F", "😮", "😢"} << 2;
    // Equal counts fall back to UTF-16 order, giving 🍺, 😡, 🤘 ahead of the first three defaults.
    QTest::newRow("ties by UTF-16") << R"({"😡":2,"🍺":2,"🤘":2})"
                                    << QStringList{"🍺", "😡", "🤘", "👍", "\u2764\uFE0F", "😂"} << 0;
}

void TestChatMessageActions::quickReactionsFollowTheStoredUsage()
{
    QFETCH(QString, stored);
    QFETCH(QStringList, quick);
    QFETCH(int, fire);
    // An empty row writes nothing, so the key is absent rather than empty.
    if (!stored.isEmpty())
        m_fx.preferences.setString(ChatMessageActionsState::usageKey, stored);
    const std::unique_ptr<ChatScreenState> page =
        openPage(QStringLiteral("chat-kalle"), QStringLiteral("direct"));
    QCOMPARE(page->actions()->quickReactions(), quick);
    QCOMPARE(page->actions()->reactionUsage().value(QStringLiteral("🔥")), fire);
    // A zero count must not survive as an entry in the usage map.
    QVERIFY(!page->actions()->reactionUsage().contains(QStringLiteral("🎸")));
}

void TestChatMessageActions::theQuickBarOpensBesideThePress_data()
{
    QTest::addColumn<QPointF>("press");
    QTest::addColumn<QPointF>("corner");
    // Six reactions: the bar is 308 wide, in a window 1000 wide.
    QTest::newRow("above the press") << QPointF(500, 300) << QPointF(346, 232);
    // 128 - 68 = 60 still counts as room above.
    QTest::newRow("128 below the top") << QPointF(500, 128) << QPointF(346, 60);
    // At 127 the bar flips below: 127 + 16 = 143.
    QTest::newRow("nearer the top: below") << QPointF(500, 127) << QPointF(346, 143);
    // 990 - 154 = 836 would overflow; it is clamped to 1000 - 308 - 8 = 684.
    QTest::newRow("at the right edge") << QPointF(990, 300) << QPointF(684, 232);
    // 20 - 154 is negative, so it is clamped to the 8 margin.
    QTest::newRow("at the left edge") << QPointF(20, 300) << QPointF(8, 232);
}

void TestChatMessageActions::theQuickBarOpensBesideThePress()
{
    QFETCH(QPointF, press);
    QFETCH(QPointF, corner);
    QCOMPARE(QuickReactions::barPosition(press, 1000, 6), corner);
}

void TestChatMessageActions::deleteFailuresSayWhy_data()
{
    QTest::addColumn<std::optional<int>>("status");
    QTest::addColumn<std::optional<QString>>("error");
    QTest::addColumn<QString>("text");
    // The error is trimmed before use.
    QTest::newRow("text") << std::optional<int>(400) << std::optional<QString>(" Zu spät ")
                          << "Löschen fehlgeschlagen: Zu spät";
    // A whitespace-only error falls back to the status code.
    QTest::newRow("status only") << std::optional<int>(500) << std::optional<QString>("  ")
                                 << "Löschen fehlgeschlagen (500)";
    // With neither a status nor an error, the bare text remains.
    QTest::newRow("nothing") << std::optional<int>() << std::optional<QString>() << "Löschen fehlgeschlagen";
}

void TestChatMessageActions::deleteFailuresSayWhy()
{
    QFETCH(std::optional<int>, status);
    QFETCH(std::optional<QString>, error);
    QFETCH(QString, text);
    QCOMPARE(ChatMessageActionsState::deleteFailureText({.ok = false, .statusCode = status, .error = error}),
             text);
}

void TestChatMessageActions::aDeletionIsConfirmedThenStored_data()
{
    QTest::addColumn<QString>("chatId");
    QTest::addColumn<QString>("messageId");
    QTest::addColumn<QString>("confirmText");
    QTest::addColumn<QString>("state");
    // Deleting one's own message stores user_deleted.
    QTest::newRow("own") << "chat-global"
                         << "m-g3"
                         << "Deine Nachricht wird gelöscht."
                         << "user_deleted";
    // The owner deleting Bernd's message names him and stores moderation_removed.
    QTest::newRow("as the owner") << "chat-oi"
                                  << "m-o1"
                                  << "Die Nachricht von Bernd wird gelöscht."
                                  << "moderation_removed";
}

// The flow clears the selection at once and asks in a destructive dialog. After a yes it sends one
// DELETE, then updates the timeline message and the cached row without a snack bar.
void TestChatMessageActions::aDeletionIsConfirmedThenStored()
{
    QFETCH(QString, chatId);
    QFETCH(QString, messageId);
    QFETCH(QString, confirmText);
    QFETCH(QString, state);
    const std::unique_ptr<ChatScreenState> page = openPage(chatId, QStringLiteral("group"));
    const ChatMessage message = waitForMessage(*page, messageId);
    ChatMessageActionsState *actions = page->actions();
    actions->select(message, QPointF(100, 300));
    QVERIFY(actions->barItems().contains(Action::Delete));
    actions->runAction(int(Action::Delete));
    // The selection is gone before the dialog is even answered.
    QVERIFY(!actions->hasSelection());
    QTRY_VERIFY(m_dialogs->open());
    QCOMPARE(m_dialogs->title(), QStringLiteral("Nachricht löschen?"));
    QCOMPARE(m_dialogs->text(), confirmText);
    QCOMPARE(m_dialogs->confirmLabel(), QStringLiteral("Löschen"));
    QVERIFY(m_dialogs->destructive());
    m_dialogs->answer(m_dialogs->currentId(), true);

    const QString path = QStringLiteral("/api/chats/%1/messages/%2").arg(chatId, messageId);
    QTRY_COMPARE(m_fx.server.requests(path).size(), 1);
    QCOMPARE(m_fx.server.requests(path).first()[u"method"].toString(), QStringLiteral("DELETE"));
    QTRY_COMPARE(
        page->timeline()->messages().at(idsOf(page->timeline()->messages()).indexOf(messageId)).deletedState,
        std::optional<QString>(state));
    // The second value of the cached row holds the deleted state.
    QTRY_COMPARE(m_services->cachedRows(chatId).value(messageId).value(1), state);
    QVERIFY(!m_snackBars->visible());
}

void TestChatMessageActions::aRefusedDeletionSaysWhy_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("answer");
    // What "/me" answers; empty: it is not asked.
    QTest::addColumn<QString>("meId");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("storedId");

    // A 403 makes the page ask /api/me; the answer u2 replaces the stored user id and the
    // timeline's id.
    QTest::newRow("403 on the own message, the server knows another id") << 403 << ""
                                                                         << "u2"
                                                                         << "Löschen fehlgeschlagen (403)"
                                                                         << "u2";
    // A JSON error field is trimmed into the message; /api/me is still asked and keeps aliceId.
    QTest::newRow("403 with a reason, the same id") << 403 << R"({"error":" Nicht erlaubt "})" << aliceId
                                                    << "Löschen fehlgeschlagen: Nicht erlaubt" << aliceId;
    // A 500 neither asks /api/me nor changes the stored id.
    QTest::newRow("500 with an empty body") << 500 << ""
                                            << ""
                                            << "Löschen fehlgeschlagen (500)" << aliceId;
}

void TestChatMessageActions::aRefusedDeletionSaysWhy()
{
    QFETCH(int, status);
    QFETCH(QString, answer);
    QFETCH(QString, meId);
    QFETCH(QString, text);
    QFETCH(QString, storedId);
    const std::unique_ptr<ChatScreenState> page =
        openPage(QStringLiteral("chat-global"), QStringLiteral("group"));
    const ChatMessage message = waitForMessage(*page, QStringLiteral("m-g3"));
    // Queued before the delete so the DELETE, and not the page load, receives it.
    m_fx.server.setNextAnswer({.method = QStringLiteral("DELETE"),
                               .path = QStringLiteral("/api/chats/chat-global/messages/m-g3"),
                               .status = status,
                               .raw = answer});
    if (!meId.isEmpty())
        m_fx.server.setNextAnswer(
            {.path = QStringLiteral("/api/me"), .body = QJsonObject{{QStringLiteral("id"), meId}}});
    // Baseline taken after the load, so only requests caused by the deletion count.
    const qsizetype meAsked = m_fx.server.requests(QStringLiteral("/api/me")).size();
    page->actions()->select(message, QPointF(100, 300));
    page->actions()->runAction(int(Action::Delete));
    QTRY_VERIFY(m_dialogs->open());
    m_dialogs->answer(m_dialogs->currentId(), true);
    QTRY_VERIFY(m_snackBars->visible());
    QCOMPARE(m_snackBars->text(), text);
    QVERIFY(m_snackBars->error());
    QCOMPARE(m_fx.server.requests(QStringLiteral("/api/me")).size(), meAsked + (meId.isEmpty() ? 0 : 1));
    QCOMPARE(m_fx.preferences.getString(SessionKeys::userId), std::optional<QString>(storedId));
    QCOMPARE(page->timeline()->myUserId(), std::optional<QString>(storedId));
    // Not retried, and the message stays as it was.
    QCOMPARE(m_fx.server.requests(QStringLiteral("/api/chats/chat-global/messages/m-g3")).size(), 1);
    // The failed message keeps no deleted state.
    QCOMPARE(
        page->timeline()->messages().at(idsOf(page->timeline()->messages()).indexOf("m-g3")).deletedState,
        std::nullopt);
}

void TestChatMessageActions::copyPutsTheRawBodyOnTheClipboard()
{
    const std::unique_ptr<ChatScreenState> page =
        openPage(QStringLiteral("chat-global"), QStringLiteral("group"));
    ChatMessage message = waitForMessage(*page, QStringLiteral("m-g4"));
    // Markup is set on the local copy given to select, so the test shows the raw body is copied,
    // not rendered text.
    message.body = QStringLiteral("**fett** @[Anna|u1]");
    page->actions()->select(message, QPointF(100, 300));
    page->actions()->runAction(int(Action::Copy));
    // Copy is synchronous; no waiting is needed for clipboard, selection or snack bar.
    QCOMPARE(m_clipboard->text, message.body);
    QVERIFY(!page->actions()->hasSelection());
    QCOMPARE(m_snackBars->text(), QStringLiteral("Kopiert"));
    QVERIFY(!m_snackBars->error());
}

void TestChatMessageActions::aReactionIsSentAndCounted()
{
    const std::unique_ptr<ChatScreenState> page =
        openPage(QStringLiteral("chat-global"), QStringLiteral("group"));
    const ChatMessage message = waitForMessage(*page, QStringLiteral("m-g4"));
    ChatMessageActionsState *actions = page->actions();
    actions->select(message, QPointF(100, 300));
    actions->chooseReaction(QStringLiteral("🔥"));
    QVERIFY(!actions->hasSelection());
    // Usage is stored at once, before any socket answer.
    QCOMPARE(m_fx.preferences.getString(ChatMessageActionsState::usageKey),
             std::optional<QString>(QStringLiteral(R"({"🔥":1})")));
    // The new count reorders the quick list straight away.
    QCOMPARE(actions->quickReactions(), (QStringList{"🔥", "👍", "\u2764\uFE0F", "😂", "😮", "😢"}));
    QTRY_COMPARE(m_sockets->events(QStringLiteral("reaction:toggle")).size(), 1);
    // The first socket argument carries the message id and emoji.
    QCOMPARE(m_sockets->events(QStringLiteral("reaction:toggle")).first()[u"args"][0].toObject(),
             (QJsonObject{{"messageId", "m-g4"}, {"emoji", "🔥"}}));
    // The server's answer changes the message; nothing changes here before it.
    QCOMPARE(page->timeline()->messages().at(idsOf(page->timeline()->messages()).indexOf("m-g4")), message);
}

void TestChatMessageActions::whoReactedListsEveryUser_data()
{
    QTest::addColumn<bool>("failing");
    QTest::newRow("answer") << false;
    QTest::newRow("failure") << true;
}

void TestChatMessageActions::whoReactedListsEveryUser()
{
    QFETCH(bool, failing);
    const std::unique_ptr<ChatScreenState> page =
        openPage(QStringLiteral("chat-global"), QStringLiteral("group"));
    const ChatMessage message = waitForMessage(*page, QStringLiteral("m-g2"));
    // Queues a 500 with an empty body for the next reactions request only.
    if (failing)
        m_fx.server.setNextAnswer({.path = QStringLiteral("/api/chats/chat-global/messages/m-g2/reactions"),
                                   .status = 500,
                                   .body = QJsonObject()});
    ChatMessageActionsState *actions = page->actions();
    actions->showReactionUsers(message);
    QVERIFY(actions->reactionUsersOpen());
    // Open and loading are both true right after the call, before any answer.
    QVERIFY(actions->reactionUsersLoading());
    QTRY_VERIFY(!actions->reactionUsersLoading());
    if (failing) {
        // On failure the list stays empty.
        QCOMPARE(actions->reactionUserRows(), QVariantList());
        return;
    }
    // The title counts users, 2 + 1 = 3, not emoji.
    QCOMPARE(actions->reactionUsersTitle(), QStringLiteral("Reaktionen (3)"));
    QStringList rows;
    for (const QVariant &row : actions->reactionUserRows()) {
        const QVariantMap map = row.toMap();
        // Heading rows have a heading key, user rows a name.
        rows.append(map.contains("heading") ? map.value("heading").toString() : map.value("name").toString());
    }
    // Each emoji heading, with its count after two spaces, is followed by its users; 🍺 with 2
    // comes before 🤘 with 1.
    QCOMPARE(rows, (QStringList{"🍺  (2)", "Alice", "Kalle", "🤘  (1)", "Jule"}));
}

void TestChatMessageActions::aPrivateReplyOpensTheDirectChat_data()
{
    QTest::addColumn<QString>("messageId");
    QTest::addColumn<bool>("opens");
    QTest::newRow("another member's message") << "m-g2" << true;
    QTest::newRow("own message") << "m-g3" << false;
}

void TestChatMessageActions::aPrivateReplyOpensTheDirectChat()
{
    QFETCH(QString, messageId);
    QFETCH(bool, opens);
    DesktopAuth auth(&m_fx.preferences);
    // Both routes are plain top-level routes; the test only reads router.location().
    const auto still = [](const QString &pattern) { return stillRoute(pattern, RouteKind::TopLevel); };
    Router router(RouteTable({still(QStringLiteral("/")), still(QStringLiteral("/chat/:chatId"))}), auth,
                  PagePresenters{.dialogs = *m_dialogs, .snackBars = *m_snackBars});
    router.start();
    router.go(QStringLiteral("/"));
    // Must be set before openPage copies it into the page's dependencies.
    m_router = &router;
    const std::unique_ptr<ChatScreenState> page =
        openPage(QStringLiteral("chat-global"), QStringLiteral("group"));
    const ChatMessage message = waitForMessage(*page, messageId);
    page->actions()->select(message, QPointF(100, 300));
    // Offered or not, the flow itself refuses the own id.
    page->actions()->privateReply(message);
    QVERIFY(!page->actions()->hasSelection());
    const QString path = QStringLiteral("/api/chats/direct");
    if (!opens) {
        // A fixed wait, since proving that nothing is requested cannot use a QTRY.
        QTest::qWait(200);
        QCOMPARE(m_fx.server.requests(path).size(), 0);
        QCOMPARE(router.location(), QStringLiteral("/"));
        return;
    }
    QTRY_COMPARE(m_fx.server.requests(path).size(), 1);
    // The body names the message's sender as the target, expected to be Bernd for m-g2.
    QCOMPARE(m_fx.server.requests(path).first()[u"body"].toObject(),
             (QJsonObject{{"targetUserId", berndId}}));
    // The new chat id comes from the server, so only the prefix and the query are checked.
    QTRY_VERIFY(router.location().startsWith(QStringLiteral("/chat/")));
    QVERIFY2(router.location().endsWith(QStringLiteral("?chatType=direct&title=Bernd")),
             qPrintable(router.location()));
}

void TestChatMessageActions::escapeEndsAnEditThenTheSelection()
{
    const std::unique_ptr<ChatScreenState> page =
        openPage(QStringLiteral("chat-global"), QStringLiteral("group"));
    const ChatMessage own = waitForMessage(*page, QStringLiteral("m-g3"));
    const ChatMessage other = waitForMessage(*page, QStringLiteral("m-g4"));
    page->actions()->select(own, QPointF(100, 300));
    // Edit fills the composer with the own message's body.
    page->actions()->runAction(int(Action::Edit));
    QVERIFY(page->composer()->editing());
    QCOMPARE(page->composer()->text(), own.body);
    // Selecting another message leaves the edit running.
    page->actions()->select(other, QPointF(100, 300));
    // The first back ends the edit and empties the composer but keeps the selection; the second
    // back clears the selection.
    page->desktopBack();
    QVERIFY(!page->composer()->editing());
    QCOMPARE(page->composer()->text(), QString());
    QVERIFY(page->actions()->hasSelection());
    page->desktopBack();
    QVERIFY(!page->actions()->hasSelection());
}

void TestChatMessageActions::memberSheetsOpenWithTheConversationToReturnTo_data()
{
    QTest::addColumn<QString>("tap");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("userId");
    QTest::addColumn<QString>("sheetName");

    QTest::newRow("sender") << "sender"
                            << ""
                            << ""
                            << "Bernd";
    // A matching id wins over the displayed name Wer?.
    QTest::newRow("mention by id") << "mention"
                                   << "Wer?" << berndId << "Bernd";
    // Without an id, the name is matched against the members.
    QTest::newRow("mention by name") << "mention"
                                     << "Bernd"
                                     << ""
                                     << "Bernd";
    // Neither id x nor the name matches, so no sheet is requested.
    QTest::newRow("unknown mention") << "mention"
                                     << "Niemand"
                                     << "x"
                                     << "";
}

void TestChatMessageActions::memberSheetsOpenWithTheConversationToReturnTo()
{
    QFETCH(QString, tap);
    QFETCH(QString, name);
    QFETCH(QString, userId);
    QFETCH(QString, sheetName);
    const std::unique_ptr<ChatScreenState> page =
        openPage(QStringLiteral("chat/oi"), QStringLiteral("group"));
    const std::unique_ptr<ChatScreenState> known =
        openPage(QStringLiteral("chat-global"), QStringLiteral("group"));
    const ChatMessage message = waitForMessage(*known, QStringLiteral("m-g2"));
    // Lookups by id or name need the member list loaded.
    QTRY_VERIFY(!known->timeline()->members().isEmpty());
    ChatMessageActionsState *actions = known->actions();
    if (tap == u"sender")
        actions->showMemberSheet(message);
    else
        actions->showMemberSheetByMention(name, userId);
    if (sheetName.isEmpty()) {
        QCOMPARE(m_sheets.size(), 0);
        return;
    }
    QCOMPARE(m_sheets.size(), 1);
    const ProfileSheetRequest sheet = m_sheets.first();
    QCOMPARE(sheet.displayName, sheetName);
    QCOMPARE(sheet.userId, berndId);
    QCOMPARE(sheet.myUserId, std::optional<QString>(aliceId));
    // returnTo is the known page's chat with the type and title from openPage.
    QCOMPARE(sheet.returnTo, QStringLiteral("/chat/chat-global?chatType=group&title=Chat"));
    // The chat id is a path segment of its own.
    QCOMPARE(page->actions()->returnLocation(), QStringLiteral("/chat/chat%2Foi?chatType=group&title=Chat"));
}

// Runs with a QCoreApplication only; the moc include builds the Q_OBJECT class declared in this
// file.
QTEST_GUILESS_MAIN(TestChatMessageActions)
#include "tst_chat_message_actions.moc"
