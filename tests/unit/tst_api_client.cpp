/*
 * Tests ApiClient against TestServer, an HTTP double that records each request's method, path,
 * query, headers, body, raw body and whether the client closed it, and that can be given the next
 * answer for a path. Each test runs a coroutine to its end with run, then checks both the result's
 * ok, value and error and what the server recorded. cleanup fails any test whose requests broke
 * the server's contract. Data-driven cases cover which answer shapes are accepted, how bad fields
 * are named in errors, query encoding, optional body members and their order, timeouts, status
 * handling, and keeping passwords out of the log.
 */
#include "api/api_client.h"
#include "api/app_server.h"
#include "log_capture.h"
#include "test_server.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

namespace {

template <typename T> T run(QCoro::Task<T> task)
{
    // Blocks in a nested event loop until the task finishes, so a test reads its result as a plain
    // value.
    return QCoro::waitFor(std::move(task));
}

QStringList keysOf(const QJsonValue &object)
{
    // A value that is not an object gives an empty list. Sorting keeps comparisons independent of
    // member order.
    QStringList keys = object.toObject().keys();
    keys.sort();
    return keys;
}

} // namespace

class TestApiClient : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.errorText()));
        // Every ApiClient request goes to the double's base URL.
        m_appServer = std::make_unique<AppServer>(m_network, nullptr, m_server.baseUrl());
        m_api = std::make_unique<ApiClient>(*m_appServer);
    }

    // The tests read requests(path).first(), which relies on this reset clearing earlier requests
    // and answers.
    void init() { m_server.reset(); }

    void cleanup()
    {
        // Every request the client sent must match its contract.
        const QJsonArray failures = m_server.contractFailures();
        // Lists the failures as JSON in the failure message.
        QVERIFY2(failures.isEmpty(), QJsonDocument(failures).toJson().constData());
    }

    void getEventsSendsRangeAndReadsTheList()
    {
        const auto events = run(m_api->getEvents(QStringLiteral("2030-06-01"), QStringLiteral("2030-07-31")));
        QVERIFY2(events.ok(), qPrintable(events.error()));
        // The double's default answer holds two events.
        QCOMPARE(events.value().size(), 2);

        const QJsonArray sent = m_server.requests(QStringLiteral("/api/events"));
        QCOMPARE(sent.size(), 1);
        const QJsonObject request = sent.first().toObject();
        QCOMPARE(request[u"method"].toString(), QStringLiteral("GET"));
        QCOMPARE(request[u"query"][u"from"].toString(), QStringLiteral("2030-06-01"));
        QCOMPARE(request[u"query"][u"to"].toString(), QStringLiteral("2030-07-31"));
        QCOMPARE(request[u"headers"][u"accept"].toString(), QStringLiteral("application/json"));
        // Reading events sends no authorization header.
        QVERIFY(!request[u"headers"].toObject().contains(u"authorization"));
    }

    void getEventsWithoutEndSendsOnlyFrom()
    {
        const auto events = run(m_api->getEvents(QStringLiteral("2030-01-01")));
        QVERIFY(events.ok());
        // With no end date, the query holds only "from".
        QCOMPARE(keysOf(m_server.requests(QStringLiteral("/api/events")).first()[u"query"]),
                 QStringList{QStringLiteral("from")});
    }

    void getEventsAnswerShapes_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("ok");
        // A null or missing "events" counts as an empty list. A list is accepted bare or under
        // "events". Wrong types or broken JSON fail the call.
        QTest::newRow("events null") << QStringLiteral("{\"events\": null}") << 0 << true;
        QTest::newRow("events missing") << QStringLiteral("{}") << 0 << true;
        QTest::newRow("plain list") << QStringLiteral("[{\"id\": 1}, {\"id\": 2}]") << 2 << true;
        QTest::newRow("events list") << QStringLiteral("{\"events\": [{\"id\": 1}]}") << 1 << true;
        QTest::newRow("events not a list") << QStringLiteral("{\"events\": 5}") << 0 << false;
        QTest::newRow("element not an object") << QStringLiteral("[1]") << 0 << false;
        QTest::newRow("broken json") << QStringLiteral("{\"events\": [") << 0 << false;
    }

    void getEventsAnswerShapes()
    {
        QFETCH(QString, raw);
        QFETCH(int, count);
        QFETCH(bool, ok);
        // The raw text is sent as it stands, so even broken JSON reaches the client.
        m_server.setNextAnswer({.path = QStringLiteral("/api/events"), .raw = raw});
        const auto events = run(m_api->getEvents(QStringLiteral("2030-01-01")));
        QCOMPARE(events.ok(), ok);
        if (ok)
            QCOMPARE(events.value().size(), count);
        else
            QVERIFY(!events.error().isEmpty());
    }

    void unreadableEventFailsTheCallNamingTheField_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("field");
        // One bad field in any element fails the whole call, both for the list and for a single
        // event.
        QTest::newRow("list, price as text")
            << QStringLiteral("/api/events")
            << QStringLiteral("{\"events\": [{\"id\": 1}, {\"id\": 2, \"price\": \"5\"}]}")
            << QStringLiteral("price");
        QTest::newRow("list, band not an object")
            << QStringLiteral("/api/events") << QStringLiteral("[{\"id\": 1, \"bands\": [3]}]")
            << QStringLiteral("bands");
        QTest::newRow("one event, price as text")
            << QStringLiteral("/api/events/x") << QStringLiteral("{\"event\": {\"price\": \"5\"}}")
            << QStringLiteral("price");
        QTest::newRow("one bare event, band not an object")
            << QStringLiteral("/api/events/x") << QStringLiteral("{\"bands\": [null]}")
            << QStringLiteral("bands");
    }

    void unreadableEventFailsTheCallNamingTheField()
    {
        QFETCH(QString, path);
        QFETCH(QString, raw);
        QFETCH(QString, field);
        m_server.setNextAnswer({.path = path, .raw = raw});
        // Paths ending in 'x' use getEvent; the others use getEvents.
        const QString error = path.endsWith(u'x')
                                  ? run(m_api->getEvent(QStringLiteral("x"))).error()
                                  : run(m_api->getEvents(QStringLiteral("2030-01-01"))).error();
        QVERIFY2(error.startsWith(QStringLiteral("Unexpected response format")), qPrintable(error));
        // The field appears in quotes, so the price rows need "\"price\"" in the error.
        QVERIFY2(error.contains(u'"' + field + u'"'), qPrintable(error));
    }

    void getEventReadsTheEventMember()
    {
        const auto event = run(m_api->getEvent(QStringLiteral("punk-im-park-2030")));
        QVERIFY2(event.ok(), qPrintable(event.error()));
        // The default answer for this slug echoes it back.
        QCOMPARE(event.value().slug, QStringLiteral("punk-im-park-2030"));
    }

    void getEventTakesAWholeObjectWithoutEventMember()
    {
        m_server.setNextAnswer(
            {.path = QStringLiteral("/api/events/x"), .body = QJsonObject{{QStringLiteral("id"), 7}}});
        const auto event = run(m_api->getEvent(QStringLiteral("x")));
        QVERIFY(event.ok());
        QCOMPARE(event.value().id, QStringLiteral("7"));
    }

    void getEventRejectsAListAnswer()
    {
        m_server.setNextAnswer({.path = QStringLiteral("/api/events/x"), .body = QJsonArray{QJsonObject{}}});
        const auto event = run(m_api->getEvent(QStringLiteral("x")));
        QVERIFY(!event.ok());
        // A list is refused with the bare message, naming no field.
        QCOMPARE(event.error(), QStringLiteral("Unexpected response format"));
    }

    void getEventFailsOnNotFound()
    {
        const auto event = run(m_api->getEvent(QStringLiteral("gibt-es-nicht")));
        QVERIFY(!event.ok());
        // The status code appears in the error text.
        QVERIFY(event.error().contains(u"404"));
    }

    void slugIsSentAsOneSegment()
    {
        // The slug holds '/', '?', '#' and '+'. The answer is registered only at the
        // percent-encoded path, so success shows the slug went out as one encoded segment, and the
        // empty query shows '?' was not taken as a query.
        const QString slug = QStringLiteral("ac/dc?live=1#x+y");
        m_server.setNextAnswer(
            {.path = QStringLiteral("/api/events/") + QString::fromLatin1(QUrl::toPercentEncoding(slug)),
             .body = QJsonObject{{QStringLiteral("event"), QJsonObject{{QStringLiteral("id"), 1}}}}});
        const auto event = run(m_api->getEvent(slug));
        QVERIFY2(event.ok(), qPrintable(event.error()));
        const QJsonObject request = m_server.requests().last().toObject();
        QCOMPARE(request[u"query"].toObject().size(), 0);
        QCOMPARE(QUrl::fromPercentEncoding(request[u"path"].toString().toUtf8()),
                 QStringLiteral("/api/events/") + slug);
    }

    void getBandsSearch_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("rawQuery");
        QTest::addColumn<QStringList>("names");
        // An empty search sends no query at all and returns all three seeded bands.
        QTest::newRow("empty search sends none")
            << QString() << QString()
            << QStringList{QStringLiteral("Stahlkappe"), QStringLiteral("Rotz & Wasser"),
                           QStringLiteral("Die Kellerasseln")};
        QTest::newRow("search filters") << QStringLiteral("kappe") << QStringLiteral("search=kappe")
                                        << QStringList{QStringLiteral("Stahlkappe")};
        // '+' must go out as %2B, or the server would read it as a space. No band matches.
        QTest::newRow("plus is encoded")
            << QStringLiteral("Rock+Roll") << QStringLiteral("search=Rock%2BRoll") << QStringList();
    }

    void getBandsSearch()
    {
        QFETCH(QString, search);
        QFETCH(QString, rawQuery);
        QFETCH(QStringList, names);
        const auto bands = run(m_api->getBands(search));
        QVERIFY2(bands.ok(), qPrintable(bands.error()));
        QStringList received;
        for (const Band &band : bands.value())
            received.append(band.name);
        QCOMPARE(received, names);
        const QJsonObject request = m_server.requests(QStringLiteral("/api/bands")).first().toObject();
        // rawQuery compares the exact encoded text; query holds the decoded values.
        QCOMPARE(request[u"rawQuery"].toString(), rawQuery);
        if (!search.isEmpty())
            QCOMPARE(request[u"query"][u"search"].toString(), search);
    }

    void getBandsAnswerShapes_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<int>("count");
        // Empty when the read succeeds; else a part of the error.
        QTest::addColumn<QString>("error");
        QTest::newRow("plain list") << QStringLiteral("[{\"id\": 1}, {\"id\": 2}]") << 2 << QString();
        QTest::newRow("bands null") << QStringLiteral("{\"bands\": null}") << 0 << QString();
        // One element with a fractional event_count fails the whole list, and the error names the
        // field.
        QTest::newRow("fractional count")
            << QStringLiteral("{\"bands\": [{\"id\": 1}, {\"id\": 2, \"event_count\": 3.5}]}") << 0
            << QStringLiteral("\"event_count\"");
        QTest::newRow("number among genres")
            << QStringLiteral("[{\"id\": 1, \"genres\": [\"Oi!\", 1]}]") << 0 << QStringLiteral("\"genres\"");
        // "format" matches the generic "Unexpected response format" error.
        QTest::newRow("element not an object") << QStringLiteral("[1]") << 0 << QStringLiteral("format");
    }

    void getBandsAnswerShapes()
    {
        QFETCH(QString, raw);
        QFETCH(int, count);
        QFETCH(QString, error);
        m_server.setNextAnswer({.path = QStringLiteral("/api/bands"), .raw = raw});
        const auto bands = run(m_api->getBands());
        // A read must succeed exactly when the row expects no error.
        QCOMPARE(bands.ok(), error.isEmpty());
        if (bands.ok())
            QCOMPARE(bands.value().size(), count);
        else
            QVERIFY2(bands.error().contains(error), qPrintable(bands.error()));
    }

    void detailsReturnTheObjectUnchanged()
    {
        const auto band = run(m_api->getBandDetail(QStringLiteral("stahlkappe")));
        QVERIFY2(band.ok(), qPrintable(band.error()));
        // Band and location details come back as the server's JSON object without being read into
        // a type.
        QCOMPARE(band.value()[u"band"][u"name"].toString(), QStringLiteral("Stahlkappe"));

        const auto venue = run(m_api->getLocationDetail(QStringLiteral("kulturbunker-ost")));
        QVERIFY2(venue.ok(), qPrintable(venue.error()));
        QVERIFY(!venue.value().isEmpty());
        QCOMPARE(m_server.requests().last()[u"path"].toString(),
                 QStringLiteral("/api/locations/kulturbunker-ost"));
    }

    void getNowPlayingReadsObjectOrFirstOfList()
    {
        // getNowPlaying takes a full URL rather than an API path. listenUrl is expected as an
        // absolute URL on the same server.
        const auto home = run(
            m_api->getNowPlaying(QUrl(m_server.baseUrl() + QStringLiteral("/api/nowplaying/radio-kalvory"))));
        QVERIFY2(home.ok(), qPrintable(home.error()));
        QCOMPARE(home.value().title, QStringLiteral("Schicht im Schacht"));
        QCOMPARE(home.value().listenUrl,
                 m_server.baseUrl() + QStringLiteral("/listen/radio-kalvory/radio.mp3"));

        // Builds the smallest record with only a song title.
        const auto song = [](const char *title) {
            return QJsonObject{
                {QStringLiteral("now_playing"),
                 QJsonObject{{QStringLiteral("song"), QJsonObject{{QStringLiteral("title"), title}}}}}};
        };
        // For a list answer, only the first record is used.
        m_server.setNextAnswer({.path = QStringLiteral("/kellerfunk/api/nowplaying"),
                                .body = QJsonArray{song("eins"), song("zwei")}});
        const auto first = run(
            m_api->getNowPlaying(QUrl(m_server.baseUrl() + QStringLiteral("/kellerfunk/api/nowplaying"))));
        QVERIFY(first.ok());
        QCOMPARE(first.value().title, QStringLiteral("eins"));

        // A plain request: none of the REST client's headers.
        const QJsonObject request =
            m_server.requests(QStringLiteral("/kellerfunk/api/nowplaying")).first().toObject();
        QVERIFY(!request[u"headers"].toObject().contains(u"authorization"));
        QVERIFY(!request[u"headers"].toObject().contains(u"content-type"));
    }

    void getNowPlayingFailures_data()
    {
        QTest::addColumn<QJsonValue>("body");
        // An empty list, a record whose now_playing is not an object, and a non-object element all
        // fail.
        QTest::newRow("empty list") << QJsonValue(QJsonArray{});
        QTest::newRow("rejected record")
            << QJsonValue(QJsonArray{QJsonObject{{QStringLiteral("now_playing"), QStringLiteral("x")}}});
        QTest::newRow("not an object") << QJsonValue(QJsonArray{7});
        // A record that reads well, but past the answer limit of another host.
        QTest::newRow("past 2 MiB") << QJsonValue(QJsonObject{
            {QStringLiteral("now_playing"),
             QJsonObject{
                 {QStringLiteral("song"),
                  QJsonObject{{QStringLiteral("title"), QString(2 * 1024 * 1024, QLatin1Char('x'))}}}}}});
    }

    void getNowPlayingFailures()
    {
        QFETCH(QJsonValue, body);
        // The failing answers are served on a path separate from the station tested above.
        m_server.setNextAnswer({.path = QStringLiteral("/bruchwelle/api/nowplaying"), .body = body});
        const auto answer = run(
            m_api->getNowPlaying(QUrl(m_server.baseUrl() + QStringLiteral("/bruchwelle/api/nowplaying"))));
        QVERIFY(!answer.ok());
        QVERIFY(!answer.error().isEmpty());
    }

    // A station that does not answer in time counts as failed; the client stops waiting.
    void getNowPlayingGivesUpAtItsLimit()
    {
        // The server waits 3 s, while the client is given 200 ms.
        m_server.setNextAnswer({.path = QStringLiteral("/api/nowplaying/radio-kalvory"), .delayMs = 3000});
        const auto answer = run(
            m_api->getNowPlaying(QUrl(m_server.baseUrl() + QStringLiteral("/api/nowplaying/radio-kalvory")),
                                 std::chrono::milliseconds(200)));
        QVERIFY(!answer.ok());
        // Retries until the server records that the client dropped the connection rather than
        // waiting for the answer.
        QTRY_VERIFY(m_server.requests(QStringLiteral("/api/nowplaying/radio-kalvory"))
                        .first()[u"clientClosed"]
                        .toBool());
    }

    void sendWunschOptionalMembers_data()
    {
        QTest::addColumn<std::optional<QString>>("message");
        QTest::addColumn<QString>("artist");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("keys");
        const QStringList base{QStringLiteral("name"), QStringLiteral("stationId"), QStringLiteral("w1")};
        // In the bare row, empty artist and title and an absent message are all left out, while w1
        // is still sent, here as " - ".
        QTest::newRow("bare") << std::optional<QString>() << QString() << QString() << base;
        QTest::newRow("message and both parts")
            << std::optional<QString>(QStringLiteral("Grüße")) << QStringLiteral("Slime")
            << QStringLiteral("Hey Punk")
            << QStringList{QStringLiteral("message"), QStringLiteral("name"),     QStringLiteral("stationId"),
                           QStringLiteral("w1"),      QStringLiteral("w1Artist"), QStringLiteral("w1Title")};
        QTest::newRow("empty artist left out")
            << std::optional<QString>() << QString() << QStringLiteral("Hey Punk")
            << QStringList{QStringLiteral("name"), QStringLiteral("stationId"), QStringLiteral("w1"),
                           QStringLiteral("w1Title")};
    }

    void sendWunschOptionalMembers()
    {
        QFETCH(std::optional<QString>, message);
        QFETCH(QString, artist);
        QFETCH(QString, title);
        QFETCH(QStringList, keys);
        // w1 is built from artist and title, as in "Slime - Hey Punk".
        const auto answer = run(m_api->sendWunsch({.message = message,
                                                   .name = QStringLiteral("Alice"),
                                                   .stationId = QStringLiteral("radio-kalvory"),
                                                   .w1 = artist + QStringLiteral(" - ") + title,
                                                   .w1Artist = artist,
                                                   .w1Title = title}));
        QVERIFY2(answer.ok(), qPrintable(answer.error()));
        const QJsonObject request = m_server.requests(QStringLiteral("/api/wunschbox")).first().toObject();
        QCOMPARE(request[u"method"].toString(), QStringLiteral("POST"));
        QCOMPARE(request[u"headers"][u"content-type"].toString(), QStringLiteral("application/json"));
        // The expected keys are listed sorted, to match keysOf.
        QCOMPARE(keysOf(request[u"body"]), keys);
        if (message)
            QCOMPARE(request[u"body"][u"message"].toString(), *message);
    }

    void sendWunschWritesMembersInOrder()
    {
        const auto answer = run(m_api->sendWunsch({.message = QStringLiteral("Grüße \"an\" alle\nzwei"),
                                                   .name = QStringLiteral("Kalle"),
                                                   .stationId = QStringLiteral("bruchwelle"),
                                                   .w1 = QStringLiteral("Slime - Hey Punk"),
                                                   .w1Artist = QStringLiteral("Slime"),
                                                   .w1Title = QStringLiteral("Hey Punk")}));
        QVERIFY2(answer.ok(), qPrintable(answer.error()));
        const QJsonObject request = m_server.requests(QStringLiteral("/api/wunschbox")).first().toObject();
        // Members are written in the order stationId, name, w1, message, w1Artist, w1Title, not
        // alphabetically. Quotes and the newline are escaped, and non-ASCII text is written as it
        // stands.
        QCOMPARE(
            request[u"rawBody"].toString(),
            QStringLiteral("{\"stationId\":\"bruchwelle\",\"name\":\"Kalle\",\"w1\":\"Slime - Hey Punk\","
                           "\"message\":\"Grüße \\\"an\\\" alle\\nzwei\",\"w1Artist\":\"Slime\","
                           "\"w1Title\":\"Hey Punk\"}"));
    }

    void loginAnswers()
    {
        const auto accepted = run(m_api->login(QStringLiteral("demo"), QStringLiteral("demo123")));
        QVERIFY(accepted.ok());
        QCOMPARE(accepted.value()[u"success"].toBool(), true);

        const auto refused = run(m_api->login(QStringLiteral("demo"), QStringLiteral("falsch")));
        // A refused sign-in is still a successful request; the refusal is only in the "success"
        // member.
        QVERIFY(refused.ok());
        QCOMPARE(refused.value()[u"success"].toBool(), false);
        // The sign-in body holds exactly password and username.
        QCOMPARE(keysOf(m_server.requests(QStringLiteral("/api/auth/login")).first()[u"body"]),
                 (QStringList{QStringLiteral("password"), QStringLiteral("username")}));
    }

    void statusOutside2xxIsAnError()
    {
        // A 500 status is an error even though its body reports success.
        m_server.setNextAnswer({.method = QStringLiteral("POST"),
                                .path = QStringLiteral("/api/auth/login"),
                                .status = 500,
                                .body = QJsonObject{{QStringLiteral("success"), true}}});
        const auto answer = run(m_api->login(QStringLiteral("demo"), QStringLiteral("demo123")));
        QVERIFY(!answer.ok());
        QVERIFY(answer.error().contains(u"500"));
    }

    void checkSessionGivesNothingOnFailure()
    {
        // The default session answer succeeds with loggedIn false.
        const auto session = run(m_api->checkSession());
        QVERIFY(session.has_value());
        QCOMPARE(session->value(u"loggedIn").toBool(), false);

        // A 503 status, a body that is not JSON and an unreachable server each give no value at
        // all, rather than an error.
        m_server.setNextAnswer(
            {.path = QStringLiteral("/api/auth/session"), .status = 503, .body = QJsonObject{}});
        QVERIFY(!run(m_api->checkSession()).has_value());

        m_server.setNextAnswer(
            {.path = QStringLiteral("/api/auth/session"), .raw = QStringLiteral("<html>")});
        QVERIFY(!run(m_api->checkSession()).has_value());

        const AppServer nowhere(m_network, nullptr, QStringLiteral("http://127.0.0.1:1"));
        ApiClient unreachable(nowhere);
        QVERIFY(!run(unreachable.checkSession()).has_value());
    }

    void logNeverShowsSignInBodies()
    {
        // Only these two log lines are expected: the request and the response, each naming the
        // method and the URL but no body.
        QTest::ignoreMessage(QtDebugMsg,
                             QRegularExpression(QStringLiteral("^\\[HTTP\\] --> POST .*/api/auth/login$")));
        QTest::ignoreMessage(
            QtDebugMsg, QRegularExpression(QStringLiteral("^\\[HTTP\\] <-- 200 POST .*/api/auth/login$")));
        LogCapture log;
        const auto answer = run(m_api->login(QStringLiteral("demo"), QStringLiteral("geheim")));
        QVERIFY(answer.ok());
        // The capture must have caught some lines, and none of them may contain the password.
        QVERIFY(!log.lines().isEmpty());
        QCOMPARE(log.lines().filter(QStringLiteral("geheim")), QStringList());
    }

private:
    // The client is destroyed before its AppServer, and the AppServer before the network manager
    // it was built on, because fields are destroyed in reverse order of declaration.
    TestServer m_server;
    QNetworkAccessManager m_network;
    std::unique_ptr<AppServer> m_appServer;
    std::unique_ptr<ApiClient> m_api;
};

QTEST_GUILESS_MAIN(TestApiClient)
#include "tst_api_client.moc"
