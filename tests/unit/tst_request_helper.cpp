/*
 * Unit tests for RequestHelper, AppServer and the URL encoding helpers, run against a local
 * TestServer that records every request it gets and can be scripted to answer the next call
 * differently. Each test stores a token under "chat_jwt" in in-memory preferences, builds a
 * RequestHelper or AppServer over a QNetworkAccessManager, and drives the coroutine to its end
 * with QCoro::waitFor. It then checks the RequestResult fields and what the server recorded. The
 * tests cover the bearer header, missing tokens, deadlines, cancellation, dropped connections,
 * refused redirects, log redaction, conversion to ApiResult, and path encoding.
 */
#include "api/api_client.h"
#include "api/app_server.h"
#include "api/qr_login_api.h"
#include "api/request_helper.h"
#include "api/url_encoding.h"
#include "dropped_connection_queue.h"
#include "log_capture.h"
#include "memory_preferences.h"
#include "services/events/event_travel_service.h"
#include "test_server.h"

#include <QTcpServer>
#include <QTest>

// The program's own calls and the road to the app server: token at call time, limits, result
// values.
class TestRequestHelper : public QObject
{
    Q_OBJECT
private slots:
    // Starts the server once for the whole run; if it cannot start, every test would fail, so the
    // run stops with the server's own error text.
    void initTestCase() { QVERIFY2(m_server.start(), qPrintable(m_server.errorText())); }
    // Runs before every test function. Tests such as missingTokenSkipsTheRequest expect
    // m_server.requests() to be empty and no token to be stored, so state left by an earlier test
    // must not survive.
    void init()
    {
        m_server.reset();
        m_preferences.clear();
    }

    // The token is stored before the helper is built, and the server sees it as "Bearer <token>"
    // along with a JSON content type; the server's contract checks must also report no failures.
    void sendsTheStoredTokenAsBearer()
    {
        m_preferences.setString(QStringLiteral("chat_jwt"), QStringLiteral("test-token-alice"));
        RequestHelper requests(m_network, &m_preferences);
        const RequestResult result = QCoro::waitFor(requests.send({.url = me()}));
        QVERIFY2(result.ok(), qPrintable(result.error));
        QCOMPARE(result.status, 200);
        QCOMPARE(result.jsonBody[u"display_name"].toString(), QStringLiteral("Alice"));
        // The server records header names in lower case, so the lookups use "authorization" and
        // "content-type".
        const QJsonObject headers =
            m_server.requests(QStringLiteral("/api/me")).first()[u"headers"].toObject();
        QCOMPARE(headers[u"authorization"].toString(), QStringLiteral("Bearer test-token-alice"));
        QCOMPARE(headers[u"content-type"].toString(), QStringLiteral("application/json"));
        QVERIFY(m_server.contractFailures().isEmpty());
    }

    // The token is written only after the RequestHelper exists. The admin token answering as
    // "Kalle" shows that send reads the preferences on every call, not at construction.
    void tokenIsReadAtCallTime()
    {
        RequestHelper requests(m_network, &m_preferences);
        m_preferences.setString(QStringLiteral("chat_jwt"), QStringLiteral("test-token-admin"));
        const RequestResult result = QCoro::waitFor(requests.send({.url = me()}));
        QCOMPARE(result.jsonBody[u"display_name"].toString(), QStringLiteral("Kalle"));
    }

    // Two ways to have no token: the key never set, and the key set to an empty string; both must
    // skip the call.
    void missingTokenSkipsTheRequest_data()
    {
        QTest::addColumn<QVariant>("token");
        QTest::newRow("missing") << QVariant();
        QTest::newRow("empty") << QVariant(QString());
    }

    void missingTokenSkipsTheRequest()
    {
        QFETCH(QVariant, token);
        // The invalid QVariant row leaves the key absent rather than storing a null value.
        if (token.isValid())
            m_preferences.setValue(QStringLiteral("chat_jwt"), token);
        RequestHelper requests(m_network, &m_preferences);
        const RequestResult result = QCoro::waitFor(requests.send({.url = me()}));
        // A skipped call is not ok and never reaches the server, so nothing is recorded.
        QVERIFY(result.skipped);
        QVERIFY(!result.ok());
        QVERIFY(m_server.requests().isEmpty());
    }

