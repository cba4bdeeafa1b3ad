/*
 * Tests ChatService's REST calls as part of a session: publishing the room list and keeping it
 * when a fetch fails, the order of overlapping answers, refetches after socket events, and a
 * separate timeout for each kind of call. It also covers the app-version report sent once per
 * session when a device id is stored, answers that arrive after a sign-out or after the service is
 * gone, and the log lines of an avatar upload. Most tests sign in through the fixture and then
 * drive the test double with held, delayed or failing answers. Because signals and follow-up
 * requests may come after a call's task ends, the tests wait with QTRY and bounded waits.
 */
#include "chat_rest_fixture.h"
#include "chat_rest_text.h"
#include "log_capture.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace std::chrono_literals;

namespace {

using Call = std::function<QCoro::Task<QString>(ChatService &)>;
using ChatRestText::await;
using F = ChatRestFixture;
// One of the call limits of the service's timing.
using Limit = std::chrono::milliseconds ChatService::Timing::*;

// The preference key the version report reads its device id from; a blank value keeps the report
// from going out.
const QString deviceKey = QStringLiteral("device_id");

// Renders rooms through ChatRestText so that comparisons read as text.
QString roomIds(const QList<ChatRoom> &rooms)
{
    return ChatRestText::of(rooms);
}

} // namespace

// Limit is a pointer to a member of ChatService::Timing, so one data column can choose which
// timeout a row stretches.
Q_DECLARE_METATYPE(Call)
Q_DECLARE_METATYPE(Limit)

// The chat REST calls as part of the session: the room list they publish, the limits of each
// call, the version report once per session, and answers that arrive after a sign-out.
class TestChatRestSession : public QObject
{
    Q_OBJECT

private slots:
    // Starts the double and writes the avatar file that the upload tests send.
    void initTestCase();
    void init() { m_fixture.reset(); }

    void fetchChatsPublishesTheRoomList();
    void failedFetchKeepsTheRoomList_data();
    void failedFetchKeepsTheRoomList();
    void laterAnswerOfOverlappingFetchesWins();
    void roomEventsFetchTheRoomList_data();
    void roomEventsFetchTheRoomList();
    void fetchMembersNotesAvatars();
    void answersAfterSignOutChangeNothing_data();
    void answersAfterSignOutChangeNothing();
    void serviceGoneWhileWaiting();
    void eachCallHasItsLimit_data();
    void eachCallHasItsLimit();
    void versionIsReportedOncePerSession();
    void versionReportWaitsForADeviceId();
    void versionReportBody_data();
    void versionReportBody();
    void failedVersionReportIsRetried();
    void versionReportOfAnEndedSessionCountsForNothing();
    void uploadAvatarLogsItsAnswer();
    void uploadAvatarLogsItsFailure();

private:
    // The timing goes to makeService, so a test can shorten timeouts before the service exists.
    std::unique_ptr<ChatService> signedInService(ChatService::Timing timing = {});
    // Every request the double recorded for the version-report route, in arrival order.
    QJsonArray versionReports()
    {
        return m_fixture.server.requests(QStringLiteral("/api/users/report-version"));
    }

    ChatRestFixture m_fixture;
    // The temporary directory lasts for the whole run, so the avatar file stays on disk between
    // tests.
    QTemporaryDir m_files;
    QString m_avatarPath;
};

// A failed start reports the double's error text. The file's size on disk is later compared with
// the size of the uploaded part.
void TestChatRestSession::initTestCase()
{
    QVERIFY2(m_fixture.start(), qPrintable(m_fixture.server.errorText()));
    m_avatarPath = m_files.filePath(QStringLiteral("ich.jpg"));
    QFile file(m_avatarPath);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("\xFF\xD8\xFF\xE0 jpeg \xFF\xD9");
}

std::unique_ptr<ChatService> TestChatRestSession::signedInService(ChatService::Timing timing)
{
    auto service = m_fixture.makeService(std::move(timing));
    if (!m_fixture.signIn(*service, F::aliceToken, F::aliceId))
        return nullptr;
    return service;
}

