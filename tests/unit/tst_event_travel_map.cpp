/*
 * Checks how the event page's travel map turns attendees' travel plans into map points, with the
 * fixture's test server answering both the attendee list and the geocoder's searches. Each test
 * queues answers with setNextAnswer and opens the page through open(), which plugs a
 * Geocoder-backed geocode callback into the page's dependencies and waits for pointsResolved. The
 * test then compares the resolved points, the page's geocode cache and the search texts the server
 * recorded. init builds a fresh Geocoder aimed at the server for every test, and cleanup finishes
 * the fixture before dropping it.
 */
#include "app/app_context.h"
#include "event_page_fixture.h"
#include "screens/events/event_detail_screen.h"
#include "services/events/geocoder.h"
#include "widgets/map_environment.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;

namespace {

const QString releaseShow = QStringLiteral("kellerasseln-release-show");
const QString attendeesPath = QStringLiteral("/api/event-rsvp/103/attendees");
// lookedUp() and the held answer in newestRunCounts both match the geocoder's requests by this
// path.
const QString searchPath = QStringLiteral("/geocoder/search");
// The venue of the release show, Kulturbunker Ost.
const MapPoint venue{52.5079, 13.4536};
// The tests compare resolved points against these with exact equality, so they have to match what
// the double returns for "Leipzig Hbf" and "Hamburg".
const MapPoint leipzigHbf{51.3455, 12.3821};
const MapPoint hamburg{53.5503, 10.0007};

// Adapts Geocoder's QPointF answer to MapPoint: x becomes the first field and y the second, with
// no reordering. The text is taken by value so the coroutine frame owns it across the suspension.
QCoro::Task<std::optional<MapPoint>> lookUp(Geocoder *geocoder, QString text)
{
    const std::optional<QPointF> point = co_await geocoder->lookup(std::move(text));
    // A text the geocoder cannot place yields nullopt, and that attendee gets no point ("Atlantis"
    // in the tests).
    if (!point)
        co_return std::nullopt;
    co_return MapPoint{point->x(), point->y()};
}

// Builds one attendee whose id also serves, upper-cased, as display name ("car" shows as "CAR").
// The four keys set here overwrite same-named keys in `plan`, which carries the mode-specific
// station fields.
QJsonObject traveller(const QString &id, const QString &mode, QJsonObject plan = {})
{
    plan.insert(QStringLiteral("id"), id);
    plan.insert(QStringLiteral("display_name"), id.toUpper());
    plan.insert(QStringLiteral("avatar_url"), QJsonValue::Null);
    plan.insert(QStringLiteral("transport_mode"), mode);
    return plan;
}

// A pickup place with only a name and no coordinates, so the page has to geocode it.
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
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_fx.start(&error), qPrintable(error));
    }

    void init()
    {
        m_fx.signIn();
        // A new Geocoder per test, so no answers carry over between tests; its base URL sends
        // lookups to the double.
        m_geocoder = std::make_unique<Geocoder>(
            AppContext::network(),
            Geocoder::Settings{.baseUrl = m_fx.server.baseUrl() + QStringLiteral("/geocoder"),
                               .contactUrl = QStringLiteral("https://station.example"),
                               .gap = 0ms});
    }

    void cleanup()
    {
        // The message is checked only after the geocoder is reset, because a failing QVERIFY
        // returns at once and would otherwise skip the reset.
        const QString refused = m_fx.finish();
        m_geocoder.reset();
        QVERIFY2(refused.isEmpty(), qPrintable(refused));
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
        // Queued before opening because opening the page loads the attendee list.
        m_fx.server.setNextAnswer({.path = attendeesPath, .body = attendees});
        Geocoder *geocoder = m_geocoder.get();
        EventDetailScreenState::Dependencies deps = m_fx.dependencies();
        // Captures the raw pointer, which stays valid until cleanup resets m_geocoder.
        deps.geocode = [geocoder](QString text) { return lookUp(geocoder, std::move(text)); };
        deps.maps = &m_maps;
        m_page = &m_fx.open(releaseShow, std::move(deps));
        // The spy exists only after open returns, so this relies on pointsResolved being emitted
        // later from the event loop; wait fails after five seconds.
        QSignalSpy resolved(m_page->travelMap(), &EventTravelMapState::pointsResolved);
        QVERIFY(resolved.wait(5000));
    }
    // The q parameter of every search the double saw, in the recorded order; the record keeps
    // growing across reloads within one test.
    QStringList lookedUp()
    {
        QStringList texts;
        for (const QJsonValue &request : m_fx.server.requests(searchPath))
            texts.append(request[u"query"][u"q"].toString());
        return texts;
    }

    EventPageFixture m_fx;
    MapEnvironment m_maps{{.styleUrl = QUrl(QStringLiteral("http://127.0.0.1:9/api/map-style")),
                           .unavailableReason = [] { return QStringLiteral("no map in this test"); }}};
    std::unique_ptr<Geocoder> m_geocoder;
    // Not owned: set by open() from the reference the fixture returns.
    EventDetailScreenState *m_page = nullptr;
};

