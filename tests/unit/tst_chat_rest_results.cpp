/*
 * Checks how ChatService turns server answers into results: which statuses count as success, where
 * error texts come from, which malformed bodies make a call fail, and which ids stop a call before
 * any request is sent. Each test resets the fixture, signs in a fresh service with
 * signedInService, queues at most one answer on the test double with answerNext, then runs a
 * single call to completion with QCoro::waitFor. The result is compared as text, through
 * ChatRestText, with a data row. Many tests also check the double's request log and
 * contract-failure list, to prove a request went out with the expected shape or never went out.
 */
#include "chat_rest_fixture.h"
#include "chat_rest_text.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

#include <functional>

namespace {

using Call = std::function<QCoro::Task<QString>(ChatService &)>;
using ChatRestText::await;
using F = ChatRestFixture;

// How the double answers one request.
struct Answer
{
    // Rows that leave the status out describe a plain success.
    int status = 200;
    // Sent as the JSON body only when raw is unset; answerNext never sends both.
    QJsonValue body;
    // A raw answer text instead of JSON; an empty text is an empty answer.
    std::optional<QString> raw;
};

} // namespace

// The declarations let QTest::addColumn and QFETCH carry lambdas and Answer values through the
// data tables.
Q_DECLARE_METATYPE(Call)
Q_DECLARE_METATYPE(Answer)

// What the chat REST calls make of the answers: statuses, error texts and shapes that differ
// from the plain rule, the id checks and the one call that reports its failures.
class TestChatRestResults : public QObject
{
    Q_OBJECT

private slots:
    // The double starts once for the whole run; if it cannot start, its own error text becomes the
    // failure message.
    void initTestCase() { QVERIFY2(m_fixture.start(), qPrintable(m_fixture.server.errorText())); }
    // Clears queued answers, recorded requests and stored preferences, so no test sees another
    // test's traffic.
    void init() { m_fixture.reset(); }

    void deleteMessageOutcome_data();
    void deleteMessageOutcome();
    void leaveGroupOutcome_data();
    void leaveGroupOutcome();
    void answersOfTheWrongShapeFail_data();
    void answersOfTheWrongShapeFail();
    void noChatOrFriendshipWithOneself_data();
    void noChatOrFriendshipWithOneself();
    void unreachableServer_data();
    void unreachableServer();
    void dotSegmentsGoNowhere_data();
    void dotSegmentsGoNowhere();
    void updateDisplayNameReportsRefusals_data();
    void updateDisplayNameReportsRefusals();

private:
    // An empty URL means the service talks to the fixture's double; any other URL builds a service
    // aimed at that address.
    std::unique_ptr<ChatService> signedInService(const QString &serverUrl = {});
    // Queues one answer for the next request whose method and path match.
    void answerNext(const char *method, const QString &path, const Answer &answer);

    // Shared by every test; init resets it rather than building a new one.
    ChatRestFixture m_fixture;
    // The road to another server than the double, for the service that talks to it.
    std::unique_ptr<AppServer> m_elsewhere;
};

// The AppServer for another address is kept in m_elsewhere, so it lives on after this method
// returns, at least until the next call with a URL replaces it. The session comes from the
// fixture's signIn with the fixture's token and user id. If sign-in fails the result is null, and
// every caller QVERIFYs the pointer before use.
std::unique_ptr<ChatService> TestChatRestResults::signedInService(const QString &serverUrl)
{
    // The service holds the session like after a start; the calls below go to `serverUrl`.
    if (!serverUrl.isEmpty())
        m_elsewhere = std::make_unique<AppServer>(m_fixture.network, &m_fixture.preferences, serverUrl);
    auto service =
        serverUrl.isEmpty()
            ? m_fixture.makeService()
            : std::make_unique<ChatService>(
                  &m_fixture.preferences, nullptr, serverUrl, ChatService::Timing{},
                  ChatService::RestServices{.server = *m_elsewhere, .avatars = &m_fixture.avatars});
    // Without a session every call would fail the same way, which would hide the outcome under
    // test.
    if (!m_fixture.signIn(*service, F::aliceToken, F::aliceId))
        return nullptr;
    return service;
}