// A successful fetch returns the rooms, stores them on the service and publishes them once through
// onRooms.
void TestChatRestSession::fetchChatsPublishesTheRoomList()
{
    auto service = signedInService();
    QVERIFY(service);
    QSignalSpy published(service.get(), &ChatService::onRooms);

    const QList<ChatRoom> rooms = QCoro::waitFor(service->fetchChats());
    // The ids come in the order of the fixture's room list.
    QCOMPARE(roomIds(rooms), QStringLiteral("chat-global,chat-kalle,chat-oi,chat-event-101"));
    QCOMPARE(service->rooms(), rooms);
    // QTRY is needed because the signal may be delivered after the awaited task has already
    // finished.
    QTRY_COMPARE(published.size(), 1);
    QCOMPARE(published.first().first().value<QList<ChatRoom>>(), rooms);

    // Each chat's flags are there to resolve its notification level from its id alone.
    const auto flag = [this](const char *kind, const char *chatId) {
        return m_fixture.preferences.getBool(QStringLiteral("notif_chat_meta_%1_%2").arg(kind, chatId));
    };
    QCOMPARE(flag("global", "chat-global"), true);
    QCOMPARE(flag("public", "chat-global"), true);
    QCOMPARE(flag("global", "chat-oi"), false);
    QCOMPARE(flag("public", "chat-oi"), true);
    QCOMPARE(flag("public", "chat-kalle"), false);
    QCOMPARE(flag("global", "chat-event-101"), false);
}

// Both rows are failures: an error status, and a 200 whose body is an object instead of a list.
void TestChatRestSession::failedFetchKeepsTheRoomList_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("raw");
    QTest::newRow("500") << 500 << QStringLiteral("{\"error\":\"kaputt\"}");
    QTest::newRow("200 that is no list") << 200 << QStringLiteral("{\"rooms\":[]}");
}

// The first fetch fills the room list. The flag preferences are then removed, so any flag written
// by the failed fetch would show up.
void TestChatRestSession::failedFetchKeepsTheRoomList()
{
    QFETCH(int, status);
    QFETCH(QString, raw);
    auto service = signedInService();
    QVERIFY(service);
    QVERIFY(!QCoro::waitFor(service->fetchChats()).isEmpty());
    const QList<ChatRoom> before = service->rooms();
    QSignalSpy published(service.get(), &ChatService::onRooms);
    m_fixture.preferences.removeWithPrefix(QStringLiteral("notif_chat_meta_"));

    // Only this one answer is replaced; the next request to /api/chats would get the double's
    // normal list again.
    m_fixture.server.setNextAnswer({.path = QStringLiteral("/api/chats"), .status = status, .raw = raw});
    // The failed fetch returns nothing, while the stored rooms, the signal and the flags all stay
    // untouched.
    QVERIFY(QCoro::waitFor(service->fetchChats()).isEmpty());
    QCOMPARE(service->rooms(), before);
    QVERIFY(!published.wait(300));
    QCOMPARE(m_fixture.preferences.keysWithPrefix(QStringLiteral("notif_chat_meta_")), QStringList());
}

// Two fetches overlap. The first answer is held until the second has finished, so the answer that
// arrives last decides the room list, not the request that was sent last.
void TestChatRestSession::laterAnswerOfOverlappingFetchesWins()
{
    auto service = signedInService();
    QVERIFY(service);
    QSignalSpy published(service.get(), &ChatService::onRooms);
    m_fixture.server.setNextAnswer({.path = QStringLiteral("/api/chats"),
                                    .body = QJsonArray{QJsonObject{{"id", "slow"}}},
                                    .held = true});
    QCoro::Task<QList<ChatRoom>> slow = service->fetchChats();
    // Waiting until the first request is logged makes sure it took the held answer before the
    // second answer is queued.
    QTRY_COMPARE(m_fixture.apiRequests().size(), 1);
    m_fixture.server.setNextAnswer(
        {.path = QStringLiteral("/api/chats"), .body = QJsonArray{QJsonObject{{"id", "fast"}}}});
    QCOMPARE(roomIds(QCoro::waitFor(service->fetchChats())), QStringLiteral("fast"));
    // releaseHeld returns the number of answers it let go, here just the held "slow" one.
    QCOMPARE(m_fixture.server.releaseHeld(), 1);
    QCOMPARE(roomIds(QCoro::waitFor(slow)), QStringLiteral("slow"));
    // The late "slow" answer overwrites the "fast" list, and a second publication carries it.
    QCOMPARE(roomIds(service->rooms()), QStringLiteral("slow"));
    QTRY_COMPARE(published.size(), 2);
    QCOMPARE(roomIds(published.at(1).first().value<QList<ChatRoom>>()), QStringLiteral("slow"));
}