// Five attendees, one per start case: a stored point, a found station, a one-character text, an
// unknown place, and a local attendee with no place at all.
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
    // Only the car (stored 50.5, 7.5) and the train (looked up) get points; the other three are
    // absent, not null entries.
    QCOMPARE(map.attendeePoints(), (QHash<QString, MapPoint>{{QStringLiteral("car"), MapPoint{50.5, 7.5}},
                                                             {QStringLiteral("train"), leipzigHbf}}));
    // One character is not looked up; a stored point needs no lookup.
    QCOMPARE(lookedUp(), (QStringList{QStringLiteral("Leipzig Hbf"), QStringLiteral("Atlantis")}));
    // Only found texts are cached: "Atlantis" found nothing, and "Köln" was never looked up
    // because its point was stored.
    QCOMPARE(map.geocodeCache(), (QHash<QString, MapPoint>{{QStringLiteral("Leipzig Hbf"), leipzigHbf}}));

    // Inputs exist because the default event answer has a usable venue, whose point is `venue`.
    const std::optional<TravelMapInputs> inputs = map.inputs();
    QVERIFY(inputs);
    QCOMPARE(inputs->eventPoint, venue);
    // One marker per mapped attendee.
    QCOMPARE(inputs->markers.size(), 2);
    // Compared with what TravelMapData builds from the same attendees and points, so this checks
    // the page's wiring and not the line geometry.
    QCOMPARE(inputs->lines,
             TravelMapData::buildTravelLines(
                 venue, TravelMapData::mappedAttendees(m_page->attendees(), map.attendeePoints()),
                 map.attendeePoints()));
    QVERIFY(map.map());
}

// "a" and "b" share "Hamburg", so one lookup has to serve both.
void TestEventTravelMap::foundTextsAreLookedUpOncePerPage()
{
    const QJsonArray attendees{
        traveller(QStringLiteral("a"), QStringLiteral("need_ride"), pickup(QStringLiteral("Hamburg"))),
        traveller(QStringLiteral("b"), QStringLiteral("need_couch"), pickup(QStringLiteral("Hamburg"))),
        traveller(QStringLiteral("c"), QStringLiteral("need_sleep"), pickup(QStringLiteral("Atlantis")))};
    open(attendees);
    // Two searches, not three: the second "Hamburg" is not asked again within the run.
    QCOMPARE(lookedUp(), (QStringList{QStringLiteral("Hamburg"), QStringLiteral("Atlantis")}));

    // The list loads again: the place found is known, the one not found is tried once more.
    m_fx.server.setNextAnswer({.path = attendeesPath, .body = attendees});
    QSignalSpy resolved(m_page->travelMap(), &EventTravelMapState::pointsResolved);
    // Reloading the list starts a new resolve run on the same page and cache.
    m_page->loadAttendees(QStringLiteral("103"));
    QVERIFY(resolved.wait(5000));
    // "Hamburg" comes from the cache; "Atlantis" was never cached and is searched again, giving
    // three searches in all.
    QCOMPARE(lookedUp(), (QStringList{QStringLiteral("Hamburg"), QStringLiteral("Atlantis"),
                                      QStringLiteral("Atlantis")}));
    QCOMPARE(m_page->travelMap()->attendeePoints(),
             (QHash<QString, MapPoint>{{QStringLiteral("a"), hamburg}, {QStringLiteral("b"), hamburg}}));
}

