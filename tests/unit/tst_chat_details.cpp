/*
 * Tests ChatDetailScreenState and its MemberSheetState against the ChatRestFixture test server,
 * without any QML: member rows and role badges, the role row rules, role changes, travel labels,
 * the per-chat notification level, leaving a chat, and a direct chat partner's mutual groups and
 * friend request. Before each test, init builds a fresh ChatService, a message cache in a new
 * temporary directory, a ChatListStore over both, and a RootViewFixture routed to /chats. makePage
 * wires the page to that router and to its dialogs and snack bars. Tests script the server with
 * setNextAnswer before the call that triggers the request, and read back what it received with
 * requests(path). Member loads and requests finish asynchronously, so results are awaited with
 * QTRY_* macros or QCoro::waitFor.
 */
#include "chat_rest_fixture.h"
#include "root_view_fixture.h"
#include "screens/chat/chat_detail_screen.h"
#include "screens/chat/member_sheet.h"
#include "services/chat/chat_list_store.h"
#include "services/store/database/database_worker.h"
#include "services/store/message_cache_service.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Flattens member rows into one comparable string: each row's name, followed by its role badge in
// brackets when the badge is not empty, all joined with ", ". For example, a row {name Kalle,
// roleBadge Eigentümer} followed by a row {name Bernd, roleBadge ""} gives "Kalle [Eigentümer],
// Bernd".
QString rowNames(const QVariantList &rows)
{
    QStringList names;
    for (const QVariant &row : rows) {
        const QVariantMap map = row.toMap();
        QString line = map.value("name").toString();
        // Rows without a badge keep the bare name, so plain members compare without empty
        // brackets.
        if (!map.value("roleBadge").toString().isEmpty())
            line += " [" + map.value("roleBadge").toString() + "]";
        names.append(line);
    }
    return names.join(", ");
}

// Returns the first row whose "id" equals id. When none matches it returns an empty map, so a
// chained .value("isMe").toBool() or .value("roleBadge").toString() yields false or an empty
// string instead of failing.
QVariantMap rowOf(const QVariantList &rows, const QString &id)
{
    for (const QVariant &row : rows) {
        if (row.toMap().value("id").toString() == id)
            return row.toMap();
    }
    return {};
}

} // namespace

// The chat details against the test double: members and roles, the member sheet's requests,
// travel labels, the notification level, leaving, and the direct partner.
class TestChatDetails : public QObject
{
    Q_OBJECT

private slots:
    // The server is started once for the whole class. If it fails to start, its errorText becomes
    // the failure message.
    void initTestCase() { QVERIFY2(m_fx.start(), qPrintable(m_fx.server.errorText())); }
    void init();
    void cleanup();

    void roleRows_data();
    void roleRows();
    void ownEntryFirstWithRoleBadges();
    void superAdministratorOnlyWithAnId_data();
    void superAdministratorOnlyWithAnId();
    void roleChangeReloadsTheMembers();
    void refusedRoleChangeKeepsTheSheet();
    void travelLabels_data();
    void travelLabels();
    void notificationLevel();
    void leaving_data();
    void leaving();
    void aChatLeftIsForgottenAfterThePageCloses();
    void mutualWithoutEndlessLoading_data();
    void mutualWithoutEndlessLoading();
    void partnerFriendRequest_data();
    void partnerFriendRequest();
    void sheetMessageOpensTheDirectChat();

private:
    // superAdmin defaults to kalleId, so that user counts as super-administrator on every page
    // unless a test passes a different id or an empty one.
    std::unique_ptr<ChatDetailScreenState> makePage(const QString &chatId, const QString &chatType,
                                                    std::optional<QString> eventId = std::nullopt,
                                                    const QString &superAdmin = ChatRestFixture::kalleId);
    // Signs m_chat in as userId through the fixture, so the page sees that user as "me".
    bool signIn(const QString &token, const QString &userId);
    // Whether the cache still holds the chat's room and sync cursor; leaving removes both.
    bool cached(const QString &chatId);