// Both socket events about membership must lead to a fresh room list.
void TestChatRestSession::roomEventsFetchTheRoomList_data()
{
    QTest::addColumn<QString>("event");
    QTest::newRow("chat:added") << QStringLiteral("chat:added");
    QTest::newRow("chat:removed") << QStringLiteral("chat:removed");
}

// The event reaches the service over its socket, so the test waits for the connection first.
void TestChatRestSession::roomEventsFetchTheRoomList()
{
    QFETCH(QString, event);
    auto service = signedInService();
    QVERIFY(service);
    QTRY_VERIFY(service->isConnected());
    QSignalSpy published(service.get(), &ChatService::onRooms);
    // emitEvent returns the number of deliveries; one means the service's socket received the
    // event addressed to the fixture's user.
    QCOMPARE(m_fixture.server.emitEvent(event, QJsonObject{{"chatId", "chat-oi"}}, F::aliceId), 1);
    QTRY_COMPARE(published.size(), 1);
    QCOMPARE(roomIds(service->rooms()), QStringLiteral("chat-global,chat-kalle,chat-oi,chat-event-101"));
    // The event caused exactly one request, the /api/chats fetch.
    QCOMPARE(m_fixture.apiRequests().size(), 1);
}

// fetchMembers returns the members with their roles and stores the avatar URL of each member who
// has one, under av_url_<userId>.
void TestChatRestSession::fetchMembersNotesAvatars()
{
    auto service = signedInService();
    QVERIFY(service);
    const QString berndKey = QStringLiteral("av_url_") + F::berndId;
    QCOMPARE(ChatRestText::of(QCoro::waitFor(service->fetchMembers("chat-oi"))),
             QStringLiteral("Alice:owner,Bernd:moderator,Kalle:member"));
    // Bernd's picture, with the station's address in front of the server's path.
    QTRY_VERIFY(m_fixture.preferences.getString(berndKey).has_value());
    QVERIFY(
        m_fixture.preferences.getString(berndKey)->endsWith(QLatin1StringView("/uploads/avatars/bernd.png")));
    // Members without a picture are not noted.
    QCOMPARE(m_fixture.preferences.keysWithPrefix(QStringLiteral("av_url_")), QStringList{berndKey});
}

// Each row holds the answer to one call, ends the session before releasing it, and gives the
// result the call must give in that case.
void TestChatRestSession::answersAfterSignOutChangeNothing_data()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QJsonValue>("body");
    QTest::addColumn<QString>("result");

    QTest::newRow("fetchChats") << Call([](ChatService &s) { return await(s.fetchChats()); }) << "GET"
                                << "/api/chats" << QJsonValue(QJsonArray{QJsonObject{{"id", "c1"}}}) << "";
    QTest::newRow("joinPublicChannel")
        << Call([](ChatService &s) { return await(s.joinPublicChannel("chat-oi")); }) << "POST"
        << "/api/chats/chat-oi/join" << QJsonValue(QJsonObject{{"ok", true}}) << "false";
    QTest::newRow("leaveGroupDetailed")
        << Call([](ChatService &s) { return await(s.leaveGroupDetailed("chat-oi")); }) << "DELETE"
        << "/api/chats/chat-oi/leave" << QJsonValue(QJsonObject{{"ok", true}})
        << "false - Nicht angemeldet. Bitte erneut einloggen.";
    // Even though the held answer says ok, the call reports status 401 once the session is gone.
    QTest::newRow("deleteMessage") << Call([](ChatService &s) {
        return await(s.deleteMessage("chat-oi", "m-o1"));
    }) << "DELETE"
                                   << "/api/chats/chat-oi/messages/m-o1"
                                   << QJsonValue(QJsonObject{{"ok", true}}) << "false 401 Nicht eingeloggt";
    // The member in this answer has an avatar URL, so any av_url_ key written afterwards would
    // show that the late answer was used.
    QTest::newRow("fetchMembers") << Call([](ChatService &s) { return await(s.fetchMembers("chat-oi")); })
                                  << "GET"
                                  << "/api/chats/chat-oi/members"
                                  << QJsonValue(QJsonArray{
                                         QJsonObject{{"id", "u1"}, {"avatar_url", "https://a/u1.png"}}})
                                  << "";
    QTest::newRow("updateDisplayName")
        << Call([](ChatService &s) { return await(s.updateDisplayName("Alice")); }) << "PATCH"
        << "/api/me" << QJsonValue(QJsonObject{{"ok", true}}) << "failed Nicht angemeldet";
}

