/*
 * Checks every chat REST call of ChatService against the recording test double that
 * ChatRestFixture starts. One data table holds a Contract row per call, and three test functions
 * share it by forwarding their _data slots to it, so every row runs in three setups: signed in,
 * session only stored, and signed out. Each run compares the call's result text with the row, the
 * first request the double recorded, and whether a room-list refetch follows. The fixture is reset
 * before each row, and its own list of contract failures must stay empty at the end.
 */
#include "chat_rest_fixture.h"
#include "chat_rest_text.h"

#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {

using Call = std::function<QCoro::Task<QString>(ChatService &)>;
using ChatRestText::await;

// Default contentType of a row; verifyRequest checks it as a prefix, so parameters after the media
// type still match.
const QString json = QStringLiteral("application/json");
const QString multipart = QStringLiteral("multipart/form-data");
// The user column only decides between these two values: tokenOf and userIdOf treat every value
// other than admin as alice.
const QString alice = QStringLiteral("alice");
const QString admin = QStringLiteral("admin");

// One call and what the double must see of it.
struct Contract
{
    // Whose session: "alice" or "admin".
    QString user;
    // Run against the service each test builds; the uploadAvatar row captures this, so it reads
    // m_avatarPath when the call runs.
    Call call;
    QString method;
    // Compared exactly, percent-encoded segments included, so an id must reach the double already
    // encoded as shown.
    QString path;
    // Compared as a JSON object, so the order of parameters does not matter, but a missing or
    // extra parameter fails.
    QJsonObject query;
    // Must be listed in sorted order because it is compared with sortedKeys; empty also demands an
    // empty raw body.
    QStringList bodyKeys;
    QString contentType = json;
    // Expected with a held session, and with a loaded one for rows whose guard is "load".
    QString result;
    // "held": only the held token; "load": the stored session when none is held; "none".
    QString guard;
    // What the call returns without a session: its failure result, or for an unguarded call
    // what it makes of the server's answer to a request without a token.
    QString failure;
    // The call fetches the room list after its answer.
    bool refetchesRooms = false;
};

// A body that is absent or not an object gives an empty list through toObject, which matches a row
// without bodyKeys; sorting removes any dependence on key order.
QStringList sortedKeys(const QJsonValue &body)
{
    QStringList keys = body.toObject().keys();
    keys.sort();
    return keys;
}

} // namespace

// Lets Contract be a QTest column through addColumn<Contract> and QFETCH.
Q_DECLARE_METATYPE(Contract)

// Every chat REST call once against the test double: what went out (method, path with its
// encoded segments, query, body keys, headers) and what the call made of the answer.
class TestChatRestContract : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before all rows: starts the double and writes the avatar file.
    void initTestCase();
    // Runs before every row of every test function, so the recorded requests each check reads
    // belong to that row alone.
    void init() { m_fixture.reset(); }

    void everyCallKeepsItsContract_data();
    void everyCallKeepsItsContract();
    // Reuses the same rows, so each call is also tried with a session that is only stored.
    void storedSessionMeetsTheGuards_data() { everyCallKeepsItsContract_data(); }
    void storedSessionMeetsTheGuards();
    void withoutSessionOnlyUnguardedCallsGoOut_data() { everyCallKeepsItsContract_data(); }
    void withoutSessionOnlyUnguardedCallsGoOut();

private:
    // The token the row's session carries, chosen by its user column.
    static QString tokenOf(const Contract &contract);
    static QString userIdOf(const Contract &contract);
    // Checks one recorded request; an empty token demands that no authorization header is sent at
    // all.
    void verifyRequest(const QJsonObject &request, const Contract &contract, const QString &token);

    // Shared by all rows; reset by init and started in initTestCase.
    ChatRestFixture m_fixture;
    // Lives as long as the test object, so the avatar file stays on disk for every row that
    // uploads it.
    QTemporaryDir m_files;
    // Filled in initTestCase, before any row runs.
    QString m_avatarPath;
};