    // Test server, preferences and sign-in helper. It is started in initTestCase and reset at the
    // start of every test.
    ChatRestFixture m_fx;
    // Recreated for every test. The page, the chat list and signIn all use this instance.
    std::unique_ptr<ChatService> m_chat;
    // A new directory for each test, so every test opens an empty cache.db.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<MessageCacheService> m_cache;
    // Built over m_chat and m_cache; the page is handed this store as its chatList.
    std::unique_ptr<ChatListStore> m_chatList;
    // Provides the router, dialogs and snack bars that the page reports to.
    std::unique_ptr<RootViewFixture> m_shell;
};

void TestChatDetails::init()
{
    m_fx.reset();
    m_chat = m_fx.makeService();
    m_dir = std::make_unique<QTemporaryDir>();
    m_cache = std::make_unique<MessageCacheService>(m_dir->filePath(QStringLiteral("cache.db")),
                                                    DatabaseWorker::instance());
    // The cache's init must finish before the ChatListStore and the tests use the cache, which is
    // why it is awaited here.
    QVERIFY(QCoro::waitFor(m_cache->init()));
    m_chatList =
        std::make_unique<ChatListStore>(ChatListStore::Dependencies{.chat = *m_chat, .cache = *m_cache});
    m_shell = std::make_unique<RootViewFixture>(m_fx.server.baseUrl());
    m_shell->signIn(QStringLiteral("token"));
    // Every test starts at /chats. leaving() compares against this same location after a
    // successful leave and after a failed one.
    m_shell->router.go(QStringLiteral("/chats"));
}

// Teardown runs in reverse order of the references. The shell and the chat list hold references to
// the chat service and the cache, so they are released first. Waiting for the shared
// DatabaseWorker to go idle keeps this test's queued cache work from overlapping the next test's
// new cache file.
void TestChatDetails::cleanup()
{
    m_shell.reset();
    m_chatList.reset();
    m_chat.reset();
    m_cache.reset();
    DatabaseWorker::instance().waitForIdle();
}

bool TestChatDetails::signIn(const QString &token, const QString &userId)
{
    // Forwards to the fixture with this test's chat service.
    return m_fx.signIn(*m_chat, token, userId);
}

bool TestChatDetails::cached(const QString &chatId)
{
    const ApiResult<QList<ChatRoom>> rooms = QCoro::waitFor(m_cache->getRooms());
    const bool room = std::any_of(rooms.value().begin(), rooms.value().end(),
                                  [&chatId](const ChatRoom &cachedRoom) { return cachedRoom.id == chatId; });
    const ApiResult<std::optional<QString>> cursor = QCoro::waitFor(m_cache->getSyncCursor(chatId));
    // Returns true only when both the room and the cursor are present. Losing either one makes the
    // chat count as no longer cached.
    return room && cursor.value().has_value();
}

std::unique_ptr<ChatDetailScreenState> TestChatDetails::makePage(const QString &chatId,
                                                                 const QString &chatType,
                                                                 std::optional<QString> eventId,
                                                                 const QString &superAdmin)
{
    // The title is fixed and there is no avatar. Member loading starts as soon as the page is
    // constructed: ownEntryFirstWithRoleBadges sees loading() true right after this call.
    auto page = std::make_unique<ChatDetailScreenState>(
        ChatDetailScreenState::Dependencies{.chat = *m_chat,
                                            .preferences = &m_fx.preferences,
                                            .router = m_shell->router,
                                            .dialogs = m_shell->dialogs,
                                            .snackBars = m_shell->snackBars,
                                            .chatList = *m_chatList,
                                            .superAdminUserId = superAdmin},
        ChatDetailScreenState::Inputs{.chatId = chatId,
                                      .title = QStringLiteral("Titel"),
                                      .avatarUrl = std::nullopt,
                                      .chatType = chatType,
                                      .eventId = std::move(eventId)});
    return page;
}