    // The server rejects an unknown token with 401; the status is kept in the result while ok()
    // stays false.
    void refusedTokenIsAFailureWithItsStatus()
    {
        m_preferences.setString(QStringLiteral("chat_jwt"), QStringLiteral("unknown-token"));
        RequestHelper requests(m_network, &m_preferences);
        const RequestResult result = QCoro::waitFor(requests.send({.url = me()}));
        QCOMPARE(result.status, 401);
        QVERIFY(!result.ok());
    }

    void deadlineEndsASlowCall()
    {
        m_preferences.setString(QStringLiteral("chat_jwt"), QStringLiteral("test-token-alice"));
        // The answer is held for 3000 ms while the deadline is 100 ms, so the deadline ends the
        // call with the timeout message long before the answer arrives.
        m_server.setNextAnswer({.path = QStringLiteral("/api/me"), .body = QJsonObject{}, .delayMs = 3000});
        RequestHelper requests(m_network, &m_preferences);
        const RequestResult result = QCoro::waitFor(requests.send({.url = me(), .deadline = 100ms}));
        QVERIFY(!result.ok());
        QCOMPARE(result.error, QStringLiteral("Zeitüberschreitung der Anfrage"));
    }

    void cancellationEndsTheCall_data()
    {
        // true cancels before send() is called, and false cancels while the reply is already on
        // the wire.
        QTest::addColumn<bool>("beforeSend");
        QTest::newRow("before the send") << true;
        QTest::newRow("while the answer is awaited") << false;
    }

    void cancellationEndsTheCall()
    {
        QFETCH(bool, beforeSend);
        m_preferences.setString(QStringLiteral("chat_jwt"), QStringLiteral("test-token-alice"));
        m_server.setNextAnswer({.path = QStringLiteral("/api/me"), .body = QJsonObject{}, .delayMs = 60000});
        RequestHelper requests(m_network, &m_preferences);
        RequestCancellation cancellation;
        // No deadline: only the cancellation can end the call before the late answer.
        RequestOptions options{.url = me(), .deadline = 0ms};
        // The test later calls cancel() on the local object, not on options, so the running call
        // must observe cancellation made through that object.
        options.cancellation = cancellation;
        if (beforeSend)
            cancellation.cancel();
        // The task starts without being awaited, which lets the test act while the request is in
        // flight.
        QCoro::Task<RequestResult> call = requests.send(options);
        if (!beforeSend) {
            // Waiting until the server has recorded the request makes sure the cancellation hits
            // an open reply rather than one not yet sent.
            QTRY_COMPARE(m_server.requests(QStringLiteral("/api/me")).size(), 1);
            cancellation.cancel();
        }
        const RequestResult result = QCoro::waitFor(std::move(call));
        QCOMPARE(result.error, QStringLiteral("Anfrage abgebrochen"));
        // answered stays false, so a cancelled call can be told apart from one the server actually
        // answered.
        QVERIFY(!result.answered);
        // Cancelled before sending, nothing reaches the server. Cancelled mid-call, the server
        // sees the client close the connection, which QTRY_VERIFY waits for.
        if (beforeSend)
            QVERIFY(m_server.requests().isEmpty());
        else
            QTRY_VERIFY(m_server.requests(QStringLiteral("/api/me")).first()[u"clientClosed"].toBool());
    }