// Runs one row: the request goes out with the session, clearSession runs while its answer is held,
// and then the answer is released.
void TestChatRestSession::answersAfterSignOutChangeNothing()
{
    QFETCH(Call, call);
    QFETCH(QString, method);
    QFETCH(QString, path);
    QFETCH(QJsonValue, body);
    QFETCH(QString, result);
    auto service = signedInService();
    QVERIFY(service);
    QSignalSpy published(service.get(), &ChatService::onRooms);
    m_fixture.server.setNextAnswer({.method = method, .path = path, .body = body, .held = true});

    QCoro::Task<QString> pending = call(*service);
    // Ending the session before the request is logged would test a different case: a call that
    // never sends.
    QTRY_COMPARE(m_fixture.apiRequests().size(), 1);
    service->clearSession();
    QCOMPARE(m_fixture.server.releaseHeld(), 1);
    QCOMPARE(QCoro::waitFor(pending), result);

    // Only the sign-out's empty list went out; nothing was fetched, noted or flagged.
    QTRY_COMPARE(published.size(), 1);
    QVERIFY(!published.wait(300));
    QCOMPARE(published.first().first().value<QList<ChatRoom>>(), QList<ChatRoom>());
    QVERIFY(service->rooms().isEmpty());
    // The late answer did not start a follow-up request such as a room refetch.
    QCOMPARE(m_fixture.apiRequests().size(), 1);
    QCOMPARE(m_fixture.preferences.keysWithPrefix(QStringLiteral("notif_chat_meta_")), QStringList());
    QCOMPARE(m_fixture.preferences.keysWithPrefix(QStringLiteral("av_url_")), QStringList());
    QVERIFY(!service->token());
}

// The service is destroyed while its fetch waits on a held answer; the pending task must still
// finish, with an empty list.
void TestChatRestSession::serviceGoneWhileWaiting()
{
    auto service = signedInService();
    QVERIFY(service);
    m_fixture.server.setNextAnswer(
        {.path = QStringLiteral("/api/chats"), .body = QJsonArray{QJsonObject{{"id", "c1"}}}, .held = true});
    QCoro::Task<QList<ChatRoom>> pending = service->fetchChats();
    QTRY_COMPARE(m_fixture.apiRequests().size(), 1);
    service.reset();
    QCOMPARE(m_fixture.server.releaseHeld(), 1);
    QVERIFY(QCoro::waitFor(pending).isEmpty());
}