// Table for MemberSheetState::roleRowFor. row is the expected role-row text, where empty means no
// row at all, and newRole is the role that row would set. Each of the ten cases is repeated for
// four chat types. Only group and event chats ever get a row; direct chats and the unknown type
// foo get none in every case.
void TestChatDetails::roleRows_data()
{
    QTest::addColumn<QString>("myRole");
    QTest::addColumn<bool>("superAdmin");
    QTest::addColumn<QString>("memberRole");
    QTest::addColumn<QString>("chatType");
    QTest::addColumn<bool>("isMe");
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("newRole");

    const QString promote = QStringLiteral("Zum Moderator ernennen");
    const QString demote = QStringLiteral("Moderator-Rolle entziehen");
    // groupLike decides whether a case that offers a row in a group also offers it for this type.
    for (const QString type : {"group", "event", "direct", "foo"}) {
        const bool groupLike = type == "group" || type == "event";
        QTest::addRow("%s: %s", qPrintable(type), "owner on member")
            << "owner" << false << "member" << type << false << (groupLike ? promote : "")
            << (groupLike ? "moderator" : "");
        QTest::addRow("%s: %s", qPrintable(type), "owner on moderator")
            << "owner" << false << "moderator" << type << false << (groupLike ? demote : "")
            << (groupLike ? "member" : "");
        // An unrecognised member role is handled like a plain member: the owner is offered the
        // promotion to moderator.
        QTest::addRow("%s: %s", qPrintable(type), "owner on unknown role")
            << "owner" << false << "foo" << type << false << (groupLike ? promote : "")
            << (groupLike ? "moderator" : "");
        // The owner's own role is never offered for change, not even to another owner or to a
        // super-administrator.
        QTest::addRow("%s: %s", qPrintable(type), "owner on owner")
            << "owner" << false << "owner" << type << false << ""
            << "";
        QTest::addRow("%s: %s", qPrintable(type), "owner on self")
            << "owner" << false << "owner" << type << true << ""
            << "";
        // A moderator gets no row even on a plain member; only owners and super-administrators do.
        QTest::addRow("%s: %s", qPrintable(type), "moderator on member")
            << "moderator" << false << "member" << type << false << ""
            << "";
        QTest::addRow("%s: %s", qPrintable(type), "member on member")
            << "member" << false << "member" << type << false << ""
            << "";
        // The superAdmin flag lets a plain member demote a moderator, exactly as an owner could.
        QTest::addRow("%s: %s", qPrintable(type), "super-admin as member on moderator")
            << "member" << true << "moderator" << type << false << (groupLike ? demote : "")
            << (groupLike ? "member" : "");
        QTest::addRow("%s: %s", qPrintable(type), "super-admin on owner")
            << "member" << true << "owner" << type << false << ""
            << "";
        QTest::addRow("%s: %s", qPrintable(type), "super-admin on self")
            << "member" << true << "member" << type << true << ""
            << "";
    }
}

void TestChatDetails::roleRows()
{
    QFETCH(QString, myRole);
    QFETCH(bool, superAdmin);
    QFETCH(QString, memberRole);
    QFETCH(QString, chatType);
    QFETCH(bool, isMe);
    QFETCH(QString, row);
    QFETCH(QString, newRole);

    const std::optional<MemberSheetState::RoleRow> found =
        MemberSheetState::roleRowFor(myRole, superAdmin, memberRole, chatType, isMe);
    // An empty expected text stands for "no row", so has_value must equal the text's
    // non-emptiness.
    QCOMPARE(found.has_value(), !row.isEmpty());
    if (found) {
        QCOMPARE(found->text, row);
        QCOMPARE(found->newRole, newRole);
    }
}