// Turns the test's Answer into the double's own answer type, keeping exactly one of raw text or
// JSON body.
void TestChatRestResults::answerNext(const char *method, const QString &path, const Answer &answer)
{
    // The method arrives as a C string, so data rows can pass qPrintable of a QString column.
    TestServer::Answer next{.method = QString::fromLatin1(method), .path = path, .status = answer.status};
    // QString() is null, while QStringLiteral("") is empty but not null. Swapping the first for
    // the second gives the double a real empty text, which is what Answer promises for an empty
    // raw value.
    if (answer.raw)
        next.raw = answer.raw->isNull() ? QStringLiteral("") : *answer.raw;
    else
        next.body = answer.body;
    // The answer is used once; requests after it get the double's normal replies.
    m_fixture.server.setNextAnswer(next);
}

// Rows pair a status and body with the expected result text, so deleteMessage's success rule and
// its source for the error text are both pinned.
void TestChatRestResults::deleteMessageOutcome_data()
{
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<QString>("result");

    QTest::newRow("200") << Answer{.body = QJsonObject{{"ok", true}}} << "true 200 none";
    QTest::newRow("403 with an error text")
        << Answer{.status = 403, .body = QJsonObject{{"error", "x"}}} << "false 403 x";
    // A numeric error value still shows up as text, here 7.
    QTest::newRow("409 with an error number")
        << Answer{.status = 409, .body = QJsonObject{{"error", 7}}} << "false 409 7";
    QTest::newRow("500 with an empty body") << Answer{.status = 500, .raw = QString()} << "false 500 none";
    // A body that is not JSON becomes the error text word for word.
    QTest::newRow("404 with plain text")
        << Answer{.status = 404, .raw = QStringLiteral("Nicht da")} << "false 404 Nicht da";
    // When "error" is null, the whole raw body is used as the text instead, hint included.
    QTest::newRow("400 with a null error")
        << Answer{.status = 400, .raw = QStringLiteral(R"({"error":null,"hint":"y"})")}
        << R"(false 400 {"error":null,"hint":"y"})";
    // Exactly 200 is success.
    QTest::newRow("204") << Answer{.status = 204, .raw = QString()} << "false 204 none";
}

// Each row queues one DELETE answer for a fixed message and compares the outcome with the expected
// text.
void TestChatRestResults::deleteMessageOutcome()
{
    QFETCH(Answer, answer);
    QFETCH(QString, result);
    auto service = signedInService();
    QVERIFY(service);
    answerNext("DELETE", QStringLiteral("/api/chats/chat-kalle/messages/m-k2"), answer);
    QCOMPARE(ChatRestText::of(QCoro::waitFor(service->deleteMessage("chat-kalle", "m-k2"))), result);
    // An empty list means the request matched the double's contract for this route.
    QCOMPARE(m_fixture.server.contractFailures(), QJsonArray());
}

// leaveGroupDetailed maps answers to user-facing texts, treats one refusal as success, and reloads
// the room list only on success.
void TestChatRestResults::leaveGroupOutcome_data()
{
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<QString>("result");
    QTest::addColumn<bool>("refetchesRooms");

    // The refetch column says whether the service should ask for the room list afterwards.
    QTest::newRow("200") << Answer{.body = QJsonObject{{"ok", true}}} << "true 200 Gruppe wurde verlassen."
                         << true;
    // The exact text "Not a member" counts as success, because the user is out of the group either
    // way.
    QTest::newRow("400 not a member") << Answer{.status = 400, .body = QJsonObject{{"error", "Not a member"}}}
                                      << "true 400 Du warst bereits nicht mehr in der Gruppe." << true;
    // The same words in lower case do not match: the comparison is case-sensitive, so this one is
    // an ordinary failure.
    QTest::newRow("400 another error")
        << Answer{.status = 400, .body = QJsonObject{{"error", "not a member"}}}
        << "false 400 Verlassen fehlgeschlagen: not a member" << false;
    // The server's text is trimmed before it is shown.
    QTest::newRow("403 with blanks") << Answer{.status = 403,
                                               .body = QJsonObject{{"error", "  Kein Zutritt "}}}
                                     << "false 403 Verlassen fehlgeschlagen: Kein Zutritt" << false;
    // An error that is blank after trimming falls back to a text naming the HTTP status.
    QTest::newRow("403 blank error") << Answer{.status = 403, .body = QJsonObject{{"error", "   "}}}
                                     << "false 403 Verlassen fehlgeschlagen (HTTP 403)." << false;
    QTest::newRow("404 without body") << Answer{.status = 404, .raw = QString()}
                                      << "false 404 Verlassen fehlgeschlagen (HTTP 404)." << false;
    // Unlike deleteMessage, plain text bodies are not shown; only the status appears.
    QTest::newRow("500 plain text") << Answer{.status = 500, .raw = QStringLiteral("kaputt")}
                                    << "false 500 Verlassen fehlgeschlagen (HTTP 500)." << false;
}

