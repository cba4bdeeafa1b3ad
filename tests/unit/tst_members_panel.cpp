/*
 * Checks the chat members panel state against a test server double, covering grouping and sorting,
 * presence updates from socket events, the user's own presence, opening a profile sheet, dropping
 * stale answers and reloading from the desktop shell's routes. Each test signs in through the
 * shared fixture, queues the members answer for one chat path with answerMembers, then points a
 * panel at that chat and waits until loading turns false. memberJson builds the member records and
 * rowLines flattens panel rows for comparison.
 */
#include "app/desktop_shell_state.h"
#include "chat_rest_fixture.h"
#include "root_view_fixture.h"
#include "socket_double.h"
#include "widgets/chat_members_panel.h"

#include <QSignalSpy>
#include <QTest>

namespace {

QJsonObject memberJson(const QString &id, const QString &name, const QString &role, bool online = false)
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("display_name"), name},
            {QStringLiteral("role"), role},
            {QStringLiteral("online"), online},
            {QStringLiteral("avatar_url"), QStringLiteral("https://img.example/%1.png").arg(id)}};
}

// "name (role label)" of each row.
QStringList rowLines(const QVariantList &rows)
{
    // A row missing either key still yields a line, with an empty part, such as " ()".
    QStringList lines;
    for (const QVariant &row : rows)
        lines.append(row.toMap().value("displayName").toString() + " (" +
                     row.toMap().value("roleLabel").toString() + ")");
    return lines;
}

} // namespace

// The right panel's member list against the test double: order, presence, role labels, the profile
// sheet it opens and which chat's answer counts.
class TestMembersPanel : public QObject
{
    Q_OBJECT

private slots:
    // Runs once for the whole class; if the server double fails to start, its error text becomes
    // the failure message.
    void initTestCase() { QVERIFY2(m_fx.start(), qPrintable(m_fx.server.errorText())); }
    // Runs before every test function, so each test starts from a reset fixture; the exact request
    // counts checked later depend on this.
    void init() { m_fx.reset(); }

    void orderAndGroups();
    void presenceMovesMembers_data();
    void presenceMovesMembers();
    void ownPresenceFollowsTheConnection();
    void rowOpensTheProfileSheet();
    void slowAnswerForThePreviousChatIsDropped();
    void shellReloadsOnlyForAnotherChat();

private:
    std::unique_ptr<ChatService> signedInService();
    void answerMembers(const QString &chatId, const QJsonArray &members, int delayMs = 0);

    ChatRestFixture m_fx;
};

// Returns null when sign-in fails, so every caller checks the result with QVERIFY before using it.
std::unique_ptr<ChatService> TestMembersPanel::signedInService()
{
    std::unique_ptr<ChatService> service = m_fx.makeService();
    if (!m_fx.signIn(*service, ChatRestFixture::aliceToken, ChatRestFixture::aliceId))
        return nullptr;
    return service;
}

// The chat id is placed into the path without encoding, so a caller whose id needs escaping passes
// the escaped form, as in "a%2Fb".
void TestMembersPanel::answerMembers(const QString &chatId, const QJsonArray &members, int delayMs)
{
    m_fx.server.setNextAnswer(
        {.path = QStringLiteral("/api/chats/%1/members").arg(chatId), .body = members, .delayMs = delayMs});
}

void TestMembersPanel::orderAndGroups()
{
    std::unique_ptr<ChatService> service = signedInService();
    QVERIFY(service);
    // Names mix upper and lower case and one role is unknown, so sorting ignores case ("anna"
    // before "Bert") and "foo" is shown as "Member".
    answerMembers("c1", {memberJson("2", "Bert", "owner", true), memberJson("3", "zora", "moderator"),
                         memberJson("1", "anna", "foo", true), memberJson("4", "Carl", "member")});
    ChatMembersPanelState panel({.chat = *service});
    panel.setChatId(QStringLiteral("c1"));
    // Loading turns true at once in setChatId and turns false only after the answer is applied.
    QVERIFY(panel.loading());
    QTRY_VERIFY(!panel.loading());
    QCOMPARE(rowLines(panel.onlineMembers()), (QStringList{"anna (Member)", "Bert (Owner)"}));
    QCOMPARE(rowLines(panel.offlineMembers()), (QStringList{"Carl (Member)", "zora (Mod)"}));
}