void TestChatDetails::ownEntryFirstWithRoleBadges()
{
    QVERIFY(signIn(ChatRestFixture::aliceToken, ChatRestFixture::aliceId));
    // Alice is the second member the server lists for chat-global.
    auto page = makePage(QStringLiteral("chat-global"), QStringLiteral("group"));
    // Loading is already true synchronously after construction; the QTRY then waits for the
    // members answer.
    QVERIFY(page->loading());
    QTRY_VERIFY(!page->loading());
    // The server lists this user second, yet the own entry comes first with the "(ich)" suffix.
    // Only Kalle carries a badge, so members without one are shown bare.
    QCOMPARE(rowNames(page->memberRows()), QStringLiteral("Alice (ich), Kalle [Eigentümer], Bernd, Jule"));
    // The count text comes from the four rows above.
    QCOMPARE(page->memberCountText(), QStringLiteral("4 Mitglieder"));
    QCOMPARE(page->myRole(), QStringLiteral("member"));
    QVERIFY(rowOf(page->memberRows(), ChatRestFixture::aliceId).value("isMe").toBool());

    // The own entry's sheet offers nothing; an owner's sheet offers no role row to a member.
    page->openMember(ChatRestFixture::aliceId);
    // Opening the own row marks the sheet as isMe. By the roleRows table, isMe never gets a role
    // row.
    QVERIFY(page->memberSheet()->isMe());
    QVERIFY(!page->memberSheet()->hasRoleRow());
    page->openMember(ChatRestFixture::kalleId);
    QVERIFY(!page->memberSheet()->isMe());
    // A plain member looking at the owner gets no role row.
    QVERIFY(!page->memberSheet()->hasRoleRow());
}

// expected is true only in the first row, where a super-administrator id is configured and the
// signed-in user matches it.
void TestChatDetails::superAdministratorOnlyWithAnId_data()
{
    QTest::addColumn<QString>("superAdmin");
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<bool>("expected");

    QTest::newRow("the super-administrator") << ChatRestFixture::kalleId << true << true;
    QTest::newRow("a build without one, user unknown") << QString() << false << false;
    // A default-constructed id with a signed-in user must still give false, so no user ever
    // matches it.
    QTest::newRow("a build without one, user known") << QString() << true << false;
}

void TestChatDetails::superAdministratorOnlyWithAnId()
{
    QFETCH(QString, superAdmin);
    QFETCH(bool, signedIn);
    QFETCH(bool, expected);

    // In the rows that skip sign-in, the page is built with no signed-in user.
    if (signedIn)
        QVERIFY(signIn(ChatRestFixture::adminToken, ChatRestFixture::kalleId));
    // chat-oi is chosen because there this user is only a plain member, so being
    // super-administrator is the only reason for a role row on the moderator.
    auto page = makePage(QStringLiteral("chat-oi"), QStringLiteral("group"), std::nullopt, superAdmin);
    QTRY_VERIFY(!page->loading());
    QCOMPARE(page->isSuperAdmin(), expected);
    if (signedIn) {
        // Kalle is a plain member of chat-oi; Bernd is its moderator.
        page->openMember(ChatRestFixture::berndId);
        QCOMPARE(page->memberSheet()->hasRoleRow(), expected);
    }
}

void TestChatDetails::roleChangeReloadsTheMembers()
{
    QVERIFY(signIn(ChatRestFixture::aliceToken, ChatRestFixture::aliceId));
    auto page = makePage(QStringLiteral("chat-oi"), QStringLiteral("group"));
    QTRY_VERIFY(!page->loading());
    page->openMember(ChatRestFixture::kalleId);
    QCOMPARE(page->memberSheet()->roleRowText(), QStringLiteral("Zum Moderator ernennen"));
    QSignalSpy sheetChanged(page.get(), &ChatDetailScreenState::memberSheetChanged);

    // On success the sheet closes by itself, and the test waits for memberSheet() to become null.
    page->memberSheet()->changeRole();
    QTRY_VERIFY(!page->memberSheet());
    const QJsonArray puts = m_fx.server.requests(
        QStringLiteral("/api/chats/chat-oi/members/%1/role").arg(ChatRestFixture::kalleId));
    QCOMPARE(puts.size(), 1);
    QCOMPARE(puts.at(0)[QStringLiteral("method")].toString(), QStringLiteral("PUT"));
    QCOMPARE(puts.at(0)[QStringLiteral("body")].toObject(), (QJsonObject{{"role", "moderator"}}));
    // Two fetches: the load at construction plus one reload after the role change.
    QTRY_COMPARE(m_fx.server.requests(QStringLiteral("/api/chats/chat-oi/members")).size(), 2);
    QTRY_COMPARE(rowOf(page->memberRows(), ChatRestFixture::kalleId).value("roleBadge").toString(),
                 QStringLiteral("Moderator"));
    // The list stayed visible while it reloaded.
    QVERIFY(!page->loading());
}