// Each row names the Timing member its call uses, the request it makes, a good answer, the result
// for that answer, and the result once the limit expires. The row names give the default limits.
void TestChatRestSession::eachCallHasItsLimit_data()
{
    QTest::addColumn<Limit>("limit");
    QTest::addColumn<Call>("call");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QJsonValue>("body");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("failure");

    QTest::newRow("ordinary call, 10 s")
        << Limit(&ChatService::Timing::requestTimeout)
        << Call([](ChatService &s) { return await(s.fetchChats()); }) << "GET"
        << "/api/chats" << QJsonValue(QJsonArray{QJsonObject{{"id", "c1"}}}) << "c1"
        << "";
    QTest::newRow("drinkers, 12 s") << Limit(&ChatService::Timing::drinkersTimeout)
                                    << Call([](ChatService &s) {
                                           return await(s.fetchRecentDrinkers24hSafe());
                                       })
                                    << "GET"
                                    << "/api/drinkers-24h"
                                    << QJsonValue(QJsonArray{QJsonObject{{"key", "k1"}}}) << "[k1]"
                                    << "none";
    QTest::newRow("messages since a cursor, 15 s")
        << Limit(&ChatService::Timing::messagesSinceTimeout) << Call([](ChatService &s) {
               return await(s.fetchMessagesSince("chat-oi", "2030-06-10T00:00:00.000Z"));
           })
        << "GET"
        << "/api/chats/chat-oi/messages" << QJsonValue(QJsonArray{QJsonObject{{"id", "m1"}}}) << "m1"
        << "";
    QTest::newRow("avatar upload until the headers, 30 s")
        << Limit(&ChatService::Timing::avatarHeadersTimeout)
        << Call([this](ChatService &s) { return await(s.uploadAvatar(m_avatarPath)); }) << "POST"
        << "/api/users/avatar" << QJsonValue(QJsonObject{{"avatarUrl", "/a.jpg"}}) << "/a.jpg"
        << "none";
}

// Each limit scaled down: the call's own limit lets a slow answer through, the others are far
// shorter, and an answer slower than the call's limit ends the call when the limit expires.
void TestChatRestSession::eachCallHasItsLimit()
{
    QFETCH(Limit, limit);
    QFETCH(Call, call);
    QFETCH(QString, method);
    QFETCH(QString, path);
    QFETCH(QJsonValue, body);
    QFETCH(QString, result);
    QFETCH(QString, failure);

    ChatService::Timing timing;
    timing.requestTimeout = timing.drinkersTimeout = timing.messagesSinceTimeout =
        timing.avatarHeadersTimeout = 100ms;
    timing.*limit = 1500ms;
    auto service = signedInService(timing);
    QVERIFY(service);

    // A 400 ms delay passes only if the call really uses the stretched limit; under any 100 ms
    // limit it would time out.
    m_fixture.server.setNextAnswer({.method = method, .path = path, .body = body, .delayMs = 400});
    QCOMPARE(QCoro::waitFor(call(*service)), result);

    // With a 6000 ms delay the call must give up once its 1500 ms limit expires. The time window,
    // 1400 to 5000 ms, rules out the 100 ms limits as well as waiting for the answer.
    m_fixture.server.setNextAnswer({.method = method, .path = path, .body = body, .delayMs = 6000});
    QElapsedTimer elapsed;
    elapsed.start();
    QCOMPARE(QCoro::waitFor(call(*service)), failure);
    QVERIFY2(elapsed.elapsed() >= 1400 && elapsed.elapsed() < 5000,
             qPrintable(QString::number(elapsed.elapsed())));
}

// Two init calls, one after the other, plus a third after the report, send exactly one report per
// session. A new sign-in sends another, carrying the new token.
void TestChatRestSession::versionIsReportedOncePerSession()
{
    m_fixture.preferences.setString(deviceKey, QStringLiteral("device-1"));
    auto service = m_fixture.makeService();
    // The stored session lets init pick it up, as at a real start.
    m_fixture.storeSession(F::aliceToken, F::aliceId);
    // The shell and the chat list both start the service.
    QVERIFY(QCoro::waitFor(service->init()));
    QVERIFY(QCoro::waitFor(service->init()));
    QTRY_VERIFY(service->versionReported());
    QVERIFY(QCoro::waitFor(service->init()));
    // The pause gives an extra report time to show up before the count is checked.
    QTest::qWait(200);
    QCOMPARE(versionReports().size(), 1);

    // The next session reports again.
    service->clearSession();
    // clearSession resets the reported flag, so the next session's report is not skipped.
    QVERIFY(!service->versionReported());
    QVERIFY(m_fixture.signIn(*service, F::adminToken, F::kalleId));
    QTRY_COMPARE(versionReports().size(), 2);
    QCOMPARE(versionReports().at(1)[u"headers"][u"authorization"].toString(),
             QStringLiteral("Bearer ") + F::adminToken);
    QTRY_VERIFY(service->versionReported());
    QCOMPARE(m_fixture.server.contractFailures(), QJsonArray());
}

