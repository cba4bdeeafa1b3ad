#include "api/api_client.h"
#include "app/app_context.h"
#include "chat_rest_fixture.h"
#include "providers/app_providers.h"
#include "root_view_fixture.h"
#include "screens/event_detail_screen.h"
#include "services/geocoder.h"
#include "test_server.h"
#include "widgets/map_environment.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;

namespace {

const QString releaseShow = QStringLiteral("kellerasseln-release-show");
const QString attendeesPath = QStringLiteral("/api/event-rsvp/103/attendees");
const QString searchPath = QStringLiteral("/geocoder/search");
// The venue of the release show, Kulturbunker Ost.
const MapPoint venue{52.5079, 13.4536};
const MapPoint leipzigHbf{51.3455, 12.3821};
const MapPoint hamburg{53.5503, 10.0007};

QCoro::Task<std::optional<MapPoint>> lookUp(Geocoder *geocoder, QString text)
{
    const std::optional<QPointF> point = co_await geocoder->lookup(std::move(text));
    if (!point)
        co_return std::nullopt;
    co_return MapPoint{point->x(), point->y()};
}

QJsonObject traveller(const QString &id, const QString &mode, QJsonObject plan = {})
{
    plan.insert(QStringLiteral("id"), id);
    plan.insert(QStringLiteral("display_name"), id.toUpper());
    plan.insert(QStringLiteral("avatar_url"), QJsonValue::Null);
    plan.insert(QStringLiteral("transport_mode"), mode);
    return plan;
}

QJsonObject pickup(const QString &name)
{
    return {{QStringLiteral("pickup_station_name"), name}};
}

} // namespace

// The event page's travel map against the test double: where the attendees' journeys start
// (stored points, the gazetteer's answers, texts too short or unknown), what the page keeps of
// its lookups, which run's points count, and when there is a map at all.
class TestEventTravelMap : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY2(m_server.start(), qPrintable(m_server.errorText())); }

    void init()
    {
        m_server.reset();
        m_shell = std::make_unique<RootViewFixture>(m_server.baseUrl());
        m_shell->signIn(ChatRestFixture::aliceToken);
        m_shell->preferences.setString(QStringLiteral("chat_user_id"), ChatRestFixture::aliceId);
        m_shell->container.overrideWith(apiClientProvider, [this](ProviderContainer &) {
            return std::make_unique<ApiClient>(m_shell->server);
        });
        m_geocoder = std::make_unique<Geocoder>(
            AppContext::network(),
            Geocoder::Settings{.baseUrl = m_server.baseUrl() + QStringLiteral("/geocoder"),
                               .contactUrl = QStringLiteral("https://station.example"),
                               .gap = 0ms});
    }

    void cleanup()
    {
        m_page.reset();
        QCoreApplication::sendPostedEvents();
        m_geocoder.reset();
        m_shell.reset();
        const QJsonArray failures = m_server.contractFailures();
        QVERIFY2(failures.isEmpty(), QJsonDocument(failures).toJson().constData());
    }

    void storedPointsAndFoundTexts();
    void foundTextsAreLookedUpOncePerPage();
    void newestRunCounts();
    void mapOnlyWithAUsableVenue_data();
    void mapOnlyWithAUsableVenue();

private:
    // Opens the release show with `attendees` as the double's list and waits for the points.
    void open(const QJsonArray &attendees)
    {
        m_server.setNextAnswer({.path = attendeesPath, .body = attendees});
        Geocoder *geocoder = m_geocoder.get();
        m_page = std::make_unique<EventDetailScreenState>(
            EventDetailScreenState::Dependencies{
                .providers = m_shell->container,
                .server = m_shell->server,
                .preferences = &m_shell->preferences,
                .router = m_shell->router,
                .snackBars = m_shell->snackBars,
                .dialogs = m_shell->dialogs,
                .providerSignIn = &m_shell->providerSignIn,
                .network = AppContext::network(),
                .stationWebsiteUrl = m_server.baseUrl() + QStringLiteral("/site"),
                .geocode = [geocoder](QString text) { return lookUp(geocoder, std::move(text)); },
                .maps = &m_maps},
            releaseShow);
        QSignalSpy resolved(m_page->travelMap(), &EventTravelMapState::pointsResolved);
        QVERIFY(resolved.wait(5000));
    }
    QStringList lookedUp()
    {
        QStringList texts;
        for (const QJsonValue &request : m_server.requests(searchPath))
            texts.append(request[u"query"][u"q"].toString());
        return texts;
    }

    TestServer m_server;
    MapEnvironment m_maps{{.styleUrl = QUrl(QStringLiteral("http://127.0.0.1:9/api/map-style")),
                           .unavailableReason = [] { return QStringLiteral("no map in this test"); }}};
    std::unique_ptr<RootViewFixture> m_shell;
    std::unique_ptr<Geocoder> m_geocoder;
    std::unique_ptr<EventDetailScreenState> m_page;
};