    // A manager that goes deletes its unfinished replies; the call still ends.
    void goneManagerEndsTheCall()
    {
        m_preferences.setString(QStringLiteral("chat_jwt"), QStringLiteral("test-token-alice"));
        m_server.setNextAnswer({.path = QStringLiteral("/api/me"), .body = QJsonObject{}, .delayMs = 60000});
        // A manager owned by this test alone, so destroying it ends only this call.
        auto network = std::make_unique<QNetworkAccessManager>();
        RequestHelper requests(*network, &m_preferences);
        QCoro::Task<RequestResult> call = requests.send({.url = me(), .deadline = 0ms});
        QTRY_COMPARE(m_server.requests(QStringLiteral("/api/me")).size(), 1);
        // Destroying the manager with the reply still pending must finish the task at once:
        // isReady() is checked right after, with no event loop turn in between.
        network.reset();
        QVERIFY(call.isReady());
        const RequestResult result = QCoro::waitFor(std::move(call));
        QCOMPARE(result.error, QStringLiteral("Anfrage abgebrochen"));
        QVERIFY(!result.answered);
    }

    void unreachableServerIsAFailure()
    {
        RequestHelper requests(m_network, &m_preferences);
        const RequestResult result = QCoro::waitFor(requests.send(
            {.url = QUrl(QStringLiteral("http://127.0.0.1:1/api/me")), .authenticated = false}));
        QVERIFY(!result.ok());
        QCOMPARE(result.status, 0);
        QVERIFY(result.error.startsWith(QStringLiteral("Keine Verbindung zum Server")));
    }

    // A call Qt ended unsent, because a connection the server dropped ended the host's queue, goes
    // out again: the member gets the answer, not "Keine Verbindung zum Server".
    void aCallQueuedBehindADroppedConnectionIsAnswered()
    {
        m_preferences.setString(QStringLiteral("chat_jwt"), QStringLiteral("test-token-alice"));
        QNetworkAccessManager network;
        // The queue is filled before the RequestHelper sends, so this call lands behind the
        // connections that the server will drop.
        DroppedConnectionQueue queue(m_server, network);
        QVERIFY(queue.fill());
        RequestHelper requests(network, &m_preferences);
        // No deadline: on a loaded machine the held connections may take their time to come free.
        QCoro::Task<RequestResult> call = requests.send({.url = me(), .deadline = 0ms});
        // Releasing the queue lets those connections end; droppedAsExpected confirms the drop
        // really happened, so the test does not pass without the scenario.
        queue.release();

        QVERIFY(queue.droppedAsExpected());
        const RequestResult result = QCoro::waitFor(std::move(call));
        QVERIFY2(result.ok(), qPrintable(result.error));
        QCOMPARE(result.jsonBody[u"display_name"].toString(), QStringLiteral("Alice"));
        // Exactly one /api/me request is recorded: the attempt Qt ended unsent never reached the
        // server, and the resend did.
        QCOMPARE(m_server.requests(QStringLiteral("/api/me")).size(), 1);
    }

    void logNeverShowsTheToken()
    {
        m_preferences.setString(QStringLiteral("chat_jwt"), QStringLiteral("test-token-alice"));
        RequestHelper requests(m_network, &m_preferences);
        // ignoreMessage both hides and expects the request line "--> GET …/api/me" and the answer
        // line "<-- 200 GET …/api/me"; QTest fails the test if either is missing.
        QTest::ignoreMessage(QtDebugMsg,
                             QRegularExpression(QStringLiteral("^\\[HTTP\\] --> GET .*/api/me$")));
        QTest::ignoreMessage(QtDebugMsg,
                             QRegularExpression(QStringLiteral("^\\[HTTP\\] <-- 200 GET .*/api/me$")));
        LogCapture log;
        QVERIFY(QCoro::waitFor(requests.send({.url = me()})).ok());
        // The request's own lines were seen, and none of them holds the token.
        QCOMPARE(log.linesWithTag(QStringLiteral("[HTTP]")).size(), 2);
        // No captured line, from any tag, contains the token text.
        QCOMPARE(log.lines().filter(QStringLiteral("test-token-alice")), QStringList());
    }

    void aTokenFollowsNoRedirectToAnotherServer_data()
    {
        // The token either comes from preferences (authenticated) or is set by the caller as a raw
        // Authorization header with authenticated false; neither may travel to another host.
        QTest::addColumn<bool>("ownHeader");
        QTest::newRow("the stored token") << false;
        QTest::newRow("a token in the caller's header") << true;
    }