// The spy is attached before the call, so a refetch started while the call completes cannot be
// missed.
void TestChatRestResults::leaveGroupOutcome()
{
    QFETCH(Answer, answer);
    QFETCH(QString, result);
    QFETCH(bool, refetchesRooms);
    auto service = signedInService();
    QVERIFY(service);
    QSignalSpy rooms(service.get(), &ChatService::onRooms);
    answerNext("DELETE", QStringLiteral("/api/chats/chat-oi/leave"), answer);
    QCOMPARE(ChatRestText::of(QCoro::waitFor(service->leaveGroupDetailed("chat-oi"))), result);
    // On success the room list is fetched and published, so onRooms fires once.
    if (refetchesRooms) {
        QTRY_COMPARE(rooms.size(), 1);
        // Request 0 is the DELETE itself, so the refetch of /api/chats must be request 1.
        QCOMPARE(m_fixture.apiRequests().at(1)[u"path"].toString(), QStringLiteral("/api/chats"));
    } else {
        // The room list would have been asked for at once.
        QVERIFY(!rooms.wait(300));
        // Only the DELETE reached the double.
        QCOMPARE(m_fixture.apiRequests().size(), 1);
    }
}

// Each row gives a call, the request the call should make, a malformed or unusual answer, and the
// expected text. This covers which calls reject a whole answer, which skip bad entries, and which
// ignore the body.
void TestChatRestResults::answersOfTheWrongShapeFail_data()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<QString>("result");

    // Both helpers parse literal JSON. Text that fails to parse gives an empty object or array, so
    // every literal here is well-formed on purpose.
    const auto object = [](const char *text) { return QJsonDocument::fromJson(text).object(); };
    const auto array = [](const char *text) { return QJsonDocument::fromJson(text).array(); };

    // List calls yield an empty text on failure, while calls with an optional result yield "none".
    QTest::newRow("fetchChats: an object")
        << Call([](ChatService &s) { return await(s.fetchChats()); }) << "GET"
        << "/api/chats" << Answer{.body = object(R"({"rooms":[]})")} << "";
    // One entry with a numeric id rejects the whole list; entries are not skipped here.
    QTest::newRow("fetchChats: an id that is a number")
        << Call([](ChatService &s) { return await(s.fetchChats()); }) << "GET"
        << "/api/chats" << Answer{.body = array(R"([{"id":"c1"},{"id":5}])")} << "";
    QTest::newRow("fetchChats: broken JSON")
        << Call([](ChatService &s) { return await(s.fetchChats()); }) << "GET"
        << "/api/chats" << Answer{.raw = QStringLiteral("[{")} << "";
    QTest::newRow("fetchMessages: a text among the messages")
        << Call([](ChatService &s) { return await(s.fetchMessages("chat-oi")); }) << "GET"
        << "/api/chats/chat-oi/messages" << Answer{.body = array(R"([{"id":"m1"},"m2"])")} << "";
    // A 201 is also rejected, even with a well-formed list.
    QTest::newRow("fetchMessages: 201")
        << Call([](ChatService &s) { return await(s.fetchMessages("chat-oi")); }) << "GET"
        << "/api/chats/chat-oi/messages" << Answer{.status = 201, .body = array(R"([{"id":"m1"}])")} << "";
    QTest::newRow("fetchChatDetail: a list")
        << Call([](ChatService &s) { return await(s.fetchChatDetail("chat-oi")); }) << "GET"
        << "/api/chats/chat-oi" << Answer{.body = array(R"([{"id":"chat-oi"}])")} << "none";
    // Non-object entries are dropped at both levels, among reactions and among a reaction's users,
    // while the valid parts stay.
    QTest::newRow("fetchMessageReactions: entries that are no objects are skipped")
        << Call([](ChatService &s) { return await(s.fetchMessageReactions("chat-oi", "m-o1")); }) << "GET"
        << "/api/chats/chat-oi/messages/m-o1/reactions"
        << Answer{.body = object(R"({"reactions":[1,{"emoji":"👍","users":[{"displayName":"Bernd"},2]}]})")}
        << "👍:Bernd";
    // A body without a reactions list yields the empty result, not an error text.
    QTest::newRow("fetchMessageReactions: no list")
        << Call([](ChatService &s) { return await(s.fetchMessageReactions("chat-oi", "m-o1")); }) << "GET"
        << "/api/chats/chat-oi/messages/m-o1/reactions" << Answer{.body = object(R"({"count":2})")} << "";
    QTest::newRow("openDirectChat: a chat id that is a number")
        << Call([](ChatService &s) { return await(s.openDirectChat(F::berndId)); }) << "POST"
        << "/api/chats/direct" << Answer{.body = object(R"({"chatId":12})")} << "none";
    QTest::newRow("createGroup: no chat id")
        << Call([](ChatService &s) { return await(s.createGroup("x", {})); }) << "POST"
        << "/api/chats/group" << Answer{.body = object(R"({"ok":true})")} << "none";
    // editMessage judges only the status: a 200 with a non-JSON body is still success.
    QTest::newRow("editMessage: a 200 that is not JSON still counts")
        << Call([](ChatService &s) { return await(s.editMessage("chat-oi", "m-o1", "x")); }) << "PATCH"
        << "/api/chats/chat-oi/messages/m-o1" << Answer{.raw = QStringLiteral("OK")} << "true";
    // As with deleteMessage, 204 is not success.
    QTest::newRow("editMessage: 204")
        << Call([](ChatService &s) { return await(s.editMessage("chat-oi", "m-o1", "x")); }) << "PATCH"
        << "/api/chats/chat-oi/messages/m-o1" << Answer{.status = 204, .raw = QString()} << "false";
    QTest::newRow("fetchMe: a list") << Call([](ChatService &s) { return await(s.fetchMe()); }) << "GET"
                                     << "/api/me" << Answer{.body = array("[]")} << "none";
    QTest::newRow("fetchMutual: a group that is a text")
        << Call([](ChatService &s) { return await(s.fetchMutual(F::kalleId)); }) << "GET"
        << "/api/users/" + F::kalleId + "/mutual" << Answer{.body = object(R"({"groups":["chat-oi"]})")}
        << "none";
    // An object instead of a list gives an empty list "[]", not a failure, unlike the rows further
    // down.
    QTest::newRow("fetchRecentDrinkers24hSafe: an object")
        << Call([](ChatService &s) { return await(s.fetchRecentDrinkers24hSafe()); }) << "GET"
        << "/api/drinkers-24h" << Answer{.body = object(R"({"drinkers":[]})")} << "[]";
    // Numbers, texts and nulls among the entries are skipped; only k1 remains.
    QTest::newRow("fetchRecentDrinkers24hSafe: entries that are no objects are skipped")
        << Call([](ChatService &s) { return await(s.fetchRecentDrinkers24hSafe()); }) << "GET"
        << "/api/drinkers-24h" << Answer{.body = array(R"([1,"x",{"key":"k1"},null])")} << "[k1]";
    // By contrast, an object entry whose lastTs cannot be read fails the whole call, and the valid
    // k1 is lost too.
    QTest::newRow("fetchRecentDrinkers24hSafe: an entry that cannot be read")
        << Call([](ChatService &s) { return await(s.fetchRecentDrinkers24hSafe()); }) << "GET"
        << "/api/drinkers-24h" << Answer{.body = array(R"([{"key":"k1"},{"key":"k2","lastTs":"bald"}])")}
        << "none";
    QTest::newRow("fetchRecentDrinkers24hSafe: 401")
        << Call([](ChatService &s) { return await(s.fetchRecentDrinkers24hSafe()); }) << "GET"
        << "/api/drinkers-24h" << Answer{.status = 401, .body = object(R"({"error":"x"})")} << "none";
    // An empty body with status 200 is still a failure.
    QTest::newRow("fetchRecentDrinkers24hSafe: an empty 200")
        << Call([](ChatService &s) { return await(s.fetchRecentDrinkers24hSafe()); }) << "GET"
        << "/api/drinkers-24h" << Answer{.raw = QString()} << "none";
    // A streamer missing its station rejects the whole list.
    QTest::newRow("fetchStreamers: a streamer without station")
        << Call([](ChatService &s) { return await(s.fetchStreamers()); }) << "GET"
        << "/api/streamers" << Answer{.body = array(R"([{"id":1,"name":"DJ"}])")} << "";
    // Every webhook value is turned into text: the number 5 becomes "5" and null becomes empty.
    QTest::newRow("fetchAdminRadioDiscordWebhooks: values as text")
        << Call([](ChatService &s) { return await(s.fetchAdminRadioDiscordWebhooks()); }) << "GET"
        << "/api/admin/radio-discord-webhooks"
        << Answer{.body = object(R"({"webhooks":{"a":5,"b":null,"c":"https://x"}})")} << "a=5;b=;c=https://x";
    // A missing webhooks object gives an empty result rather than a failure.
    QTest::newRow("fetchAdminRadioDiscordWebhooks: no webhooks")
        << Call([](ChatService &s) { return await(s.fetchAdminRadioDiscordWebhooks()); }) << "GET"
        << "/api/admin/radio-discord-webhooks" << Answer{.body = object("{}")} << "";
}

// Runs one row: queues the answer for its method and path, runs the call, and checks that exactly
// one conforming request used it.
void TestChatRestResults::answersOfTheWrongShapeFail()
{
    QFETCH(Call, call);
    QFETCH(QString, method);
    QFETCH(QString, path);
    QFETCH(Answer, answer);
    QFETCH(QString, result);
    auto service = signedInService();
    QVERIFY(service);
    // The temporary from qPrintable lives until the end of the full expression, and answerNext
    // copies it into a QString before then.
    answerNext(qPrintable(method), path, answer);
    QCOMPARE(QCoro::waitFor(call(*service)), result);
    // The queued answer was used, by a request that kept its contract.
    QCOMPARE(m_fixture.apiRequests().size(), 1);
    QCOMPARE(m_fixture.server.contractFailures(), QJsonArray());
}

// Ids that point at the signed-in user after trimming, or that are empty or blank, must be refused
// locally.
void TestChatRestResults::noChatOrFriendshipWithOneself_data()
{
    QTest::addColumn<QString>("target");
    // The user's own id, from the fixture.
    QTest::newRow("own id") << F::aliceId;
    // Surrounding spaces and tabs are trimmed before the comparison, so this still counts as the
    // user's own id.
    QTest::newRow("own id with blanks") << "  " + F::aliceId + "\t";
    QTest::newRow("empty") << QString();
    QTest::newRow("blanks") << QStringLiteral("   ");
}

// Both calls must return false without sending any request, which the empty request log shows.
void TestChatRestResults::noChatOrFriendshipWithOneself()
{
    QFETCH(QString, target);
    auto service = signedInService();
    QVERIFY(service);
    QVERIFY(!QCoro::waitFor(service->openDirectChat(target)));
    QVERIFY(!QCoro::waitFor(service->sendFriendRequest(target)));
    QCOMPARE(m_fixture.apiRequests(), QJsonArray());
}

// Each row names a call and the start of the text it yields when no connection can be made.
void TestChatRestResults::unreachableServer_data()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<QString>("result");

    // The error texts differ per call; updateDisplayName uses its own wording and status word.
    QTest::newRow("deleteMessage") << Call([](ChatService &s) { return await(s.deleteMessage("c", "m")); })
                                   << "false - Netzwerkfehler";
    QTest::newRow("leaveGroupDetailed")
        << Call([](ChatService &s) { return await(s.leaveGroupDetailed("c")); })
        << "false - Netzwerkfehler beim Verlassen der Gruppe.";
    QTest::newRow("updateDisplayName")
        << Call([](ChatService &s) { return await(s.updateDisplayName("Alice")); })
        << "failed Keine Verbindung zum Server";
    // fetchChats gives no error text, only an empty result.
    QTest::newRow("fetchChats") << Call([](ChatService &s) { return await(s.fetchChats()); }) << "";
}