void TestChatDetails::refusedRoleChangeKeepsTheSheet()
{
    QVERIFY(signIn(ChatRestFixture::aliceToken, ChatRestFixture::aliceId));
    auto page = makePage(QStringLiteral("chat-oi"), QStringLiteral("group"));
    QTRY_VERIFY(!page->loading());
    page->openMember(ChatRestFixture::berndId);
    MemberSheetState *sheet = page->memberSheet();
    QCOMPARE(sheet->roleRowText(), QStringLiteral("Moderator-Rolle entziehen"));
    // Only the next PUT to Bernd's role path answers 403; every other request keeps its normal
    // answer.
    m_fx.server.setNextAnswer(
        {.method = QStringLiteral("PUT"),
         .path = QStringLiteral("/api/chats/chat-oi/members/%1/role").arg(ChatRestFixture::berndId),
         .status = 403,
         .body = QJsonObject{{"error", "Keine Berechtigung"}}});
    sheet->changeRole();
    // roleBusy is set synchronously by changeRole, before the server answers.
    QVERIFY(sheet->roleBusy());
    QTRY_VERIFY(m_shell->snackBars.visible());
    QCOMPARE(m_shell->snackBars.text(), QStringLiteral("Fehler: Rolle konnte nicht geändert werden"));
    QVERIFY(m_shell->snackBars.error());
    // After a refusal the same sheet object stays open, roleBusy is cleared, an error snack bar is
    // shown, and the members are not reloaded (still one fetch).
    QCOMPARE(page->memberSheet(), sheet);
    QVERIFY(!sheet->roleBusy());
    QCOMPARE(m_fx.server.requests(QStringLiteral("/api/chats/chat-oi/members")).size(), 1);
}

// seats is a QVariant so that an invalid value can mean "field omitted". A non-empty station fills
// both station fields. Worked cases: 3 free seats give "(3 freie Plätze)"; 0, -2 or a missing
// count give the plain car label; the unknown mode "bike" and a missing mode both give an empty
// label.
void TestChatDetails::travelLabels_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QVariant>("seats");
    QTest::addColumn<QString>("station");
    QTest::addColumn<QString>("label");

    QTest::newRow("car with seats") << "car" << QVariant(3) << ""
                                    << "Mit eigenem Auto (3 freie Plätze)";
    QTest::newRow("car without seats") << "car" << QVariant(0) << ""
                                       << "Mit eigenem Auto";
    QTest::newRow("car, seats unknown") << "car" << QVariant() << ""
                                        << "Mit eigenem Auto";
    QTest::newRow("car, negative seats") << "car" << QVariant(-2) << ""
                                         << "Mit eigenem Auto";
    QTest::newRow("train to a station") << "train" << QVariant() << "Berlin Hbf"
                                        << "Mit dem Zug (Berlin Hbf)";
    QTest::newRow("train") << "train" << QVariant() << ""
                           << "Mit dem Zug";
    QTest::newRow("ride with") << "ride_with" << QVariant() << ""
                               << "Ich werde mitgenommen";
    QTest::newRow("needs a ride from") << "need_ride" << QVariant() << "Bochum"
                                       << "Braucht Mitfahrgelegenheit ab Bochum";
    QTest::newRow("needs a ride") << "need_ride" << QVariant() << ""
                                  << "Braucht Mitfahrgelegenheit";
    QTest::newRow("unknown mode") << "bike" << QVariant() << ""
                                  << "";
    QTest::newRow("no mode") << "" << QVariant() << ""
                             << "";
}