void TestMembersPanel::presenceMovesMembers_data()
{
    QTest::addColumn<QJsonValue>("userId");
    QTest::addColumn<QJsonValue>("online");
    QTest::addColumn<QStringList>("onlineNames");

    // Only a numeric id matching member "42" with a real boolean true brings a member online; the
    // string "true" counts as offline, and an unknown or missing id changes nothing.
    QTest::newRow("number id, online") << QJsonValue(42) << QJsonValue(true) << QStringList{"Zahl (Member)"};
    QTest::newRow("text online reads offline") << QJsonValue("42") << QJsonValue("true") << QStringList{};
    QTest::newRow("not a member") << QJsonValue("7") << QJsonValue(true) << QStringList{};
    QTest::newRow("no id") << QJsonValue() << QJsonValue(true) << QStringList{};
}

void TestMembersPanel::presenceMovesMembers()
{
    QFETCH(QJsonValue, userId);
    QFETCH(QJsonValue, online);
    QFETCH(QStringList, onlineNames);

    std::unique_ptr<ChatService> service = signedInService();
    QVERIFY(service);
    QTRY_VERIFY(service->isConnected());
    answerMembers("c1", {memberJson("42", "Zahl", "member"), memberJson("5", "Fünf", "member", true)});
    ChatMembersPanelState panel({.chat = *service});
    panel.setChatId(QStringLiteral("c1"));
    QTRY_VERIFY(!panel.loading());
    // Start from "Fünf" online only, then take it offline and apply the row's event.
    QJsonObject offline{{"userId", "5"}, {"online", false}};
    // Taking "Fünf" offline first leaves both members offline, so any later online row can come
    // only from the event under test.
    SocketDouble(m_fx.server).push({.event = QStringLiteral("presence"), .args = {offline}});
    QTRY_COMPARE(panel.onlineMembers(), QVariantList());

    // The spy is attached after the setup event, so it counts just the event under test and the
    // marker.
    QSignalSpy presence(service.get(), &ChatService::onPresence);
    QJsonObject event{{"online", online}};
    if (!userId.isNull())
        event.insert("userId", userId);
    SocketDouble(m_fx.server).push({.event = QStringLiteral("presence"), .args = {event}});
    // A marker closes the handling of the event under test.
    SocketDouble(m_fx.server)
        .push({.event = QStringLiteral("presence"), .args = {QJsonObject{{"userId", "end"}}}});
    // Two signals mean the marker was handled, and since it was pushed after the event under test,
    // that event has already been applied.
    QTRY_COMPARE(presence.size(), 2);
    QCOMPARE(rowLines(panel.onlineMembers()), onlineNames);
    // No presence event adds or removes members; it only moves them between the two lists.
    QCOMPARE(panel.onlineMembers().size() + panel.offlineMembers().size(), 2);
}

void TestMembersPanel::ownPresenceFollowsTheConnection()
{
    std::unique_ptr<ChatService> service = signedInService();
    QVERIFY(service);
    QTRY_VERIFY(service->isConnected());
    answerMembers(
        "c1", {memberJson(ChatRestFixture::aliceId, "Alice", "member"), memberJson("2", "Bert", "member")});
    ChatMembersPanelState panel({.chat = *service});
    panel.setChatId(QStringLiteral("c1"));
    QTRY_VERIFY(!panel.loading());
    // Alice's record says offline, yet she is listed online because she is the signed-in user on a
    // connected service.
    QCOMPARE(rowLines(panel.onlineMembers()), QStringList{"Alice (Member)"});
    QCOMPARE(rowLines(panel.offlineMembers()), QStringList{"Bert (Member)"});
}