// Nothing listens at the server's address.
void TestChatRestResults::unreachableServer()
{
    QFETCH(Call, call);
    QFETCH(QString, result);
    // The service is built against a loopback address other than the double's, so every call fails
    // to connect.
    auto service = signedInService(QStringLiteral("http://127.0.0.1:9"));
    QVERIFY(service);
    const QString answer = QCoro::waitFor(call(*service));
    // The connection error's own words follow in parentheses.
    QVERIFY2(answer == result || answer.startsWith(result + " ("), qPrintable(answer));
}

// Ids made only of dots must not reach the double, because they would change the path they sit in.
void TestChatRestResults::dotSegmentsGoNowhere_data()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<QString>("result");
    // The path that reached the double, or none.
    QTest::addColumn<QString>("path");

    // A blocked list call yields an empty text, and the path column stays null to mean no request.
    QTest::newRow("fetchMembers of ..")
        << Call([](ChatService &s) { return await(s.fetchMembers("..")); }) << "" << QString();
    // A blocked deleteMessage reports the same text as an unreachable server, yet nothing is sent.
    QTest::newRow("deleteMessage .") << Call([](ChatService &s) {
        return await(s.deleteMessage("chat-oi", "."));
    }) << "false - Netzwerkfehler" << QString();
    QTest::newRow("deleteAccount ..")
        << Call([](ChatService &s) { return await(s.deleteAccount("..")); }) << "false" << QString();
    QTest::newRow("fetchUserProfile ..")
        << Call([](ChatService &s) { return await(s.fetchUserProfile("..")); }) << "none" << QString();
    // Dots inside an id are ordinary.
    QTest::newRow("fetchChatDetail ...")
        << Call([](ChatService &s) { return await(s.fetchChatDetail("...")); }) << "none"
        << QStringLiteral("/api/chats/...");
}