    void aTokenFollowsNoRedirectToAnotherServer()
    {
        QFETCH(bool, ownHeader);
        // Another loopback address: another server as far as the client can tell.
        QTcpServer elsewhere;
        QVERIFY(elsewhere.listen(QHostAddress(QStringLiteral("127.0.0.2"))));
        const QString target = QStringLiteral("http://127.0.0.2:%1/api/me").arg(elsewhere.serverPort());
        // The test server answers the first call with 302 and a Location pointing at that other
        // host.
        m_server.setNextAnswer({.path = QStringLiteral("/api/me"),
                                .status = 302,
                                .headers = {{QStringLiteral("location"), target}}});
        m_preferences.setString(QStringLiteral("chat_jwt"), QStringLiteral("test-token-alice"));
        RequestOptions options{.url = me(), .authenticated = !ownHeader};
        if (ownHeader)
            options.headers.append(
                qMakePair(QByteArray("Authorization"), QByteArray("Bearer test-token-alice")));
        RequestHelper requests(m_network, &m_preferences);
        LogCapture log;

        const RequestResult result = QCoro::waitFor(requests.send(options));
        QVERIFY(!result.ok());
        QCOMPARE(result.error, QStringLiteral("Weiterleitung zu einem anderen Server abgelehnt"));
        // No connection ever arrived at the other host, and the test server saw only the first
        // request.
        QVERIFY(!elsewhere.waitForNewConnection(0));
        QCOMPARE(m_server.requests(QStringLiteral("/api/me")).size(), 1);
        // The log names the method and the original URL, not the redirect target, and holds no
        // token.
        QCOMPARE(log.linesWithTag(QStringLiteral("[HTTP] refused a redirect")),
                 QStringList{QStringLiteral("[HTTP] refused a redirect to another server: GET ") +
                             me().toString()});
        QVERIFY(log.lines().filter(QStringLiteral("test-token-alice")).isEmpty());
    }

    // Not even within its server: the redirect is the answer, a failure with its status.
    void aTokenFollowsNoRedirectWithinItsServerEither()
    {
        // A relative Location back to the same path on the same server is still not followed: the
        // 302 itself becomes the result, with the server error text and a single recorded request.
        m_server.setNextAnswer({.path = QStringLiteral("/api/me"),
                                .status = 302,
                                .headers = {{QStringLiteral("location"), QStringLiteral("/api/me")}}});
        m_preferences.setString(QStringLiteral("chat_jwt"), QStringLiteral("test-token-alice"));
        RequestHelper requests(m_network, &m_preferences);
        const RequestResult result = QCoro::waitFor(requests.send({.url = me()}));
        QCOMPARE(result.status, 302);
        QCOMPARE(result.error, QStringLiteral("Serverfehler 302"));
        QCOMPARE(m_server.requests(QStringLiteral("/api/me")).size(), 1);
    }

    void answerAsValueOrError_data()
    {
        // status and raw form the scripted answer. successStatus nullopt accepts any 2xx, and an
        // empty expected error means json() or object() must succeed.
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("raw");
        QTest::addColumn<std::optional<int>>("successStatus");
        QTest::addColumn<QString>("jsonError");
        QTest::addColumn<QString>("objectError");

        const std::optional<int> any2xx;
        QTest::newRow("object") << 200 << QStringLiteral("{\"a\": 1}") << any2xx << QString() << QString();
        // A JSON array passes json() but fails object(), since it is not an object.
        QTest::newRow("list") << 200 << QStringLiteral("[1]") << any2xx << QString()
                              << QStringLiteral("Unexpected response format");
        QTest::newRow("other 2xx") << 201 << QStringLiteral("{}") << any2xx << QString() << QString();
        // With successStatus 200, a 201 answer fails both conversions with its status in the
        // error.
        QTest::newRow("other 2xx where only 200 counts")
            << 201 << QStringLiteral("{}") << std::optional(200) << QStringLiteral("Serverfehler 201")
            << QStringLiteral("Serverfehler 201");
        QTest::newRow("server error")
            << 500 << QStringLiteral("{}") << any2xx << QStringLiteral("Serverfehler 500")
            << QStringLiteral("Serverfehler 500");
        // An unparsable body fails both conversions with the invalid-answer error, even with
        // status 200.
        QTest::newRow("broken JSON") << 200 << QStringLiteral("{nope") << any2xx
                                     << QStringLiteral("Ungültige Antwort des Servers")
                                     << QStringLiteral("Ungültige Antwort des Servers");
    }