void TestChatRestContract::initTestCase()
{
    // If the double cannot start, the whole test stops here and prints the server's error text.
    QVERIFY2(m_fixture.start(), qPrintable(m_fixture.server.errorText()));
    // The file name contains a blank, so the upload sends a path with a space in it.
    m_avatarPath = m_files.filePath(QStringLiteral("neues bild.jpg"));
    QFile file(m_avatarPath);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Writes a small file with fixed bytes for uploadAvatar; the expected result names a .jpg
    // path.
    file.write(QByteArray("\xFF\xD8\xFF\xE0 not much of a picture \xFF\xD9", 28));
}

void TestChatRestContract::everyCallKeepsItsContract_data()
{
    // A single column: each row packs its whole expectation into one Contract.
    QTest::addColumn<Contract>("contract");

    using F = ChatRestFixture;
    // Chats and messages.
    QTest::newRow("fetchChats") << Contract{.user = alice,
                                            .call = [](ChatService &s) { return await(s.fetchChats()); },
                                            .method = "GET",
                                            .path = "/api/chats",
                                            .result = "chat-global,chat-kalle,chat-oi,chat-event-101",
                                            .guard = "held",
                                            .failure = ""};
    // "none" is the result text when the call yields nothing; with a held session the double
    // returns the chat.
    QTest::newRow("fetchChatDetail") << Contract{
        .user = alice,
        .call = [](ChatService &s) { return await(s.fetchChatDetail("chat-oi")); },
        .method = "GET",
        .path = "/api/chats/chat-oi",
        .result = "chat-oi group Oi! Ruhrpott owner",
        .guard = "held",
        .failure = "none"};
    // A slash in an id must be percent-encoded so it stays one path segment: "a/../x" goes out as
    // "a%2F..%2Fx" and cannot reach another path; the double has no such chat, so the result is
    // "none".
    QTest::newRow("fetchChatDetail, an id that stays one segment")
        << Contract{.user = alice,
                    .call = [](ChatService &s) { return await(s.fetchChatDetail("a/../x")); },
                    .method = "GET",
                    .path = "/api/chats/a%2F..%2Fx",
                    .result = "none",
                    .guard = "held",
                    .failure = "none"};
    // Without further arguments the call sends limit 50 and no cursor.
    QTest::newRow("fetchMessages") << Contract{
        .user = alice,
        .call = [](ChatService &s) { return await(s.fetchMessages("chat-global")); },
        .method = "GET",
        .path = "/api/chats/chat-global/messages",
        .query = {{"limit", "50"}},
        .result = "m-g4,m-g3,m-g2,m-g1",
        .guard = "held",
        .failure = ""};
    // The before cursor and the explicit limit of 100 both land in the query, and only the two
    // older messages come back.
    QTest::newRow("fetchMessages before")
        << Contract{.user = alice,
                    .call =
                        [](ChatService &s) {
                            return await(s.fetchMessages("chat-global", "2030-06-10T16:30:00.000Z", 100));
                        },
                    .method = "GET",
                    .path = "/api/chats/chat-global/messages",
                    .query = {{"before", "2030-06-10T16:30:00.000Z"}, {"limit", "100"}},
                    .result = "m-g2,m-g1",
                    .guard = "held",
                    .failure = ""};
    // Without a limit argument this call sends limit 500; the "+02:00" offset must reach the query
    // unchanged, so the plus sign has to be encoded and not read as a blank.
    QTest::newRow("fetchMessagesSince")
        << Contract{.user = alice,
                    .call =
                        [](ChatService &s) {
                            return await(s.fetchMessagesSince("chat-global", "2030-06-10T18:30:00+02:00"));
                        },
                    .method = "GET",
                    .path = "/api/chats/chat-global/messages",
                    .query = {{"since", "2030-06-10T18:30:00+02:00"}, {"limit", "500"}},
                    .result = "m-g3,m-g4",
                    .guard = "held",
                    .failure = ""};
    QTest::newRow("fetchMembers") << Contract{
        .user = alice,
        .call = [](ChatService &s) { return await(s.fetchMembers("chat-oi")); },
        .method = "GET",
        .path = "/api/chats/chat-oi/members",
        .result = "Alice:owner,Bernd:moderator,Kalle:member",
        .guard = "held",
        .failure = ""};
    // Unlike the other message reads this row is guarded by "load", so a stored session is enough
    // for it.
    QTest::newRow("fetchMessageReactions") << Contract{
        .user = alice,
        .call = [](ChatService &s) { return await(s.fetchMessageReactions("chat-global", "m-g2")); },
        .method = "GET",
        .path = "/api/chats/chat-global/messages/m-g2/reactions",
        .result = "🍺:Alice+Kalle,🤘:Jule",
        .guard = "load",
        .failure = ""};
    QTest::newRow("editMessage") << Contract{
        .user = alice,
        .call = [](ChatService &s) { return await(s.editMessage("chat-global", "m-g3", "Ich auch!")); },
        .method = "PATCH",
        .path = "/api/chats/chat-global/messages/m-g3",
        .bodyKeys = {"body"},
        .result = "true",
        .guard = "held",
        .failure = "false"};
    // Both texts carry a status and a message; signed out, the failure "false 401 Nicht
    // eingeloggt" comes back without a request being made.
    QTest::newRow("deleteMessage") << Contract{
        .user = alice,
        .call = [](ChatService &s) { return await(s.deleteMessage("chat-kalle", "m-k2")); },
        .method = "DELETE",
        .path = "/api/chats/chat-kalle/messages/m-k2",
        .result = "true 200 none",
        .guard = "load",
        .failure = "false 401 Nicht eingeloggt"};
    // The id is padded with blanks, yet the call must still succeed and send only targetUserId,
    // and the double must report no contract failure.
    QTest::newRow("openDirectChat") << Contract{
        .user = alice,
        .call = [](ChatService &s) { return await(s.openDirectChat(" " + F::berndId + " ")); },
        .method = "POST",
        .path = "/api/chats/direct",
        .bodyKeys = {"targetUserId"},
        .result = "chat-direct-7",
        .guard = "held",
        .failure = "none"};
    // Sorted, memberIds comes before name, matching the key order that sortedKeys produces.
    QTest::newRow("createGroup") << Contract{
        .user = alice,
        .call =
            [](ChatService &s) {
                return await(s.createGroup("Tresen", {F::berndId, F::juleId}));
            },
        .method = "POST",
        .path = "/api/chats/group",
        .bodyKeys = {"memberIds", "name"},
        .result = "chat-group-7",
        .guard = "held",
        .failure = "none"};
    // The refetch adds a second request, to /api/chats, after the answer.
    QTest::newRow("leaveGroupDetailed")
        << Contract{.user = alice,
                    .call = [](ChatService &s) { return await(s.leaveGroupDetailed("chat-event-101")); },
                    .method = "DELETE",
                    .path = "/api/chats/chat-event-101/leave",
                    .result = "true 200 Gruppe wurde verlassen.",
                    .guard = "load",
                    .failure = "false - Nicht angemeldet. Bitte erneut einloggen.",
                    .refetchesRooms = true};
    // The member id goes into the path as its own segment.
    QTest::newRow("setMemberRole") << Contract{
        .user = alice,
        .call = [](ChatService &s) { return await(s.setMemberRole("chat-oi", F::kalleId, "moderator")); },
        .method = "PUT",
        .path = "/api/chats/chat-oi/members/" + F::kalleId + "/role",
        .bodyKeys = {"role"},
        .result = "true",
        .guard = "held",
        .failure = "false"};
    QTest::newRow("fetchPublicChannels")
        << Contract{.user = alice,
                    .call = [](ChatService &s) { return await(s.fetchPublicChannels()); },
                    .method = "GET",
                    .path = "/api/public-channels",
                    .result = "chat-global:0+,chat-oi:1+",
                    .guard = "load",
                    .failure = ""};
    // The padded parent " chat-oi " is sent trimmed as parentId=chat-oi, and only the child
    // channel comes back.
    QTest::newRow("fetchPublicChannels below a parent")
        << Contract{.user = alice,
                    .call = [](ChatService &s) { return await(s.fetchPublicChannels(" chat-oi ")); },
                    .method = "GET",
                    .path = "/api/public-channels",
                    .query = {{"parentId", "chat-oi"}},
                    .result = "chat-oi-dortmund:0",
                    .guard = "load",
                    .failure = ""};
    // A parent made only of blanks sends no parentId at all, so the query and result match the row
    // without a parent.
    QTest::newRow("fetchPublicChannels, a blank parent")
        << Contract{.user = alice,
                    .call = [](ChatService &s) { return await(s.fetchPublicChannels("   ")); },
                    .method = "GET",
                    .path = "/api/public-channels",
                    .result = "chat-global:0+,chat-oi:1+",
                    .guard = "load",
                    .failure = ""};
    // Joining triggers the room-list refetch, like leaving a group does.
    QTest::newRow("joinPublicChannel")
        << Contract{.user = alice,
                    .call = [](ChatService &s) { return await(s.joinPublicChannel("chat-oi-dortmund")); },
                    .method = "POST",
                    .path = "/api/chats/chat-oi-dortmund/join",
                    .result = "true",
                    .guard = "load",
                    .failure = "false",
                    .refetchesRooms = true};

    // Users, friends, drinkers and gatherings.
    QTest::newRow("searchUsers") << Contract{
        .user = alice,
        .call = [](ChatService &s) { return await(s.searchUsers("ber")); },
        .method = "GET",
        .path = "/api/users/search",
        .query = {{"q", "ber"}},
        .result = "Bernd",
        .guard = "held",
        .failure = ""};
    // The double must record the query value as "a+b & c": the plus must not turn into a blank and
    // the ampersand must not split the parameter.
    QTest::newRow("searchUsers, a query with + & and blanks")
        << Contract{.user = alice,
                    .call = [](ChatService &s) { return await(s.searchUsers("a+b & c")); },
                    .method = "GET",
                    .path = "/api/users/search",
                    .query = {{"q", "a+b & c"}},
                    .result = "",
                    .guard = "held",
                    .failure = ""};
    // The result text is the id of the signed-in user, here alice's.
    QTest::newRow("fetchMe") << Contract{.user = alice,
                                         .call = [](ChatService &s) { return await(s.fetchMe()); },
                                         .method = "GET",
                                         .path = "/api/me",
                                         .result = F::aliceId,
                                         .guard = "load",
                                         .failure = "none"};
    // The failure text is built by the call itself, since signed out no request goes out.
    QTest::newRow("updateDisplayName")
        << Contract{.user = alice,
                    .call = [](ChatService &s) { return await(s.updateDisplayName("Alice B.")); },
                    .method = "PATCH",
                    .path = "/api/me",
                    .bodyKeys = {"displayName"},
                    .result = "ok 200",
                    .guard = "load",
                    .failure = "failed Nicht angemeldet"};
    // Multipart bodies carry a boundary after the media type, so only the prefix
    // multipart/form-data is checked; the body must hold exactly the avatar part.
    QTest::newRow("uploadAvatar") << Contract{
        .user = alice,
        .call = [this](ChatService &s) { return await(s.uploadAvatar(m_avatarPath)); },
        .method = "POST",
        .path = "/api/users/avatar",
        .bodyKeys = {"avatar"},
        .contentType = multipart,
        .result = "/uploads/avatars/" + F::aliceId + "-1.jpg",
        .guard = "load",
        .failure = "none"};
    // The user id goes into the path of the DELETE request.
    QTest::newRow("deleteAccount") << Contract{
        .user = alice,
        .call = [](ChatService &s) { return await(s.deleteAccount(F::aliceId)); },
        .method = "DELETE",
        .path = "/api/users/" + F::aliceId,
        .result = "true",
        .guard = "load",
        .failure = "false"};
    // Empty lists still appear as "events=" and "friends=".
    QTest::newRow("fetchMutual") << Contract{
        .user = alice,
        .call = [](ChatService &s) { return await(s.fetchMutual(F::kalleId)); },
        .method = "GET",
        .path = "/api/users/" + F::kalleId + "/mutual",
        .result = "groups=chat-global,chat-oi events= friends=",
        .guard = "load",
        .failure = "none"};
    QTest::newRow("fetchUserProfile")
        << Contract{.user = alice,
                    .call = [](ChatService &s) { return await(s.fetchUserProfile(F::berndId)); },
                    .method = "GET",
                    .path = "/api/users/" + F::berndId + "/profile",
                    .result = "Bernd friend=false seller=4/1 buyer=2/0",
                    .guard = "load",
                    .failure = "none"};
    QTest::newRow("sendFriendRequest")
        << Contract{.user = alice,
                    .call = [](ChatService &s) { return await(s.sendFriendRequest(F::berndId)); },
                    .method = "POST",
                    .path = "/api/friends/request",
                    .bodyKeys = {"targetUserId"},
                    .result = "true",
                    .guard = "load",
                    .failure = "false"};
    QTest::newRow("fetchFriendsOverview")
        << Contract{.user = alice,
                    .call = [](ChatService &s) { return await(s.fetchFriendsOverview()); },
                    .method = "GET",
                    .path = "/api/friends/overview",
                    .result = "accepted=Kalle in=Jule out=",
                    .guard = "load",
                    .failure = "none"};
    QTest::newRow("openGatheringChat")
        << Contract{.user = alice,
                    .call = [](ChatService &s) { return await(s.openGatheringChat("g-77")); },
                    .method = "POST",
                    .path = "/api/gatherings/g-77/chat",
                    .result = "chat-gathering-77 group Tresen-Session",
                    .guard = "load",
                    .failure = "none"};
    QTest::newRow("fetchRecentDrinkers24hSafe")
        << Contract{.user = alice,
                    .call = [](ChatService &s) { return await(s.fetchRecentDrinkers24hSafe()); },
                    .method = "GET",
                    .path = "/api/drinkers-24h",
                    .result = "[drinker-kalle,drinker-guest]",
                    .guard = "load",
                    .failure = "none"};

    // Streamers and administration.
    QTest::newRow("fetchStreamers") << Contract{
        .user = alice,
        .call = [](ChatService &s) { return await(s.fetchStreamers()); },
        .method = "GET",
        .path = "/api/streamers",
        .result = "1:Kalle,2+:-",
        .guard = "none",
        .failure = "1:Kalle,2:-"};
    // Streamer rows have guard "none": signed out they still send a request, without a token, and
    // their failure is what the call makes of the double's answer to that request.
    QTest::newRow("subscribeStreamer")
        << Contract{.user = alice,
                    .call = [](ChatService &s) { return await(s.subscribeStreamer(1)); },
                    .method = "POST",
                    .path = "/api/streamers/1/subscribe",
                    .result = "true",
                    .guard = "none",
                    .failure = "false"};
    QTest::newRow("unsubscribeStreamer")
        << Contract{.user = alice,
                    .call = [](ChatService &s) { return await(s.unsubscribeStreamer(2)); },
                    .method = "DELETE",
                    .path = "/api/streamers/2/subscribe",
                    .result = "true",
                    .guard = "none",
                    .failure = "false"};
    // Admin rows sign in with the admin token; userIdOf pairs it with kalleId.
    QTest::newRow("fetchAdminStreamers")
        << Contract{.user = admin,
                    .call = [](ChatService &s) { return await(s.fetchAdminStreamers()); },
                    .method = "GET",
                    .path = "/api/admin/streamers",
                    .result = "1:Kalle,2:-",
                    .guard = "load",
                    .failure = ""};
    QTest::newRow("linkStreamerToUser")
        << Contract{.user = admin,
                    .call = [](ChatService &s) { return await(s.linkStreamerToUser(2, F::aliceId)); },
                    .method = "POST",
                    .path = "/api/admin/streamers/2/link",
                    .bodyKeys = {"userId"},
                    .result = "true",
                    .guard = "load",
                    .failure = "false"};
    QTest::newRow("unlinkStreamer") << Contract{
        .user = admin,
        .call = [](ChatService &s) { return await(s.unlinkStreamer(1)); },
        .method = "DELETE",
        .path = "/api/admin/streamers/1/link",
        .result = "true",
        .guard = "load",
        .failure = "false"};
    // The result joins entries with semicolons, and an entry without a webhook keeps its empty
    // value, as in "kellerfunk=".
    QTest::newRow("fetchAdminRadioDiscordWebhooks")
        << Contract{.user = admin,
                    .call = [](ChatService &s) { return await(s.fetchAdminRadioDiscordWebhooks()); },
                    .method = "GET",
                    .path = "/api/admin/radio-discord-webhooks",
                    .result = "bruchwelle=https://discord.example/api/webhooks/3/bruchwelle;kellerfunk=;"
                              "radio-kalvory=https://discord.example/api/webhooks/1/kalvory",
                    .guard = "load",
                    .failure = ""};
    // The channel key goes into the path and the URL into the body as webhookUrl.
    QTest::newRow("setAdminRadioDiscordWebhook")
        << Contract{.user = admin,
                    .call =
                        [](ChatService &s) {
                            return await(s.setAdminRadioDiscordWebhook(
                                "kellerfunk", "https://discord.example/api/webhooks/2/k"));
                        },
                    .method = "PUT",
                    .path = "/api/admin/radio-discord-webhooks/kellerfunk",
                    .bodyKeys = {"webhookUrl"},
                    .result = "true",
                    .guard = "load",
                    .failure = "false"};
}