void TestEventTravelMap::storedPointsAndFoundTexts()
{
    QJsonObject stored = pickup(QStringLiteral("Köln"));
    stored.insert(QStringLiteral("pickup_station_lat"), 50.5);
    stored.insert(QStringLiteral("pickup_station_lng"), 7.5);
    open({traveller(QStringLiteral("car"), QStringLiteral("car"), stored),
          traveller(QStringLiteral("train"), QStringLiteral("train"),
                    {{QStringLiteral("train_station_name"), QStringLiteral("Leipzig Hbf")}}),
          traveller(QStringLiteral("short"), QStringLiteral("need_ride"), pickup(QStringLiteral("X"))),
          traveller(QStringLiteral("unknown"), QStringLiteral("need_ride"),
                    pickup(QStringLiteral("Atlantis"))),
          traveller(QStringLiteral("local"), QStringLiteral("local"))});

    const EventTravelMapState &map = *m_page->travelMap();
    QCOMPARE(map.attendeePoints(), (QHash<QString, MapPoint>{{QStringLiteral("car"), MapPoint{50.5, 7.5}},
                                                             {QStringLiteral("train"), leipzigHbf}}));
    // One character is not looked up; a stored point needs no lookup.
    QCOMPARE(lookedUp(), (QStringList{QStringLiteral("Leipzig Hbf"), QStringLiteral("Atlantis")}));
    QCOMPARE(map.geocodeCache(), (QHash<QString, MapPoint>{{QStringLiteral("Leipzig Hbf"), leipzigHbf}}));

    const std::optional<TravelMapInputs> inputs = map.inputs();
    QVERIFY(inputs);
    QCOMPARE(inputs->eventPoint, venue);
    QCOMPARE(inputs->markers.size(), 2);
    QCOMPARE(inputs->lines,
             TravelMapData::buildTravelLines(
                 venue, TravelMapData::mappedAttendees(m_page->attendees(), map.attendeePoints()),
                 map.attendeePoints()));
    QVERIFY(map.map());
}

void TestEventTravelMap::foundTextsAreLookedUpOncePerPage()
{
    const QJsonArray attendees{
        traveller(QStringLiteral("a"), QStringLiteral("need_ride"), pickup(QStringLiteral("Hamburg"))),
        traveller(QStringLiteral("b"), QStringLiteral("need_couch"), pickup(QStringLiteral("Hamburg"))),
        traveller(QStringLiteral("c"), QStringLiteral("need_sleep"), pickup(QStringLiteral("Atlantis")))};
    open(attendees);
    QCOMPARE(lookedUp(), (QStringList{QStringLiteral("Hamburg"), QStringLiteral("Atlantis")}));

    // The list loads again: the place found is known, the one not found is tried once more.
    m_server.setNextAnswer({.path = attendeesPath, .body = attendees});
    QSignalSpy resolved(m_page->travelMap(), &EventTravelMapState::pointsResolved);
    m_page->loadAttendees(QStringLiteral("103"));
    QVERIFY(resolved.wait(5000));
    QCOMPARE(lookedUp(), (QStringList{QStringLiteral("Hamburg"), QStringLiteral("Atlantis"),
                                      QStringLiteral("Atlantis")}));
    QCOMPARE(m_page->travelMap()->attendeePoints(),
             (QHash<QString, MapPoint>{{QStringLiteral("a"), hamburg}, {QStringLiteral("b"), hamburg}}));
}