// With a blank device id, init sends no report and leaves the flag false; once an id is stored,
// the next init reports.
void TestChatRestSession::versionReportWaitsForADeviceId()
{
    auto service = signedInService();
    QVERIFY(service);
    m_fixture.preferences.setString(deviceKey, QString());
    QVERIFY(QCoro::waitFor(service->init()));
    QTest::qWait(200);
    QCOMPARE(versionReports(), QJsonArray());
    QVERIFY(!service->versionReported());

    m_fixture.preferences.setString(deviceKey, QStringLiteral("device-1"));
    QVERIFY(QCoro::waitFor(service->init()));
    QTRY_VERIFY(service->versionReported());
    QCOMPARE(versionReports().size(), 1);
}

// Rows give the app version and build as text, and the exact body the report must carry.
void TestChatRestSession::versionReportBody_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("build");
    QTest::addColumn<QJsonObject>("body");

    const QJsonObject common{{"deviceId", "device-1"}, {"platform", "macos"}, {"abi", "macos"}};
    // Merges a row's extra fields into the fields every report has.
    const auto with = [&common](std::initializer_list<QPair<QString, QJsonValue>> more) {
        QJsonObject body = common;
        for (const auto &[key, value] : more)
            body.insert(key, value);
        return body;
    };
    // A build of digits only is sent as the number 41.
    QTest::newRow("whole build number") << "2.3.1"
                                        << "41" << with({{"appVersion", "2.3.1"}, {"buildNumber", 41}});
    // A build with any non-digit, including a leading blank, is left out rather than cut down.
    QTest::newRow("build number that is no number") << "2.3.1"
                                                    << "41a" << with({{"appVersion", "2.3.1"}});
    QTest::newRow("build number with a blank") << "2.3.1"
                                               << " 41" << with({{"appVersion", "2.3.1"}});
    // An unknown version is still sent, as an empty appVersion.
    QTest::newRow("unknown version") << ""
                                     << "" << with({{"appVersion", ""}});
}

// The version goes into the fixture before the service is built, so the report sees it.
void TestChatRestSession::versionReportBody()
{
    QFETCH(QString, version);
    QFETCH(QString, build);
    QFETCH(QJsonObject, body);
    m_fixture.version.name = version;
    m_fixture.version.build = build;
    m_fixture.preferences.setString(deviceKey, QStringLiteral("device-1"));
    auto service = signedInService();
    QVERIFY(service);
    QTRY_VERIFY(service->versionReported());
    QCOMPARE(versionReports().first()[u"body"].toObject(), body);
    QCOMPARE(versionReports().first()[u"method"].toString(), QStringLiteral("POST"));
}

// A 503 answer leaves the flag false, so the next init sends the report again; the test counts two
// reports in all.
void TestChatRestSession::failedVersionReportIsRetried()
{
    m_fixture.preferences.setString(deviceKey, QStringLiteral("device-1"));
    m_fixture.server.setNextAnswer({.method = QStringLiteral("POST"),
                                    .path = QStringLiteral("/api/users/report-version"),
                                    .status = 503,
                                    .raw = QStringLiteral("")});
    auto service = signedInService();
    QVERIFY(service);
    QTRY_COMPARE(versionReports().size(), 1);
    // The status is polled as well, because the request can be logged before its answer is
    // recorded.
    QTRY_COMPARE(versionReports().first()[u"status"].toInt(), 503);
    QTest::qWait(100);
    QVERIFY(!service->versionReported());

    QVERIFY(QCoro::waitFor(service->init()));
    QTRY_VERIFY(service->versionReported());
    QCOMPARE(versionReports().size(), 2);
}