// Every user value other than admin gets alice's token.
QString TestChatRestContract::tokenOf(const Contract &contract)
{
    return contract.user == admin ? ChatRestFixture::adminToken : ChatRestFixture::aliceToken;
}

// The admin session belongs to the user kalleId, so the admin rows run as Kalle with the admin
// token.
QString TestChatRestContract::userIdOf(const Contract &contract)
{
    return contract.user == admin ? ChatRestFixture::kalleId : ChatRestFixture::aliceId;
}

void TestChatRestContract::verifyRequest(const QJsonObject &request, const Contract &contract,
                                         const QString &token)
{
    // The request object is the double's recording of what came in: method, path, query, body, raw
    // body and headers.
    QCOMPARE(request[u"method"].toString(), contract.method);
    QCOMPARE(request[u"path"].toString(), contract.path);
    QCOMPARE(request[u"query"].toObject(), contract.query);
    QCOMPARE(sortedKeys(request[u"body"]), contract.bodyKeys);
    // A call without body keys must send an empty raw body; "{}" would give no keys but would
    // still fail here.
    if (contract.bodyKeys.isEmpty())
        QCOMPARE(request[u"rawBody"].toString(), QString());
    const QJsonObject headers = request[u"headers"].toObject();
    // An empty token is what the tests pass for tokenless requests; then the header must be
    // missing, not just empty.
    if (token.isEmpty())
        QVERIFY(!headers.contains(u"authorization"));
    else
        QCOMPARE(headers[u"authorization"].toString(), QStringLiteral("Bearer ") + token);
    // Every request, GET and DELETE included, must carry a content type beginning with the row's;
    // on failure the header actually sent is printed.
    QVERIFY2(headers[u"content-type"].toString().startsWith(contract.contentType),
             qPrintable(headers[u"content-type"].toString()));
}