void TestChatDetails::travelLabels()
{
    QFETCH(QString, mode);
    QFETCH(QVariant, seats);
    QFETCH(QString, station);
    QFETCH(QString, label);

    // The member as the server sends it, read by the page from the members answer.
    QVERIFY(signIn(ChatRestFixture::aliceToken, ChatRestFixture::aliceId));
    // Only the fields each row asks for are added, so absent fields exercise the page's defaults.
    QJsonObject member{{"id", "m1"}, {"display_name", "Mia"}, {"role", "member"}};
    if (!mode.isEmpty())
        member.insert("transport_mode", mode);
    if (seats.isValid())
        member.insert("car_seats_free", seats.toInt());
    // Both station fields carry the same name, so the train row and the need_ride row find it
    // whichever field the page reads for that mode.
    if (!station.isEmpty()) {
        member.insert("train_station_name", station);
        member.insert("pickup_station_name", station);
    }
    // The next members answer for e1 is replaced by a list holding only this member.
    m_fx.server.setNextAnswer({.path = QStringLiteral("/api/chats/e1/members"), .body = QJsonArray{member}});
    // An event chat with eventId 101 is used; the label is read from the row with id m1.
    auto page = makePage(QStringLiteral("e1"), QStringLiteral("event"), QStringLiteral("101"));
    QTRY_VERIFY(!page->loading());
    QCOMPARE(rowOf(page->memberRows(), "m1").value("travelLabel").toString(), label);
}

void TestChatDetails::notificationLevel()
{
    QVERIFY(signIn(ChatRestFixture::aliceToken, ChatRestFixture::aliceId));
    // Stored under notif_chat_<chatId> before the page is built, so the page reads it at load
    // time.
    m_fx.preferences.setString(QStringLiteral("notif_chat_chat-oi"), QStringLiteral("silent"));
    auto page = makePage(QStringLiteral("chat-oi"), QStringLiteral("group"));
    QTRY_VERIFY(!page->loading());
    QCOMPARE(page->notifLevel(), QStringLiteral("silent"));

    page->setNotifLevel(QStringLiteral("off"));
    // setNotifLevel writes the preference synchronously.
    QCOMPARE(m_fx.preferences.getString(QStringLiteral("notif_chat_chat-oi")), std::optional<QString>("off"));
    QCOMPARE(page->notifLevel(), QStringLiteral("off"));
    page->setNotifLevel(QStringLiteral("default"));
    // Choosing "default" removes the key instead of storing it, while notifLevel() still reports
    // "default".
    QCOMPARE(m_fx.preferences.getString(QStringLiteral("notif_chat_chat-oi")), std::nullopt);
    QCOMPARE(page->notifLevel(), QStringLiteral("default"));
}

// Event chats get their own confirmation text; groups share one. Rows: a 500 answer leaves nothing
// forgotten, and cancelling sends no request at all.
void TestChatDetails::leaving_data()
{
    QTest::addColumn<QString>("chatId");
    QTest::addColumn<QString>("chatType");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("left");

    const QString eventText =
        QStringLiteral("Du verlässt die Gruppe, aber deine Veranstaltungszusage bleibt bestehen.");
    const QString groupText =
        QStringLiteral("Du verlässt diese Gruppe und siehst keine neuen Nachrichten mehr.");
    QTest::newRow("event chat, ok") << "chat-event-101"
                                    << "event" << 200 << true << eventText << true;
    QTest::newRow("group, ok") << "chat-oi"
                               << "group" << 200 << true << groupText << true;
    QTest::newRow("group, server error") << "chat-oi"
                                         << "group" << 500 << true << groupText << false;
    QTest::newRow("group, cancelled") << "chat-oi"
                                      << "group" << 200 << false << groupText << false;
}