// Two runs overlap: the first is stuck on a held search answer while the second finishes, and only
// the second may publish points.
void TestEventTravelMap::newestRunCounts()
{
    // An empty list needs no lookups, so open returns on its first resolve without queuing
    // anything for the search path.
    open({});
    // The first run waits for a held answer; the second one needs no lookup and ends first.
    m_fx.server.setNextAnswer(
        {.path = searchPath,
         .body = QJsonArray{QJsonObject{{QStringLiteral("lat"), QStringLiteral("53.5503")},
                                        {QStringLiteral("lon"), QStringLiteral("10.0007")}}},
         .held = true});
    // The first reload lists one attendee who needs "Hamburg", which will hit the held search
    // answer.
    m_fx.server.setNextAnswer(
        {.path = attendeesPath,
         .body = QJsonArray{traveller(QStringLiteral("old"), QStringLiteral("need_ride"),
                                      pickup(QStringLiteral("Hamburg")))}});
    QSignalSpy resolved(m_page->travelMap(), &EventTravelMapState::pointsResolved);
    // waitFor ends when the list has loaded, not when its points have; the point lookup is still
    // pending.
    QCoro::waitFor(m_page->loadAttendees(QStringLiteral("103")));
    // Makes sure the first run is blocked on the held answer before the second reload starts.
    QTRY_COMPARE(m_fx.server.requests(searchPath).size(), 1);

    QJsonObject stored = pickup(QStringLiteral("Köln"));
    stored.insert(QStringLiteral("pickup_station_lat"), 50.9384);
    stored.insert(QStringLiteral("pickup_station_lng"), 6.9599);
    // The second run's attendee has a stored point, so it resolves without any lookup and
    // overtakes the first run.
    m_fx.server.setNextAnswer(
        {.path = attendeesPath,
         .body = QJsonArray{traveller(QStringLiteral("new"), QStringLiteral("car"), stored)}});
    QCoro::waitFor(m_page->loadAttendees(QStringLiteral("103")));
    // Exactly one emission so far, from the second run.
    QTRY_COMPARE(resolved.size(), 1);
    const QHash<QString, MapPoint> newest{{QStringLiteral("new"), MapPoint{50.9384, 6.9599}}};
    QCOMPARE(m_page->travelMap()->attendeePoints(), newest);
    // releaseHeld reports how many held answers it let go; one here.
    QCOMPARE(m_fx.server.releaseHeld(), 1);

    // The held answer still fills the page's cache, but its run's points are stale.
    QTRY_VERIFY(m_page->travelMap()->geocodeCache().contains(QStringLiteral("Hamburg")));
    // Gives the stale run time to emit if it were going to; the count staying at one shows it was
    // dropped.
    QTest::qWait(50);
    QCOMPARE(resolved.size(), 1);
    QCOMPARE(m_page->travelMap()->attendeePoints(), newest);
}

// Venue latitude cases: "inf" parses but is not finite, "Nord" does not parse, and null means no
// venue point. The section shows whenever a latitude is given; the map only when it is usable.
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
    // Queued before open so the page's event request gets this venue; longitude stays "13.4", so
    // only the latitude varies.
    m_fx.server.setNextAnswer({.path = QStringLiteral("/api/events/") + releaseShow, .body = event});
    open({traveller(QStringLiteral("t"), QStringLiteral("train"),
                    {{QStringLiteral("train_station_name"), QStringLiteral("Leipzig Hbf")}})});
    QCOMPARE(m_page->travelMap()->showSection(), section);
    // map() and inputs() must agree: both exist only for the usable row.
    QCOMPARE(m_page->travelMap()->map() != nullptr, map);
    QCOMPARE(m_page->travelMap()->inputs().has_value(), map);
}

// Runs without a GUI application, since this test shows no window.
QTEST_GUILESS_MAIN(TestEventTravelMap)
#include "tst_event_travel_map.moc"