// Signed in with the row's token and user, the call must return the row's result, send its one
// request as the contract says, and trigger a refetch only where the row asks for it.
void TestChatRestContract::everyCallKeepsItsContract()
{
    QFETCH(Contract, contract);
    // A fresh service per row, so no session or state carries over from an earlier row.
    auto service = m_fixture.makeService();
    QVERIFY(m_fixture.signIn(*service, tokenOf(contract), userIdOf(contract)));

    // waitFor runs an event loop until the call's task finishes.
    QCOMPARE(QCoro::waitFor(contract.call(*service)), contract.result);

    const QJsonArray requests = m_fixture.apiRequests();
    // The first recorded request is the call's own; any refetch comes after it.
    QVERIFY(!requests.isEmpty());
    verifyRequest(requests.first().toObject(), contract, tokenOf(contract));
    if (contract.refetchesRooms) {
        // The refetch may arrive only after the result, so QTRY_COMPARE keeps polling the live
        // recording until it holds two requests.
        QTRY_COMPARE(m_fixture.apiRequests().size(), 2);
        QCOMPARE(m_fixture.apiRequests().at(1)[u"path"].toString(), QStringLiteral("/api/chats"));
    } else {
        // Without a refetch the call must make exactly one request.
        QCOMPARE(requests.size(), 1);
    }
    // The double keeps its own list of requests that broke its rules; every row must leave it
    // empty.
    QCOMPARE(m_fixture.server.contractFailures(), QJsonArray());
}

