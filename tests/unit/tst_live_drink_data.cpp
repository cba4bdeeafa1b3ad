/*
 * Checks how the drink records are read from JSON and how the three LiveDrinkData fetches behave
 * against the test server. BeerCheckin and EventLocation lists are all or nothing: one bad element
 * empties the list. Gathering reading is lenient and fills defaults. One AppServer is built in
 * initTestCase on the server's base URL and reads the token from in-memory preferences. init
 * resets the server and clears the preferences before each test, so every test starts without a
 * token. The fetch tests rely on the server's default payloads and then inspect the recorded
 * requests' headers.
 */
#include "api/app_server.h"
#include "app/app_context.h"
#include "data/beer_checkin.h"
#include "data/event_location.h"
#include "data/gathering.h"
#include "memory_preferences.h"
#include "platform/session_keys.h"
#include "providers/live_drink_data.h"
#include "test_server.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <memory>

namespace {

// QJsonDocument::fromJson gives a null document on malformed text, and its array() is then empty.
// A typo in the test JSON therefore shows up as an empty list, not as a crash.
QJsonArray array(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).array();
}

QJsonObject object(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

// Keeps the order in which the fetch returned the gatherings, so the comparisons below also check
// that order.
QStringList ids(const QList<Gathering> &gatherings)
{
    QStringList list;
    for (const Gathering &gathering : gatherings)
        list.append(gathering.id);
    return list;
}

} // namespace

// Registers TestServer::Answer with the meta-type system so it can be used as a QTest data column.
Q_DECLARE_METATYPE(TestServer::Answer)

// The drink records as read from the server's JSON, and the three fetches against the double.
class TestLiveDrinkData : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void checkinNumbers_data();
    void checkinNumbers();
    void checkinDefaults();
    void checkinListIsAllOrNothing_data();
    void checkinListIsAllOrNothing();
    void venueListIsAllOrNothing_data();
    void venueListIsAllOrNothing();
    void gatheringIsLenient();
    void gatheringVisibility_data();
    void gatheringVisibility();

    void checkinsAndVenuesAreFetchedWithoutToken();
    void gatheringsNeedAToken();
    void gatheringsSendTheTokenAndKeepTheVisible();
    void failuresGiveEmptyLists_data();
    void failuresGiveEmptyLists();

private:
    TestServer m_server;
    MemoryPreferences m_preferences;
    std::unique_ptr<AppServer> m_appServer;
};

void TestLiveDrinkData::initTestCase()
{
    QVERIFY2(m_server.start(), qPrintable(m_server.errorText()));
    // The AppServer reads the session token from m_preferences. Tests sign in simply by storing a
    // token there before fetching.
    m_appServer = std::make_unique<AppServer>(AppContext::network(), &m_preferences, m_server.baseUrl());
}

void TestLiveDrinkData::init()
{
    m_server.reset();
    m_preferences.clear();
}

void TestLiveDrinkData::checkinNumbers_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<double>("lat");
    QTest::addColumn<qint64>("ts");

    // lat and ts may be JSON numbers or numeric strings. Strings that are not numbers and missing
    // keys both give 0. A fractional ts is cut, not rounded: 1700000000.9 becomes 1700000000.
    QTest::newRow("numbers") << QByteArray(R"({"client_id":"c","lat":51.5,"ts":1700000000})") << 51.5
                             << qint64(1700000000);
    QTest::newRow("texts") << QByteArray(R"({"client_id":"c","lat":"51.25","ts":"1700000001"})") << 51.25
                           << qint64(1700000001);
    QTest::newRow("text no number") << QByteArray(R"({"client_id":"c","lat":"nah","ts":"bald"})") << 0.0
                                    << qint64(0);
    QTest::newRow("missing") << QByteArray(R"({"client_id":"c"})") << 0.0 << qint64(0);
    QTest::newRow("fraction cut") << QByteArray(R"({"client_id":"c","ts":1700000000.9})") << 0.0
                                  << qint64(1700000000);
}