void TestMembersPanel::rowOpensTheProfileSheet()
{
    std::unique_ptr<ChatService> service = signedInService();
    QVERIFY(service);
    // The panel escapes "a/b" in the request path, so the answer is queued under "a%2Fb".
    answerMembers("a%2Fb", {memberJson("2", "Bert", "moderator")});
    QList<ProfileSheetRequest> shown;
    ChatMembersPanelState panel({.chat = *service, .showProfileSheet = [&shown](ProfileSheetRequest request) {
                                     shown.append(request);
                                 }});
    panel.setChatId(QStringLiteral("a/b"));
    QTRY_VERIFY(!panel.loading());
    QCOMPARE(panel.members().size(), 1);

    panel.openProfile(QStringLiteral("2"));
    // An id with no matching member opens no sheet, which is why only one request is recorded.
    panel.openProfile(QStringLiteral("unknown"));
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.at(0).displayName, QStringLiteral("Bert"));
    // The return route keeps the escaped chat id.
    QCOMPARE(shown.at(0).returnTo, QStringLiteral("/chat/a%2Fb"));
    QCOMPARE(shown.at(0).userId, QStringLiteral("2"));
    QCOMPARE(shown.at(0).avatarUrl, std::optional<QString>(QStringLiteral("https://img.example/2.png")));
    QCOMPARE(shown.at(0).myUserId, std::optional<QString>(ChatRestFixture::aliceId));
    QCOMPARE(shown.at(0).subtitle, std::optional<QString>(QStringLiteral("Mod")));
}

void TestMembersPanel::slowAnswerForThePreviousChatIsDropped()
{
    std::unique_ptr<ChatService> service = signedInService();
    QVERIFY(service);
    // The delay keeps the "old" answer arriving after the "new" one, which is queued with no
    // delay.
    answerMembers("old", {memberJson("1", "Alt", "member")}, 300);
    answerMembers("new", {memberJson("2", "Neu", "member")});
    ChatMembersPanelState panel({.chat = *service});
    panel.setChatId(QStringLiteral("old"));
    // The switch happens before either answer arrives, so the panel must ignore the late "old"
    // answer.
    panel.setChatId(QStringLiteral("new"));
    QTRY_VERIFY(!panel.loading());
    QCOMPARE(rowLines(panel.offlineMembers()), QStringList{"Neu (Member)"});
    // The old answer arrives later and changes nothing: a later, slower request for it ends after it.
    QTRY_COMPARE(m_fx.server.requests(QStringLiteral("/api/chats/old/members")).size(), 1);
    answerMembers("old", {memberJson("1", "Alt", "member")}, 400);
    // waitFor keeps processing events for about 400 ms, which is long enough for the 300 ms answer
    // to reach the panel.
    QCOMPARE(QCoro::waitFor(service->fetchMembers(QStringLiteral("old"))).size(), 1);
    QCOMPARE(rowLines(panel.offlineMembers()), QStringList{"Neu (Member)"});
}

void TestMembersPanel::shellReloadsOnlyForAnotherChat()
{
    RootViewFixture fixture(m_fx.server.baseUrl());
    fixture.signIn(ChatRestFixture::aliceToken);
    fixture.preferences.setString(QStringLiteral("chat_jwt"), ChatRestFixture::aliceToken);
    QVERIFY(QCoro::waitFor(fixture.chat.init()));
    fixture.router.go(QStringLiteral("/chat/chat-oi"));
    ChatMembersPanelState *panel = fixture.root->shell()->membersPanel();
    // The route alone chooses the panel's chat; the panel is never set directly in this test.
    QCOMPARE(panel->chatId(), QStringLiteral("chat-oi"));
    QTRY_VERIFY(!panel->loading());
    QCOMPARE(panel->members().size(), 3);

    // A sub-route of the same chat must not reload, so chat-oi is requested only once.
    fixture.router.go(QStringLiteral("/chat/chat-oi/detail"));
    fixture.router.go(QStringLiteral("/chat/chat-global"));
    QTRY_VERIFY(!panel->loading());
    QCOMPARE(panel->members().size(), 4);
    QCOMPARE(m_fx.server.requests(QStringLiteral("/api/chats/chat-oi/members")).size(), 1);
    QCOMPARE(m_fx.server.requests(QStringLiteral("/api/chats/chat-global/members")).size(), 1);
}

// Generates the test's main; the moc include is needed because the Q_OBJECT class is declared in
// this source file.
QTEST_MAIN(TestMembersPanel)
#include "tst_members_panel.moc"