// A session that is stored but not yet taken up by `init`: calls that need the held token fail
// at once and read nothing; the others load the stored session and go out with it.
void TestChatRestContract::storedSessionMeetsTheGuards()
{
    // Guard "held" expects the failure without any request, "load" the normal result with the
    // stored session taken up, and "none" a tokenless request.
    QFETCH(Contract, contract);
    auto service = m_fixture.makeService();
    // Only stores the session, without signing the service in, so the service holds no token yet.
    m_fixture.storeSession(tokenOf(contract), userIdOf(contract));

    const QString result = QCoro::waitFor(contract.call(*service));
    const QJsonArray requests = m_fixture.apiRequests();
    if (contract.guard == QLatin1StringView("held")) {
        QCOMPARE(result, contract.failure);
        QCOMPARE(requests, QJsonArray());
        // A refused call must not take up the stored session either.
        QVERIFY(!service->token());
        return;
    }
    // Both "load" and "none" rows must send a request.
    QVERIFY(!requests.isEmpty());
    if (contract.guard == QLatin1StringView("load")) {
        QCOMPARE(result, contract.result);
        verifyRequest(requests.first().toObject(), contract, tokenOf(contract));
        // After the call the service holds the loaded token and the user id that went with it.
        QCOMPARE(service->token(), tokenOf(contract));
        QCOMPARE(service->currentUserId(), userIdOf(contract));
        // Let the room-list refetch arrive here, not in the next row's recording.
        if (contract.refetchesRooms)
            QTRY_COMPARE(m_fixture.apiRequests().size(), 2);
    } else {
        // Nothing loads the session: the call goes out without a token.
        verifyRequest(requests.first().toObject(), contract, QString());
        // An unguarded call leaves the stored session where it is.
        QVERIFY(!service->token());
    }
}

