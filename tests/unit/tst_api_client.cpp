#include "api/api_client.h"
#include "api/app_server.h"
#include "test_server.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

namespace {

template <typename T> T run(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

QStringList keysOf(const QJsonValue &object)
{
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
        m_appServer = std::make_unique<AppServer>(m_network, nullptr, m_server.baseUrl());
        m_api = std::make_unique<ApiClient>(*m_appServer);
    }

    void init() { m_server.reset(); }

    void cleanup()
    {
        // Every request the client sent must match its contract.
        const QJsonArray failures = m_server.contractFailures();
        QVERIFY2(failures.isEmpty(), QJsonDocument(failures).toJson().constData());
    }

    void getEventsSendsRangeAndReadsTheList()
    {
        const auto events = run(m_api->getEvents(QStringLiteral("2030-06-01"), QStringLiteral("2030-07-31")));
        QVERIFY2(events.ok(), qPrintable(events.error()));
        QCOMPARE(events.value().size(), 2);

        const QJsonArray sent = m_server.requests(QStringLiteral("/api/events"));
        QCOMPARE(sent.size(), 1);
        const QJsonObject request = sent.first().toObject();
        QCOMPARE(request[u"method"].toString(), u"GET"_qs);
        QCOMPARE(request[u"query"][u"from"].toString(), u"2030-06-01"_qs);
        QCOMPARE(request[u"query"][u"to"].toString(), u"2030-07-31"_qs);
        QCOMPARE(request[u"headers"][u"accept"].toString(), u"application/json"_qs);
        QVERIFY(!request[u"headers"].toObject().contains(u"authorization"));
    }

    void getEventsWithoutEndSendsOnlyFrom()
    {
        const auto events = run(m_api->getEvents(QStringLiteral("2030-01-01")));
        QVERIFY(events.ok());
        QCOMPARE(keysOf(m_server.requests(QStringLiteral("/api/events")).first()[u"query"]),
                 QStringList{u"from"_qs});
    }

    void getEventsAnswerShapes_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("ok");
        QTest::newRow("events null") << u"{\"events\": null}"_qs << 0 << true;
        QTest::newRow("events missing") << u"{}"_qs << 0 << true;
        QTest::newRow("plain list") << u"[{\"id\": 1}, {\"id\": 2}]"_qs << 2 << true;
        QTest::newRow("events list") << u"{\"events\": [{\"id\": 1}]}"_qs << 1 << true;
        QTest::newRow("events not a list") << u"{\"events\": 5}"_qs << 0 << false;
        QTest::newRow("element not an object") << u"[1]"_qs << 0 << false;
        QTest::newRow("broken json") << u"{\"events\": ["_qs << 0 << false;
    }

    void getEventsAnswerShapes()
    {
        QFETCH(QString, raw);
        QFETCH(int, count);
        QFETCH(bool, ok);
        m_server.setNextAnswer({.path = u"/api/events"_qs, .raw = raw});
        const auto events = run(m_api->getEvents(QStringLiteral("2030-01-01")));
        QCOMPARE(events.ok(), ok);
        if (ok)
            QCOMPARE(events.value().size(), count);
        else
            QVERIFY(!events.error().isEmpty());
    }

    void getEventReadsTheEventMember()
    {
        const auto event = run(m_api->getEvent(QStringLiteral("punk-im-park-2030")));
        QVERIFY2(event.ok(), qPrintable(event.error()));
        QCOMPARE(event.value()[u"slug"].toString(), u"punk-im-park-2030"_qs);
    }

    void getEventTakesAWholeObjectWithoutEventMember()
    {
        m_server.setNextAnswer({.path = u"/api/events/x"_qs, .body = QJsonObject{{u"id"_qs, 7}}});
        const auto event = run(m_api->getEvent(QStringLiteral("x")));
        QVERIFY(event.ok());
        QCOMPARE(event.value()[u"id"].toInt(), 7);
    }

    void getEventRejectsAListAnswer()
    {
        m_server.setNextAnswer({.path = u"/api/events/x"_qs, .body = QJsonArray{QJsonObject{}}});
        const auto event = run(m_api->getEvent(QStringLiteral("x")));
        QVERIFY(!event.ok());
        QCOMPARE(event.error(), u"Unexpected response format"_qs);
    }

    void getEventFailsOnNotFound()
    {
        const auto event = run(m_api->getEvent(QStringLiteral("gibt-es-nicht")));
        QVERIFY(!event.ok());
        QVERIFY(event.error().contains(u"404"));
    }