void TestLiveDrinkData::checkinNumbers()
{
    QFETCH(QByteArray, json);
    const std::optional<BeerCheckin> checkin = BeerCheckin::fromJson(object(json));
    QVERIFY(checkin);
    QTEST(checkin->lat, "lat");
    QTEST(checkin->ts, "ts");
}

void TestLiveDrinkData::checkinDefaults()
{
    // A null drink falls back to "beer", while a null display_name stays absent instead of
    // becoming an empty string.
    const std::optional<BeerCheckin> checkin =
        BeerCheckin::fromJson(object(R"({"client_id":"c","drink":null,"display_name":null,"at_home":true})"));
    QVERIFY(checkin);
    QCOMPARE(checkin->drink, QStringLiteral("beer"));
    QCOMPARE(checkin->displayName, std::nullopt);
    QCOMPARE(checkin->atHome, std::optional<bool>(true));
}

void TestLiveDrinkData::checkinListIsAllOrNothing_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<int>("count");

    // One bad element empties the whole list rather than being dropped. Causes include a missing
    // client_id, a number where text is expected, text where a bool is expected, or an element
    // that is not an object. The "good" row shows that an extra drink_subtype is accepted.
    QTest::newRow("good") << QByteArray(R"([{"client_id":"a"},{"client_id":"b","drink_subtype":"pils"}])")
                          << 2;
    QTest::newRow("no client id") << QByteArray(R"([{"client_id":"a"},{"display_name":"B"}])") << 0;
    QTest::newRow("number client id") << QByteArray(R"([{"client_id":7}])") << 0;
    QTest::newRow("number name") << QByteArray(R"([{"client_id":"a","display_name":3}])") << 0;
    QTest::newRow("text at home") << QByteArray(R"([{"client_id":"a","at_home":"ja"}])") << 0;
    QTest::newRow("no object") << QByteArray(R"([{"client_id":"a"},5])") << 0;
}

void TestLiveDrinkData::checkinListIsAllOrNothing()
{
    QFETCH(QByteArray, json);
    QTEST(int(BeerCheckin::listFromJson(array(json)).size()), "count");
}

void TestLiveDrinkData::venueListIsAllOrNothing_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<int>("count");

    // latitude may be a numeric string and slug may be null. today_events must be an array whose
    // elements are all objects; an array of numbers or a plain object fails the list.
    QTest::newRow("good") << QByteArray(R"([{"name":"A","latitude":"51.5","slug":null,"today_events":[{}]}])")
                          << 1;
    QTest::newRow("no name") << QByteArray(R"([{"name":"A"},{"latitude":1}])") << 0;
    QTest::newRow("number slug") << QByteArray(R"([{"name":"A","slug":4}])") << 0;
    QTest::newRow("events not objects") << QByteArray(R"([{"name":"A","today_events":[1]}])") << 0;
    QTest::newRow("events an object") << QByteArray(R"([{"name":"A","today_events":{}}])") << 0;
}

void TestLiveDrinkData::venueListIsAllOrNothing()
{
    QFETCH(QByteArray, json);
    QTEST(int(EventLocation::listFromJson(array(json)).size()), "count");
}