void TestChatDetails::leaving()
{
    QFETCH(QString, chatId);
    QFETCH(QString, chatType);
    QFETCH(int, status);
    QFETCH(bool, confirm);
    QFETCH(QString, text);
    QFETCH(bool, left);

    QVERIFY(signIn(ChatRestFixture::aliceToken, ChatRestFixture::aliceId));
    // The cache is seeded with the server's rooms and a sync cursor for chatId, so cached() starts
    // out true and the test can observe the leave clearing it.
    QVERIFY(QCoro::waitFor(m_cache->upsertRooms(QCoro::waitFor(m_chat->fetchChats()))));
    QVERIFY(QCoro::waitFor(m_cache->setSyncCursor(chatId, QStringLiteral("2030-06-10T16:30:00.000Z"))));
    QVERIFY(cached(chatId));
    auto page = makePage(chatId, chatType);
    QTRY_VERIFY(!page->loading());
    // Only the failure row scripts the DELETE; a 200 uses the server's normal answer.
    if (status != 200)
        m_fx.server.setNextAnswer({.method = QStringLiteral("DELETE"),
                                   .path = QStringLiteral("/api/chats/%1/leave").arg(chatId),
                                   .status = status,
                                   .body = QJsonObject{{"error", "kaputt"}}});
    page->confirmLeave();
    // confirmLeave only opens the dialog. Nothing is sent until the dialog is answered.
    QVERIFY(m_shell->dialogs.open());
    QCOMPARE(m_shell->dialogs.title(), QStringLiteral("Gruppe verlassen?"));
    QCOMPARE(m_shell->dialogs.text(), text);
    QCOMPARE(m_shell->dialogs.confirmLabel(), QStringLiteral("Verlassen"));
    QVERIFY(m_shell->dialogs.destructive());
    // The dialog is answered by the id of the currently open dialog.
    m_shell->dialogs.answer(m_shell->dialogs.currentId(), confirm);

    if (!confirm) {
        // Cancelling sends no DELETE at all.
        QCOMPARE(m_fx.server.requests(QStringLiteral("/api/chats/%1/leave").arg(chatId)).size(), 0);
        return;
    }
    // A snack bar appears after both a successful and a failed leave.
    QTRY_VERIFY(m_shell->snackBars.visible());
    QCOMPARE(m_fx.server.requests(QStringLiteral("/api/chats/%1/leave").arg(chatId)).size(), 1);
    if (left) {
        // init already routed to /chats, so the location matches in both branches; it is the cache
        // check that tells success from failure.
        QTRY_COMPARE(m_shell->router.location(), QStringLiteral("/chats"));
        QVERIFY(!cached(chatId));
    } else {
        QVERIFY(cached(chatId));
        QCOMPARE(m_shell->router.location(), QStringLiteral("/chats"));
    }
}

void TestChatDetails::aChatLeftIsForgottenAfterThePageCloses()
{
    const QString chatId = QStringLiteral("chat-oi");
    QVERIFY(signIn(ChatRestFixture::aliceToken, ChatRestFixture::aliceId));
    QVERIFY(QCoro::waitFor(m_cache->upsertRooms(QCoro::waitFor(m_chat->fetchChats()))));
    QVERIFY(QCoro::waitFor(m_cache->setSyncCursor(chatId, QStringLiteral("2030-06-10T16:30:00.000Z"))));
    auto page = makePage(chatId, QStringLiteral("group"));
    QTRY_VERIFY(!page->loading());
    const QString leave = QStringLiteral("/api/chats/%1/leave").arg(chatId);
    // held keeps the DELETE answer back until releaseHeld is called, so the page can be destroyed
    // while the request is still open.
    m_fx.server.setNextAnswer(
        {.method = QStringLiteral("DELETE"), .path = leave, .body = QJsonObject{{"ok", true}}, .held = true});
    page->confirmLeave();
    m_shell->dialogs.answer(m_shell->dialogs.currentId(), true);
    QTRY_COMPARE(m_fx.server.requests(leave).size(), 1);

    // The page is gone before the answer arrives.
    page.reset();
    // releaseHeld returns how many answers it let go; here exactly one, the DELETE.
    QCOMPARE(m_fx.server.releaseHeld(), 1);
    // The chat is still removed from the cache after the page is destroyed, but no snack bar is
    // shown for it.
    QTRY_VERIFY(!cached(chatId));
    QVERIFY(!m_shell->snackBars.visible());
}

// requests is how many times the mutual endpoint gets asked. A direct chat asks once whether it
// succeeds or fails; type foo never asks and is never loaded.
void TestChatDetails::mutualWithoutEndlessLoading_data()
{
    QTest::addColumn<QString>("chatType");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<int>("requests");

    QTest::newRow("direct") << "direct" << 200 << true << 1;
    QTest::newRow("direct, mutual answered 500") << "direct" << 500 << false << 1;
    QTest::newRow("type foo") << "foo" << 200 << false << 0;
}