// Servers resolve "." and ".." in a path even when encoded: such an id would aim the user's
// token at another route.
void TestChatRestResults::dotSegmentsGoNowhere()
{
    // Compares the call's result, then the paths of every request the double saw, with the row's
    // single path or with nothing.
    QFETCH(Call, call);
    QFETCH(QString, result);
    QFETCH(QString, path);
    auto service = signedInService();
    QVERIFY(service);
    QCOMPARE(QCoro::waitFor(call(*service)), result);
    // Gathering all paths, not just the first, also catches a blocked call that sends some other
    // request.
    QStringList paths;
    for (const QJsonValue &request : m_fixture.apiRequests())
        paths.append(request[u"path"].toString());
    // A null path in the row means the log must be empty.
    QCOMPARE(paths, path.isEmpty() ? QStringList() : QStringList{path});
}

// updateDisplayName reports an outcome with a status word, and any non-refusal counts as ok.
void TestChatRestResults::updateDisplayNameReportsRefusals_data()
{
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<QString>("result");

    QTest::newRow("200") << Answer{.body = QJsonObject{{"ok", true}}} << "ok 200";
    // Success is not judged by exactly 200 here, only a refusal counts.
    QTest::newRow("204") << Answer{.status = 204, .raw = QString()} << "ok 204";
    // The server's own error text is not passed on; the result names only the status.
    QTest::newRow("400") << Answer{.status = 400, .body = QJsonObject{{"error", "zu kurz"}}}
                         << "failed Serverfehler 400";
    QTest::newRow("500") << Answer{.status = 500, .raw = QString()} << "failed Serverfehler 500";
}

// Besides the outcome, this checks that the request body carries just the new display name.
void TestChatRestResults::updateDisplayNameReportsRefusals()
{
    QFETCH(Answer, answer);
    QFETCH(QString, result);
    auto service = signedInService();
    QVERIFY(service);
    answerNext("PATCH", QStringLiteral("/api/me"), answer);
    QCOMPARE(ChatRestText::of(QCoro::waitFor(service->updateDisplayName(QStringLiteral("Alice B.")))),
             result);
    // The first request is the PATCH, since no other request is made in this test.
    QCOMPARE(m_fixture.apiRequests().first()[u"body"].toObject(),
             (QJsonObject{{QStringLiteral("displayName"), QStringLiteral("Alice B.")}}));
}

// Runs the tests without creating a GUI application object.
QTEST_GUILESS_MAIN(TestChatRestResults)
#include "tst_chat_rest_results.moc"