void TestLiveDrinkData::gatheringIsLenient()
{
    // The number id becomes "77" and participantCount "2" becomes 2. The number 3 in inventory
    // becomes "3". The "x" participant is dropped, leaving two. The unparsable joinedAt becomes
    // empty. Missing status, displayName, placeType and drink take the defaults checked below.
    const Gathering gathering = Gathering::fromJson(object(
        R"({"id":77,"participantCount":"2","inventory":["bier",3],"participants":[{"joinedAt":"gestern"},"x",
            {"clientId":"c","drinksSinceStart":"4","joinedAt":"2030-06-10T18:00:00.000Z","drink":null}]})"));
    QCOMPARE(gathering.id, QStringLiteral("77"));
    QCOMPARE(gathering.status, QStringLiteral("active"));
    QCOMPARE(gathering.displayName, QStringLiteral("Crew"));
    QCOMPARE(gathering.placeType, QStringLiteral("city"));
    QCOMPARE(gathering.participantCount, 2);
    QCOMPARE(gathering.inventory, QStringList({QStringLiteral("bier"), QStringLiteral("3")}));
    QCOMPARE(gathering.participants.size(), 2);
    QCOMPARE(gathering.participants[0].joinedAt, std::nullopt);
    QCOMPARE(gathering.participants[0].displayName, QStringLiteral("Crew"));
    QCOMPARE(gathering.participants[1].drinksSinceStart, 4);
    QCOMPARE(gathering.participants[1].drink, QStringLiteral("beer"));
    QCOMPARE(gathering.participants[1].joinedAt->toUTC(),
             QDateTime(QDate(2030, 6, 10), QTime(18, 0), Qt::UTC));
}

void TestLiveDrinkData::gatheringVisibility_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("own");
    QTest::addColumn<bool>("visible");

    // Without a status, a participantCount of 2 is visible. An active gathering with a single
    // participant is not. A pending gathering is visible only when the own id is its creator or
    // among its participants, and an empty own id matches nobody. An ended gathering is hidden
    // whatever its count.
    QTest::newRow("no status, two") << QByteArray(R"({"participantCount":"2"})") << QString() << true;
    QTest::newRow("active, one") << QByteArray(R"({"status":"active","participantCount":1})") << QString()
                                 << false;
    QTest::newRow("pending, creator")
        << QByteArray(R"({"status":"pending","creatorClientId":"me"})") << QStringLiteral("me") << true;
    QTest::newRow("pending, participant")
        << QByteArray(R"({"status":"pending","participants":[{"clientId":"me"}]})") << QStringLiteral("me")
        << true;
    QTest::newRow("pending, stranger")
        << QByteArray(R"({"status":"pending","creatorClientId":"x"})") << QStringLiteral("me") << false;
    QTest::newRow("pending, no own id")
        << QByteArray(R"({"status":"pending","creatorClientId":""})") << QString() << false;
    QTest::newRow("ended") << QByteArray(R"({"status":"ended","participantCount":5})") << QString() << false;
}

void TestLiveDrinkData::gatheringVisibility()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, own);
    QTEST(Gathering::fromJson(object(json)).visibleTo(own), "visible");
}

void TestLiveDrinkData::checkinsAndVenuesAreFetchedWithoutToken()
{
    // A token is stored on purpose: these two fetches must still send no authorization header.
    m_preferences.setValue(QString(SessionKeys::token), QStringLiteral("test-token-alice"));
    const QList<BeerCheckin> checkins =
        QCoro::waitFor(LiveDrinkData::fetchBeerCheckins(m_appServer.get(), RequestCancellation())).value();
    const QList<EventLocation> venues =
        QCoro::waitFor(LiveDrinkData::fetchTodayEventLocations(m_appServer.get(), RequestCancellation()))
            .value();
    QCOMPARE(checkins.size(), 4);
    QCOMPARE(checkins[1].displayName, QStringLiteral("Jule"));
    QCOMPARE(checkins[1].lat, 51.5301);
    QCOMPARE(venues.size(), 2);
    QCOMPARE(venues[1].latitude, 51.4);
    for (const QString &path :
         {QStringLiteral("/api/beer-checkins"), QStringLiteral("/api/beer-map-locations")}) {
        const QJsonArray requests = m_server.requests(path);
        QCOMPARE(requests.size(), 1);
        const QJsonObject headers = requests[0][QStringLiteral("headers")].toObject();
        QCOMPARE(headers[QStringLiteral("accept")].toString(), QStringLiteral("application/json"));
        QVERIFY(!headers.contains(QStringLiteral("authorization")));
    }
    // The server records requests that break its API contract; there must be none.
    QCOMPARE(m_server.contractFailures().size(), 0);
}