    void answerAsValueOrError()
    {
        QFETCH(int, status);
        QFETCH(QString, raw);
        QFETCH(std::optional<int>, successStatus);
        QFETCH(QString, jsonError);
        QFETCH(QString, objectError);

        m_preferences.setString(QStringLiteral("chat_jwt"), QStringLiteral("test-token-alice"));
        // raw is sent as the body verbatim, which is what lets the broken-JSON row reach the
        // client.
        m_server.setNextAnswer({.path = QStringLiteral("/api/me"), .status = status, .raw = raw});
        RequestHelper requests(m_network, &m_preferences);
        const RequestResult result =
            QCoro::waitFor(requests.send({.url = me(), .successStatus = successStatus}));
        const ApiResult<QJsonValue> json = result.json();
        const ApiResult<QJsonObject> object = result.object();
        QCOMPARE(json.ok(), jsonError.isEmpty());
        QCOMPARE(object.ok(), objectError.isEmpty());
        // On success, json() gives jsonBody unchanged and object() gives jsonBody.toObject().
        if (json.ok())
            QCOMPARE(json.value(), result.jsonBody);
        else
            QCOMPARE(json.error(), jsonError);
        if (object.ok())
            QCOMPARE(object.value(), result.jsonBody.toObject());
        else
            QCOMPARE(object.error(), objectError);
    }

    // No token is stored, so the skipped result converts into the not-logged-in error in both
    // forms.
    void skippedCallIsAFailure()
    {
        RequestHelper requests(m_network, &m_preferences);
        const RequestResult result = QCoro::waitFor(requests.send({.url = me()}));
        QCOMPARE(result.json().error(), QStringLiteral("Nicht angemeldet"));
        QCOMPARE(result.object().error(), QStringLiteral("Nicht angemeldet"));
    }

    void appServerSendsBelowApiWithTheTokenOfTheMoment()
    {
        // token() reports nullopt both for an absent key and for an empty string, and the stored
        // value once one is set.
        const AppServer server(m_network, &m_preferences, m_server.baseUrl());
        QCOMPARE(server.token(), std::nullopt);
        m_preferences.setString(QStringLiteral("chat_jwt"), QString());
        QCOMPARE(server.token(), std::nullopt);
        m_preferences.setString(QStringLiteral("chat_jwt"), QStringLiteral("test-token-admin"));
        QCOMPARE(server.token(), std::optional(QStringLiteral("test-token-admin")));

        const QUrl url =
            server.url(QStringLiteral("/users/search"), {{QStringLiteral("q"), QStringLiteral("a b+c")}});
        QCOMPARE(url.toEncoded(),
                 (m_server.baseUrl() + QStringLiteral("/api/users/search?q=a%20b%2Bc")).toUtf8());
        QVERIFY(QCoro::waitFor(server.send({.url = url})).ok());
        const QJsonObject request = m_server.requests(QStringLiteral("/api/users/search")).first().toObject();
        QCOMPARE(request[u"query"][u"q"].toString(), QStringLiteral("a b+c"));
        QCOMPARE(request[u"headers"][u"authorization"].toString(), QStringLiteral("Bearer test-token-admin"));
        QVERIFY(m_server.contractFailures().isEmpty());
    }

