#include "chat_rest_fixture.h"
#include "chat_rest_text.h"

#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {

using Call = std::function<QCoro::Task<QString>(ChatService &)>;
using ChatRestText::await;

const QString json = QStringLiteral("application/json");
const QString multipart = QStringLiteral("multipart/form-data");

QStringList sortedKeys(const QJsonValue &body)
{
    QStringList keys = body.toObject().keys();
    keys.sort();
    return keys;
}

} // namespace

Q_DECLARE_METATYPE(Call)

// Every chat REST call once against the test double: what went out (method, path with its
// encoded segments, query, body keys, headers) and what the call made of the answer.
class TestChatRestContract : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init() { m_fixture.reset(); }

    void everyCallKeepsItsContract_data();
    void everyCallKeepsItsContract();

private:
    ChatRestFixture m_fixture;
    QTemporaryDir m_files;
    QString m_avatarPath;
};

void TestChatRestContract::initTestCase()
{
    QVERIFY2(m_fixture.start(), qPrintable(m_fixture.server.errorText()));
    m_avatarPath = m_files.filePath(QStringLiteral("neues bild.jpg"));
    QFile file(m_avatarPath);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("\xFF\xD8\xFF\xE0 not much of a picture \xFF\xD9", 28));
}

void TestChatRestContract::everyCallKeepsItsContract_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<Call>("call");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QJsonObject>("query");
    QTest::addColumn<QStringList>("bodyKeys");
    QTest::addColumn<QString>("contentType");
    QTest::addColumn<QString>("result");
    // A room-list fetch the call starts after its answer, or nothing.
    QTest::addColumn<bool>("refetchesRooms");

    using F = ChatRestFixture;
    const QString alice = QStringLiteral("alice");
    const QString admin = QStringLiteral("admin");
    const QString nobody;
    const auto row = [](const char *name, const QString &user, Call call, const char *method,
                        const QString &path, const QJsonObject &query, const QStringList &bodyKeys,
                        const QString &contentType, const QString &result, bool refetchesRooms = false) {
        QTest::newRow(name) << user << call << QString::fromLatin1(method) << path << query << bodyKeys
                            << contentType << result << refetchesRooms;
    };

    // Chats and messages.
    row(
        "fetchChats", alice, [](ChatService &s) { return await(s.fetchChats()); }, "GET", "/api/chats", {},
        {}, json, "chat-global,chat-kalle,chat-oi,chat-event-101");
    row(
        "fetchChatDetail", alice, [](ChatService &s) { return await(s.fetchChatDetail("chat-oi")); }, "GET",
        "/api/chats/chat-oi", {}, {}, json, "chat-oi group Oi! Ruhrpott owner");
    row(
        "fetchChatDetail, an id that is one segment", alice,
        [](ChatService &s) { return await(s.fetchChatDetail("a/../x")); }, "GET", "/api/chats/a%2F..%2Fx", {},
        {}, json, "none");
    row(
        "fetchMessages", alice, [](ChatService &s) { return await(s.fetchMessages("chat-global")); }, "GET",
        "/api/chats/chat-global/messages", {{"limit", "50"}}, {}, json, "m-g4,m-g3,m-g2,m-g1");
    row(
        "fetchMessages before", alice,
        [](ChatService &s) { return await(s.fetchMessages("chat-global", "2030-06-10T16:30:00.000Z", 100)); },
        "GET", "/api/chats/chat-global/messages", {{"before", "2030-06-10T16:30:00.000Z"}, {"limit", "100"}},
        {}, json, "m-g2,m-g1");
    row(
        "fetchMessagesSince", alice,
        [](ChatService &s) {
            return await(s.fetchMessagesSince("chat-global", "2030-06-10T18:30:00+02:00"));
        },
        "GET", "/api/chats/chat-global/messages", {{"since", "2030-06-10T18:30:00+02:00"}, {"limit", "500"}},
        {}, json, "m-g3,m-g4");
    row(
        "fetchMembers", alice, [](ChatService &s) { return await(s.fetchMembers("chat-oi")); }, "GET",
        "/api/chats/chat-oi/members", {}, {}, json, "Alice:owner,Bernd:moderator,Kalle:member");
    row(
        "fetchMessageReactions", alice,
        [](ChatService &s) { return await(s.fetchMessageReactions("chat-global", "m-g2")); }, "GET",
        "/api/chats/chat-global/messages/m-g2/reactions", {}, {}, json, "🍺:Alice+Kalle,🤘:Jule");
    row(
        "editMessage", alice,
        [](ChatService &s) { return await(s.editMessage("chat-global", "m-g3", "Ich auch!")); }, "PATCH",
        "/api/chats/chat-global/messages/m-g3", {}, {"body"}, json, "true");
    row(
        "deleteMessage", alice, [](ChatService &s) { return await(s.deleteMessage("chat-kalle", "m-k2")); },
        "DELETE", "/api/chats/chat-kalle/messages/m-k2", {}, {}, json, "true 200 none");
    row(
        "openDirectChat", alice,
        [](ChatService &s) { return await(s.openDirectChat(" " + F::berndId + " ")); }, "POST",
        "/api/chats/direct", {}, {"targetUserId"}, json, "chat-direct-7");
    row(
        "createGroup", alice,
        [](ChatService &s) {
            return await(s.createGroup("Tresen", {F::berndId, F::juleId}));
        },
        "POST", "/api/chats/group", {}, {"memberIds", "name"}, json, "chat-group-7");
    row(
        "leaveGroupDetailed", alice,
        [](ChatService &s) { return await(s.leaveGroupDetailed("chat-event-101")); }, "DELETE",
        "/api/chats/chat-event-101/leave", {}, {}, json, "true 200 Gruppe wurde verlassen.", true);
    row(
        "setMemberRole", alice,
        [](ChatService &s) { return await(s.setMemberRole("chat-oi", F::kalleId, "moderator")); }, "PUT",
        "/api/chats/chat-oi/members/" + F::kalleId + "/role", {}, {"role"}, json, "true");
    row(
        "fetchPublicChannels", alice, [](ChatService &s) { return await(s.fetchPublicChannels()); }, "GET",
        "/api/public-channels", {}, {}, json, "chat-global:0+,chat-oi:1+");
    row(
        "fetchPublicChannels below a parent", alice,
        [](ChatService &s) { return await(s.fetchPublicChannels(" chat-oi ")); }, "GET",
        "/api/public-channels", {{"parentId", "chat-oi"}}, {}, json, "chat-oi-dortmund:0");
    row(
        "fetchPublicChannels, a blank parent", alice,
        [](ChatService &s) { return await(s.fetchPublicChannels("   ")); }, "GET", "/api/public-channels", {},
        {}, json, "chat-global:0+,chat-oi:1+");
    row(
        "joinPublicChannel", alice,
        [](ChatService &s) { return await(s.joinPublicChannel("chat-oi-dortmund")); }, "POST",
        "/api/chats/chat-oi-dortmund/join", {}, {}, json, "true", true);

    // Users, friends, drinkers and gatherings.
    row(
        "searchUsers", alice, [](ChatService &s) { return await(s.searchUsers("ber")); }, "GET",
        "/api/users/search", {{"q", "ber"}}, {}, json, "Bernd");
    row(
        "searchUsers, a query with + & and blanks", alice,
        [](ChatService &s) { return await(s.searchUsers("a+b & c")); }, "GET", "/api/users/search",
        {{"q", "a+b & c"}}, {}, json, "");
    row(
        "fetchMe", alice, [](ChatService &s) { return await(s.fetchMe()); }, "GET", "/api/me", {}, {}, json,
        "Alice");
    row(
        "updateDisplayName", alice, [](ChatService &s) { return await(s.updateDisplayName("Alice B.")); },
        "PATCH", "/api/me", {}, {"displayName"}, json, "ok 200");
    row(
        "uploadAvatar", alice, [this](ChatService &s) { return await(s.uploadAvatar(m_avatarPath)); }, "POST",
        "/api/users/avatar", {}, {"avatar"}, multipart, "/uploads/avatars/" + F::aliceId + "-1.jpg");
    row(
        "deleteAccount", alice, [](ChatService &s) { return await(s.deleteAccount(F::aliceId)); }, "DELETE",
        "/api/users/" + F::aliceId, {}, {}, json, "done");
    row(
        "fetchMutual", alice, [](ChatService &s) { return await(s.fetchMutual(F::kalleId)); }, "GET",
        "/api/users/" + F::kalleId + "/mutual", {}, {}, json, "groups=chat-global,chat-oi events= friends=");
    row(
        "fetchUserProfile", alice, [](ChatService &s) { return await(s.fetchUserProfile(F::berndId)); },
        "GET", "/api/users/" + F::berndId + "/profile", {}, {}, json,
        "Bernd friend=false seller=4/1 buyer=2/0");
    row(
        "sendFriendRequest", alice, [](ChatService &s) { return await(s.sendFriendRequest(F::berndId)); },
        "POST", "/api/friends/request", {}, {"targetUserId"}, json, "true");
    row(
        "fetchFriendsOverview", alice, [](ChatService &s) { return await(s.fetchFriendsOverview()); }, "GET",
        "/api/friends/overview", {}, {}, json, "accepted=Kalle in=Jule out=");
    row(
        "openGatheringChat", alice, [](ChatService &s) { return await(s.openGatheringChat("g-77")); }, "POST",
        "/api/gatherings/g-77/chat", {}, {}, json, "chat-gathering-77 group Tresen-Session");
    row(
        "fetchRecentDrinkers24hSafe", alice,
        [](ChatService &s) { return await(s.fetchRecentDrinkers24hSafe()); }, "GET", "/api/drinkers-24h", {},
        {}, json, "[drinker-kalle,drinker-guest]");

    // Streamers and administration.
    row(
        "fetchStreamers", alice, [](ChatService &s) { return await(s.fetchStreamers()); }, "GET",
        "/api/streamers", {}, {}, json, "1:Kalle,2+:-");
    row(
        "fetchStreamers signed out", nobody, [](ChatService &s) { return await(s.fetchStreamers()); }, "GET",
        "/api/streamers", {}, {}, json, "1:Kalle,2:-");
    row(
        "subscribeStreamer", alice, [](ChatService &s) { return await(s.subscribeStreamer(1)); }, "POST",
        "/api/streamers/1/subscribe", {}, {}, json, "true");
    row(
        "subscribeStreamer signed out", nobody, [](ChatService &s) { return await(s.subscribeStreamer(1)); },
        "POST", "/api/streamers/1/subscribe", {}, {}, json, "false");
    row(
        "unsubscribeStreamer", alice, [](ChatService &s) { return await(s.unsubscribeStreamer(2)); },
        "DELETE", "/api/streamers/2/subscribe", {}, {}, json, "true");
    row(
        "fetchAdminStreamers", admin, [](ChatService &s) { return await(s.fetchAdminStreamers()); }, "GET",
        "/api/admin/streamers", {}, {}, json, "1:Kalle,2:-");
    row(
        "linkStreamerToUser", admin,
        [](ChatService &s) { return await(s.linkStreamerToUser(2, F::aliceId)); }, "POST",
        "/api/admin/streamers/2/link", {}, {"userId"}, json, "true");
    row(
        "unlinkStreamer", admin, [](ChatService &s) { return await(s.unlinkStreamer(1)); }, "DELETE",
        "/api/admin/streamers/1/link", {}, {}, json, "true");
    row(
        "fetchAdminRadioDiscordWebhooks", admin,
        [](ChatService &s) { return await(s.fetchAdminRadioDiscordWebhooks()); }, "GET",
        "/api/admin/radio-discord-webhooks", {}, {}, json,
        "bruchwelle=https://discord.example/api/webhooks/3/bruchwelle;kellerfunk=;"
        "radio-kalvory=https://discord.example/api/webhooks/1/kalvory");
    row(
        "setAdminRadioDiscordWebhook", admin,
        [](ChatService &s) {
            return await(
                s.setAdminRadioDiscordWebhook("kellerfunk", "https://discord.example/api/webhooks/2/k"));
        },
        "PUT", "/api/admin/radio-discord-webhooks/kellerfunk", {}, {"webhookUrl"}, json, "true");
}