void TestChatDetails::mutualWithoutEndlessLoading()
{
    QFETCH(QString, chatType);
    QFETCH(int, status);
    QFETCH(bool, loaded);
    QFETCH(int, requests);

    QVERIFY(signIn(ChatRestFixture::aliceToken, ChatRestFixture::aliceId));
    const QString mutualPath = QStringLiteral("/api/users/%1/mutual").arg(ChatRestFixture::kalleId);
    // Only the 500 row scripts an error for Kalle's mutual endpoint.
    if (status != 200)
        m_fx.server.setNextAnswer(
            {.path = mutualPath, .status = status, .body = QJsonObject{{"error", "x"}}});
    auto page = makePage(QStringLiteral("chat-kalle"), chatType);
    QTRY_VERIFY(!page->loading());
    // In chat-kalle the partner is Kalle, for every chat type in the table.
    QCOMPARE(page->partner().value("id").toString(), ChatRestFixture::kalleId);
    // In every row mutualLoading ends false, including after a 500 and for a type that never asks.
    QTRY_VERIFY(!page->mutualLoading());
    QTRY_COMPARE(m_fx.server.requests(mutualPath).size(), requests);
    QTRY_COMPARE(page->mutualLoaded(), loaded);
    QVERIFY(!page->mutualLoading());
    if (loaded) {
        // Alice and Kalle share chat-global and chat-oi.
        QCOMPARE(page->mutualGroups().size(), 2);
        // Opening a mutual group routes to /chat/<id> with its chatType and its title
        // percent-encoded in the query.
        page->openMutualGroup(QStringLiteral("chat-oi"));
        QCOMPARE(m_shell->router.location(),
                 QStringLiteral("/chat/chat-oi?chatType=group&title=Oi%21%20Ruhrpott"));
    }
}

void TestChatDetails::partnerFriendRequest_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("error");

    QTest::newRow("sent") << 200 << "Freundschaftsanfrage gesendet" << false;
    // A 409 gives an error snack bar with its own text; in both rows exactly one POST is sent.
    QTest::newRow("refused") << 409 << "Freundschaftsanfrage konnte nicht gesendet werden." << true;
}

void TestChatDetails::partnerFriendRequest()
{
    QFETCH(int, status);
    QFETCH(QString, text);
    QFETCH(bool, error);

    QVERIFY(signIn(ChatRestFixture::aliceToken, ChatRestFixture::aliceId));
    auto page = makePage(QStringLiteral("chat-kalle"), QStringLiteral("direct"));
    QTRY_VERIFY(!page->loading());
    if (status != 200)
        m_fx.server.setNextAnswer({.method = QStringLiteral("POST"),
                                   .path = QStringLiteral("/api/friends/request"),
                                   .status = status,
                                   .body = QJsonObject{{"error", "schon da"}}});
    page->sendPartnerFriendRequest();
    QTRY_VERIFY(m_shell->snackBars.visible());
    QCOMPARE(m_shell->snackBars.text(), text);
    QCOMPARE(m_shell->snackBars.error(), error);
    QCOMPARE(m_fx.server.requests(QStringLiteral("/api/friends/request")).size(), 1);
}

void TestChatDetails::sheetMessageOpensTheDirectChat()
{
    QVERIFY(signIn(ChatRestFixture::aliceToken, ChatRestFixture::aliceId));
    auto page = makePage(QStringLiteral("chat-global"), QStringLiteral("group"));
    QTRY_VERIFY(!page->loading());
    page->openMember(ChatRestFixture::kalleId);
    page->memberSheet()->sendMessage();
    // sendMessage closes the sheet synchronously, while the navigation to the direct chat finishes
    // later, which is why the next check uses QTRY.
    QVERIFY(!page->memberSheet());
    // The direct chat with Kalle is opened by its own id, chat-kalle, with chatType direct and the
    // partner's name as the title.
    QTRY_COMPARE(m_shell->router.location(), QStringLiteral("/chat/chat-kalle?chatType=direct&title=Kalle"));
}

QTEST_MAIN(TestChatDetails)
#include "tst_chat_details.moc"