// Signed out: every guarded call returns its failure result without a request.
void TestChatRestContract::withoutSessionOnlyUnguardedCallsGoOut()
{
    // No session at all: a guarded call must return its failure without a request, and an
    // unguarded call sends one tokenless request.
    QFETCH(Contract, contract);
    // A fresh service, with nothing signed in and nothing stored.
    auto service = m_fixture.makeService();

    const QString result = QCoro::waitFor(contract.call(*service));
    const QJsonArray requests = m_fixture.apiRequests();
    // Only rows with guard "none" may reach the double.
    if (contract.guard == QLatin1StringView("none")) {
        QCOMPARE(requests.size(), 1);
        verifyRequest(requests.first().toObject(), contract, QString());
        // For these rows the failure column holds what the call makes of the answer to a request
        // without a token.
        QCOMPARE(result, contract.failure);
    } else {
        QCOMPARE(result, contract.failure);
        // A guarded call must not send anything.
        QCOMPARE(requests, QJsonArray());
    }
    // Checked in both branches, so even tokenless requests must follow the double's rules.
    QCOMPARE(m_fixture.server.contractFailures(), QJsonArray());
}

// Builds a main function with a non-GUI application object, which is enough for the network calls
// and the event loop that waitFor runs.
QTEST_GUILESS_MAIN(TestChatRestContract)
#include "tst_chat_rest_contract.moc"