    void dotSegmentsGoNowhere_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("dot") << QStringLiteral(".");
        QTest::newRow("two dots") << QStringLiteral("..");
    }

    // Servers resolve "." and ".." even in an encoded path: the request would reach another
    // path with the user's token. Every call that puts an id into a path goes through one check.
    void dotSegmentsGoNowhere()
    {
        QFETCH(QString, id);
        m_preferences.setString(QStringLiteral("chat_jwt"), QStringLiteral("test-token-alice"));
        const AppServer server(m_network, &m_preferences, m_server.baseUrl());
        const RequestResult direct = QCoro::waitFor(
            server.send({.url = server.url(QStringLiteral("/events/") + encodePathSegment(id))}));
        QCOMPARE(direct.error, QStringLiteral("Ungültige Kennung im Pfad"));
        // The dots are also tried percent-encoded, in upper and mixed case, so the check must
        // decode escapes before comparing.
        const QString percentDots = id == u"." ? QStringLiteral("%2E") : QStringLiteral("%2e%2E");
        const RequestResult encoded =
            QCoro::waitFor(server.send({.url = server.url(QStringLiteral("/events/") + percentDots)}));
        QCOMPARE(encoded.error, QStringLiteral("Ungültige Kennung im Pfad"));

        // The travel service, ApiClient and QrLoginApi each route the same id through the server's
        // check and fail in their own result type.
        const EventTravelService travel(server);
        QVERIFY(!QCoro::waitFor(travel.departureAction(id, QStringLiteral("confirm"))));
        ApiClient api(server);
        QCOMPARE(QCoro::waitFor(api.getEvent(id)).error(), QStringLiteral("Ungültige Kennung im Pfad"));
        const QrLoginApi qr(server);
        QCOMPARE(QCoro::waitFor(qr.poll(id)), std::nullopt);
        // After all of these calls the server has recorded no request at all.
        QCOMPARE(m_server.requests(), QJsonArray());
    }

    void pathSegmentsAndQueryValuesAreEncoded_data()
    {
        QTest::addColumn<QString>("segment");
        QTest::addColumn<QString>("encoded");
        // Letters, digits, "-", "_", ".", "!", "~", "*", "'" and brackets stay as they are. "/",
        // "?" and "#" become %2F, %3F and %23, and "ä" becomes its UTF-8 bytes, %C3%A4.
        QTest::newRow("plain slug") << QStringLiteral("punk-im-park_2030.v2")
                                    << QStringLiteral("punk-im-park_2030.v2");
        QTest::newRow("kept marks") << QStringLiteral("a!b~c*d'e(f)") << QStringLiteral("a!b~c*d'e(f)");
        QTest::newRow("slash question hash") << QStringLiteral("a/b?c#d") << QStringLiteral("a%2Fb%3Fc%23d");
        QTest::newRow("blank plus umlaut") << QStringLiteral("a b+ä") << QStringLiteral("a%20b%2B%C3%A4");
    }

    void pathSegmentsAndQueryValuesAreEncoded()
    {
        QFETCH(QString, segment);
        QFETCH(QString, encoded);
        QCOMPARE(encodePathSegment(segment), encoded);
        const QUrl url =
            buildUrl(QStringLiteral("http://h/api/"), QStringLiteral("/x/") + encodePathSegment(segment),
                     {{QStringLiteral("q"), QStringLiteral("1+1")}});
        QCOMPARE(url.toEncoded(),
                 (QStringLiteral("http://h/api/x/") + encoded + QStringLiteral("?q=1%2B1")).toUtf8());
    }

private:
    // Absolute URL of the test server's /api/me endpoint, which answers with the user that belongs
    // to the sent token.
    QUrl me() const { return QUrl(m_server.baseUrl() + QStringLiteral("/api/me")); }

    // Shared by all tests: init resets the server and the preferences before each one, while
    // m_network lives for the whole run.
    TestServer m_server;
    QNetworkAccessManager m_network;
    MemoryPreferences m_preferences;
};

// Runs the tests under a QCoreApplication without a GUI; the moc include is needed because the
// Q_OBJECT class is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestRequestHelper)
#include "tst_request_helper.moc"