void TestLiveDrinkData::gatheringsNeedAToken()
{
    // Without a stored token, the fetch gives ok() with an empty list and makes no request at all.
    const ApiResult<QList<Gathering>> gatherings = QCoro::waitFor(
        LiveDrinkData::fetchVisibleGatherings(m_appServer.get(), &m_preferences, RequestCancellation()));
    QVERIFY(gatherings.ok());
    QVERIFY(gatherings.value().isEmpty());
    QCOMPARE(m_server.requests(QStringLiteral("/api/gatherings")).size(), 0);
}

void TestLiveDrinkData::gatheringsSendTheTokenAndKeepTheVisible()
{
    m_preferences.setValue(QString(SessionKeys::token), QStringLiteral("test-token-alice"));
    const QList<Gathering> stranger =
        QCoro::waitFor(
            LiveDrinkData::fetchVisibleGatherings(m_appServer.get(), &m_preferences, RequestCancellation()))
            .value();
    // The stored client id has spaces around it. g-78 appears only on this second fetch, so the id
    // is matched after trimming.
    m_preferences.setValue(QString(SessionKeys::beerClientId), QStringLiteral(" client-bernd-2 "));
    const QList<Gathering> creator =
        QCoro::waitFor(
            LiveDrinkData::fetchVisibleGatherings(m_appServer.get(), &m_preferences, RequestCancellation()))
            .value();
    QCOMPARE(ids(stranger), QStringList{QStringLiteral("g-77")});
    QCOMPARE(ids(creator), QStringList({QStringLiteral("g-77"), QStringLiteral("g-78")}));
    QCOMPARE(stranger[0].participants.size(), 2);
    // Request [0] is the first fetch, made before the client id was stored. The token alone
    // decides the authorization header.
    const QJsonObject headers =
        m_server.requests(QStringLiteral("/api/gatherings"))[0][QStringLiteral("headers")].toObject();
    QCOMPARE(headers[QStringLiteral("authorization")].toString(), QStringLiteral("Bearer test-token-alice"));
    QCOMPARE(headers[QStringLiteral("accept")].toString(), QStringLiteral("application/json"));
    // The fetch is a request without a body, so no content-type header is sent.
    QVERIFY(!headers.contains(QStringLiteral("content-type")));
}

void TestLiveDrinkData::failuresGiveEmptyLists_data()
{
    QTest::addColumn<TestServer::Answer>("answer");

    const QString path = QStringLiteral("/api/beer-checkins");
    // Four failure forms: status 500, an object where an array is expected, unparsable text, and
    // an array with one element lacking client_id. Each must give ok() with an empty list rather
    // than an error.
    QTest::newRow("500") << TestServer::Answer{.path = path, .status = 500, .body = QJsonArray()};
    QTest::newRow("object") << TestServer::Answer{.path = path, .body = QJsonObject()};
    QTest::newRow("broken") << TestServer::Answer{.path = path, .raw = QStringLiteral("[{")};
    QTest::newRow("one bad") << TestServer::Answer{.path = path, .body = array(R"([{"client_id":"a"},{}])")};
}

void TestLiveDrinkData::failuresGiveEmptyLists()
{
    QFETCH(TestServer::Answer, answer);
    m_server.setNextAnswer(answer);
    const ApiResult<QList<BeerCheckin>> checkins =
        QCoro::waitFor(LiveDrinkData::fetchBeerCheckins(m_appServer.get(), RequestCancellation()));
    QVERIFY(checkins.ok());
    QVERIFY(checkins.value().isEmpty());
    // Exactly one request per failure shows the fetch does not retry.
    QCOMPARE(m_server.requests(answer.path).size(), 1);
}

QTEST_MAIN(TestLiveDrinkData)
#include "tst_live_drink_data.moc"