    void slugIsSentAsOneSegment()
    {
        const QString slug = QStringLiteral("ac/dc?live=1#x+y");
        m_server.setNextAnswer(
            {.path = u"/api/events/"_qs + QString::fromLatin1(QUrl::toPercentEncoding(slug)),
             .body = QJsonObject{{u"event"_qs, QJsonObject{{u"id"_qs, 1}}}}});
        const auto event = run(m_api->getEvent(slug));
        QVERIFY2(event.ok(), qPrintable(event.error()));
        const QJsonObject request = m_server.requests().last().toObject();
        QCOMPARE(request[u"query"].toObject().size(), 0);
        QCOMPARE(QUrl::fromPercentEncoding(request[u"path"].toString().toUtf8()), u"/api/events/"_qs + slug);
    }

    void getBandsSearch_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("queryKeys");
        QTest::addColumn<int>("count");
        QTest::newRow("empty search sends none") << QString() << QStringList() << 3;
        QTest::newRow("search filters") << u"kappe"_qs << QStringList{u"search"_qs} << 1;
        QTest::newRow("plus survives") << u"C+"_qs << QStringList{u"search"_qs} << 0;
    }

    void getBandsSearch()
    {
        QFETCH(QString, search);
        QFETCH(QStringList, queryKeys);
        QFETCH(int, count);
        const auto bands = run(m_api->getBands(search));
        QVERIFY2(bands.ok(), qPrintable(bands.error()));
        QCOMPARE(bands.value().size(), count);
        const QJsonObject request = m_server.requests(QStringLiteral("/api/bands")).first().toObject();
        QCOMPARE(keysOf(request[u"query"]), queryKeys);
        if (!search.isEmpty())
            QCOMPARE(request[u"query"][u"search"].toString(), search);
    }

    void detailsReturnTheObjectUnchanged()
    {
        const auto band = run(m_api->getBandDetail(QStringLiteral("stahlkappe")));
        QVERIFY2(band.ok(), qPrintable(band.error()));
        QCOMPARE(band.value()[u"band"][u"name"].toString(), u"Stahlkappe"_qs);

        const auto venue = run(m_api->getLocationDetail(QStringLiteral("kulturbunker-ost")));
        QVERIFY2(venue.ok(), qPrintable(venue.error()));
        QVERIFY(!venue.value().isEmpty());
        QCOMPARE(m_server.requests().last()[u"path"].toString(), u"/api/locations/kulturbunker-ost"_qs);
    }

    void getNowPlayingReadsObjectOrFirstOfList()
    {
        const auto home =
            run(m_api->getNowPlaying(QUrl(m_server.baseUrl() + u"/api/nowplaying/radio-kalvory"_qs)));
        QVERIFY2(home.ok(), qPrintable(home.error()));
        QVERIFY(home.value().contains(u"station"));

        m_server.setNextAnswer({.path = u"/kellerfunk/api/nowplaying"_qs,
                                .body = QJsonArray{QJsonObject{{u"n"_qs, 1}}, QJsonObject{{u"n"_qs, 2}}}});
        const auto first =
            run(m_api->getNowPlaying(QUrl(m_server.baseUrl() + u"/kellerfunk/api/nowplaying"_qs)));
        QVERIFY(first.ok());
        QCOMPARE(first.value()[u"n"].toInt(), 1);

        // A plain request: none of the REST client's headers.
        const QJsonObject request =
            m_server.requests(QStringLiteral("/kellerfunk/api/nowplaying")).first().toObject();
        QVERIFY(!request[u"headers"].toObject().contains(u"authorization"));
        QVERIFY(!request[u"headers"].toObject().contains(u"content-type"));
    }

    void getNowPlayingFailsOnEmptyList()
    {
        m_server.setNextAnswer({.path = u"/bruchwelle/api/nowplaying"_qs, .body = QJsonArray{}});
        const auto empty =
            run(m_api->getNowPlaying(QUrl(m_server.baseUrl() + u"/bruchwelle/api/nowplaying"_qs)));
        QVERIFY(!empty.ok());
    }

    void sendWunschOptionalMembers_data()
    {
        QTest::addColumn<std::optional<QString>>("message");
        QTest::addColumn<QString>("artist");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("keys");
        const QStringList base{u"name"_qs, u"stationId"_qs, u"w1"_qs};
        QTest::newRow("bare") << std::optional<QString>() << QString() << QString() << base;
        QTest::newRow("message and both parts")
            << std::optional<QString>(u"Grüße"_qs) << u"Slime"_qs << u"Hey Punk"_qs
            << QStringList{u"message"_qs, u"name"_qs,     u"stationId"_qs,
                           u"w1"_qs,      u"w1Artist"_qs, u"w1Title"_qs};
        QTest::newRow("empty artist left out")
            << std::optional<QString>() << QString() << u"Hey Punk"_qs
            << QStringList{u"name"_qs, u"stationId"_qs, u"w1"_qs, u"w1Title"_qs};
    }

    void sendWunschOptionalMembers()
    {
        QFETCH(std::optional<QString>, message);
        QFETCH(QString, artist);
        QFETCH(QString, title);
        QFETCH(QStringList, keys);
        const auto answer = run(m_api->sendWunsch({.message = message,
                                                   .name = u"Alice"_qs,
                                                   .stationId = u"radio-kalvory"_qs,
                                                   .w1 = artist + u" - "_qs + title,
                                                   .w1Artist = artist,
                                                   .w1Title = title}));
        QVERIFY2(answer.ok(), qPrintable(answer.error()));
        const QJsonObject request = m_server.requests(QStringLiteral("/api/wunschbox")).first().toObject();
        QCOMPARE(request[u"method"].toString(), u"POST"_qs);
        QCOMPARE(request[u"headers"][u"content-type"].toString(), u"application/json"_qs);
        QCOMPARE(keysOf(request[u"body"]), keys);
        if (message)
            QCOMPARE(request[u"body"][u"message"].toString(), *message);
    }

    void loginAnswers()
    {
        const auto accepted = run(m_api->login(QStringLiteral("demo"), QStringLiteral("demo123")));
        QVERIFY(accepted.ok());
        QCOMPARE(accepted.value()[u"success"].toBool(), true);

        const auto refused = run(m_api->login(QStringLiteral("demo"), QStringLiteral("falsch")));
        QVERIFY(refused.ok());
        QCOMPARE(refused.value()[u"success"].toBool(), false);
        QCOMPARE(keysOf(m_server.requests(QStringLiteral("/api/auth/login")).first()[u"body"]),
                 (QStringList{u"password"_qs, u"username"_qs}));
    }

    void statusOutside2xxIsAnError()
    {
        m_server.setNextAnswer({.method = u"POST"_qs,
                                .path = u"/api/auth/login"_qs,
                                .status = 500,
                                .body = QJsonObject{{u"success"_qs, true}}});
        const auto answer = run(m_api->login(QStringLiteral("demo"), QStringLiteral("demo123")));
        QVERIFY(!answer.ok());
        QVERIFY(answer.error().contains(u"500"));
    }

    void checkSessionGivesNothingOnFailure()
    {
        const auto session = run(m_api->checkSession());
        QVERIFY(session.has_value());
        QCOMPARE(session->value(u"loggedIn").toBool(), false);

        m_server.setNextAnswer({.path = u"/api/auth/session"_qs, .status = 503, .body = QJsonObject{}});
        QVERIFY(!run(m_api->checkSession()).has_value());

        m_server.setNextAnswer({.path = u"/api/auth/session"_qs, .raw = u"<html>"_qs});
        QVERIFY(!run(m_api->checkSession()).has_value());

        const AppServer nowhere(m_network, nullptr, QStringLiteral("http://127.0.0.1:1"));
        ApiClient unreachable(nowhere);
        QVERIFY(!run(unreachable.checkSession()).has_value());
    }

    void logNeverShowsSignInBodies()
    {
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^\\[HTTP\\] --> POST .*/api/auth/login$"_qs));
        QTest::ignoreMessage(QtDebugMsg,
                             QRegularExpression(u"^\\[HTTP\\] <-- 200 POST .*/api/auth/login$"_qs));
        QTest::failOnWarning(QRegularExpression(u"geheim"_qs));
        const auto answer = run(m_api->login(QStringLiteral("demo"), QStringLiteral("geheim")));
        QVERIFY(answer.ok());
    }

private:
    TestServer m_server;
    QNetworkAccessManager m_network;
    std::unique_ptr<AppServer> m_appServer;
    std::unique_ptr<ApiClient> m_api;
};

QTEST_GUILESS_MAIN(TestApiClient)
#include "tst_api_client.moc"