// The report's answer is held, the session ends, and then the answer arrives. It must not mark the
// next session as reported.
void TestChatRestSession::versionReportOfAnEndedSessionCountsForNothing()
{
    m_fixture.preferences.setString(deviceKey, QStringLiteral("device-1"));
    m_fixture.server.setNextAnswer({.method = QStringLiteral("POST"),
                                    .path = QStringLiteral("/api/users/report-version"),
                                    .body = QJsonObject{{"ok", true}},
                                    .held = true});
    auto service = signedInService();
    QVERIFY(service);
    QTRY_COMPARE(versionReports().size(), 1);
    service->clearSession();
    // The late answer belongs to the ended session; the next one still reports.
    QSignalSpy answers(&m_fixture.network, &QNetworkAccessManager::finished);
    QCOMPARE(m_fixture.server.releaseHeld(), 1);
    QTRY_COMPARE(answers.size(), 1);
    QVERIFY(!service->versionReported());
    QVERIFY(m_fixture.signIn(*service, F::aliceToken, F::aliceId));
    QTRY_COMPARE(versionReports().size(), 2);
    QTRY_VERIFY(service->versionReported());
}

// A successful upload returns the server's URL, sends a multipart request with the file and the
// bearer token, and writes one log line with the status and body.
void TestChatRestSession::uploadAvatarLogsItsAnswer()
{
    auto service = signedInService();
    QVERIFY(service);
    LogCapture log;
    const std::optional<QString> url = QCoro::waitFor(service->uploadAvatar(m_avatarPath));
    QCOMPARE(url, QStringLiteral("/uploads/avatars/") + F::aliceId + QStringLiteral("-1.jpg"));

    const QJsonObject request = m_fixture.apiRequests().first().toObject();
    // The double records each multipart part by its field name; the file goes under "avatar".
    const QJsonObject part = request[u"body"][u"avatar"].toObject();
    QCOMPARE(part[u"filename"].toString(), QStringLiteral("ich.jpg"));
    QCOMPARE(part[u"contentType"].toString(), QStringLiteral("image/jpeg"));
    // The part's size is checked against the file on disk, so the whole file was sent.
    QCOMPARE(part[u"size"].toInt(), int(QFileInfo(m_avatarPath).size()));
    const QJsonObject headers = request[u"headers"].toObject();
    QCOMPARE(headers[u"authorization"].toString(), QStringLiteral("Bearer ") + F::aliceToken);
    QVERIFY(headers[u"content-type"].toString().startsWith(QLatin1StringView("multipart/form-data")));

    const QStringList lines = log.linesWithTag(QStringLiteral("[uploadAvatar]"));
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().startsWith(QLatin1StringView("[uploadAvatar] status=200 body={")),
             qPrintable(lines.first()));
    QVERIFY(lines.first().contains(*url));
    // No captured log line, whatever its tag, contains the token.
    QVERIFY(!log.lines().join(QLatin1Char('\n')).contains(F::aliceToken));
}

// A missing file yields no URL, sends no request and logs one error line. A refused upload logs
// its status and exact body.
void TestChatRestSession::uploadAvatarLogsItsFailure()
{
    auto service = signedInService();
    QVERIFY(service);
    LogCapture log;
    QCOMPARE(QCoro::waitFor(service->uploadAvatar(m_files.filePath(QStringLiteral("fehlt.jpg")))),
             std::nullopt);
    QCOMPARE(m_fixture.apiRequests(), QJsonArray());
    QStringList lines = log.linesWithTag(QStringLiteral("[uploadAvatar]"));
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().startsWith(QLatin1StringView("[uploadAvatar] error: ")),
             qPrintable(lines.first()));

    // A refusal is an answer: its status and text are logged, and there is no URL.
    log.clear();
    m_fixture.server.setNextAnswer({.method = QStringLiteral("POST"),
                                    .path = QStringLiteral("/api/users/avatar"),
                                    .status = 413,
                                    .body = QJsonObject{{"error", "zu groß"}}});
    QCOMPARE(QCoro::waitFor(service->uploadAvatar(m_avatarPath)), std::nullopt);
    lines = log.linesWithTag(QStringLiteral("[uploadAvatar]"));
    // The exact line shows that the body is logged as the server sent it, with non-ASCII text
    // intact.
    QCOMPARE(lines, QStringList{QStringLiteral("[uploadAvatar] status=413 body={\"error\":\"zu groß\"}")});
}

// Runs the tests without creating a GUI application object.
QTEST_GUILESS_MAIN(TestChatRestSession)
#include "tst_chat_rest_session.moc"