void TestEventTravelMap::newestRunCounts()
{
    open({});
    // The first run waits for a slow answer; the second one needs no lookup and ends first.
    m_server.setNextAnswer(
        {.path = searchPath,
         .body = QJsonArray{QJsonObject{{QStringLiteral("lat"), QStringLiteral("53.5503")},
                                        {QStringLiteral("lon"), QStringLiteral("10.0007")}}},
         .delayMs = 400});
    m_server.setNextAnswer({.path = attendeesPath,
                            .body = QJsonArray{traveller(QStringLiteral("old"), QStringLiteral("need_ride"),
                                                         pickup(QStringLiteral("Hamburg")))}});
    QSignalSpy resolved(m_page->travelMap(), &EventTravelMapState::pointsResolved);
    QCoro::waitFor(m_page->loadAttendees(QStringLiteral("103")));
    QTRY_COMPARE(m_server.requests(searchPath).size(), 1);

    QJsonObject stored = pickup(QStringLiteral("Köln"));
    stored.insert(QStringLiteral("pickup_station_lat"), 50.9384);
    stored.insert(QStringLiteral("pickup_station_lng"), 6.9599);
    m_server.setNextAnswer(
        {.path = attendeesPath,
         .body = QJsonArray{traveller(QStringLiteral("new"), QStringLiteral("car"), stored)}});
    QCoro::waitFor(m_page->loadAttendees(QStringLiteral("103")));
    QTRY_COMPARE(resolved.size(), 1);
    const QHash<QString, MapPoint> newest{{QStringLiteral("new"), MapPoint{50.9384, 6.9599}}};
    QCOMPARE(m_page->travelMap()->attendeePoints(), newest);

    // The slow answer still fills the page's cache, but its run's points are stale.
    QTRY_VERIFY(m_page->travelMap()->geocodeCache().contains(QStringLiteral("Hamburg")));
    QTest::qWait(50);
    QCOMPARE(resolved.size(), 1);
    QCOMPARE(m_page->travelMap()->attendeePoints(), newest);
}

void TestEventTravelMap::mapOnlyWithAUsableVenue_data()
{
    QTest::addColumn<QJsonValue>("latitude");
    QTest::addColumn<bool>("section");
    QTest::addColumn<bool>("map");

    QTest::newRow("usable") << QJsonValue(QStringLiteral("52.5")) << true << true;
    QTest::newRow("infinite") << QJsonValue(QStringLiteral("inf")) << true << false;
    QTest::newRow("unreadable") << QJsonValue(QStringLiteral("Nord")) << true << false;
    QTest::newRow("none") << QJsonValue(QJsonValue::Null) << false << false;
}

void TestEventTravelMap::mapOnlyWithAUsableVenue()
{
    QFETCH(QJsonValue, latitude);
    QFETCH(bool, section);
    QFETCH(bool, map);

    const QJsonObject event{{QStringLiteral("id"), QStringLiteral("103")},
                            {QStringLiteral("title"), QStringLiteral("Kellerasseln Release-Show")},
                            {QStringLiteral("slug"), releaseShow},
                            {QStringLiteral("start_date"), QStringLiteral("2030-09-20")},
                            {QStringLiteral("location_name"), QStringLiteral("Kulturbunker Ost")},
                            {QStringLiteral("location_lat"), latitude},
                            {QStringLiteral("location_lon"), QStringLiteral("13.4")}};
    m_server.setNextAnswer({.path = QStringLiteral("/api/events/") + releaseShow, .body = event});
    open({traveller(QStringLiteral("t"), QStringLiteral("train"),
                    {{QStringLiteral("train_station_name"), QStringLiteral("Leipzig Hbf")}})});
    QCOMPARE(m_page->travelMap()->showSection(), section);
    QCOMPARE(m_page->travelMap()->map() != nullptr, map);
    QCOMPARE(m_page->travelMap()->inputs().has_value(), map);
}

QTEST_GUILESS_MAIN(TestEventTravelMap)
#include "tst_event_travel_map.moc"