void TestChatRestContract::everyCallKeepsItsContract()
{
    QFETCH(QString, user);
    QFETCH(Call, call);
    QFETCH(QString, method);
    QFETCH(QString, path);
    QFETCH(QJsonObject, query);
    QFETCH(QStringList, bodyKeys);
    QFETCH(QString, contentType);
    QFETCH(QString, result);
    QFETCH(bool, refetchesRooms);

    auto service = m_fixture.makeService();
    QString token;
    if (user == QLatin1String("alice"))
        token = ChatRestFixture::aliceToken;
    else if (user == QLatin1String("admin"))
        token = ChatRestFixture::adminToken;
    if (!token.isEmpty()) {
        QVERIFY(m_fixture.signIn(*service, token,
                                 token == ChatRestFixture::aliceToken ? ChatRestFixture::aliceId
                                                                      : ChatRestFixture::kalleId));
    }

    QCOMPARE(QCoro::waitFor(call(*service)), result);

    const QJsonArray requests = m_fixture.apiRequests();
    QVERIFY(!requests.isEmpty());
    const QJsonObject request = requests.first().toObject();
    QCOMPARE(request[u"method"].toString(), method);
    QCOMPARE(request[u"path"].toString(), path);
    QCOMPARE(request[u"query"].toObject(), query);
    QCOMPARE(sortedKeys(request[u"body"]), bodyKeys);
    if (bodyKeys.isEmpty())
        QCOMPARE(request[u"rawBody"].toString(), QString());
    const QJsonObject headers = request[u"headers"].toObject();
    if (token.isEmpty())
        QVERIFY(!headers.contains(u"authorization"));
    else
        QCOMPARE(headers[u"authorization"].toString(), QStringLiteral("Bearer ") + token);
    QVERIFY2(headers[u"content-type"].toString().startsWith(contentType),
             qPrintable(headers[u"content-type"].toString()));

    if (refetchesRooms) {
        QTRY_COMPARE(m_fixture.apiRequests().size(), 2);
        QCOMPARE(m_fixture.apiRequests().at(1)[u"path"].toString(), QStringLiteral("/api/chats"));
    } else {
        QCOMPARE(requests.size(), 1);
    }
    QCOMPARE(m_fixture.server.contractFailures(), QJsonArray());
}

QTEST_GUILESS_MAIN(TestChatRestContract)
#include "tst_chat_rest_contract.moc"
