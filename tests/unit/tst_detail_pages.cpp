/*
 * Tests the band and venue page states against the test server, with no view involved. The server
 * is started once. Before each test, `init` resets the server, builds a fresh signed-in
 * `RootViewFixture` and overrides `apiClientProvider`, so every `ApiClient` the pages build goes
 * through the one shared `AppServer`. A test usually queues a canned answer with `answer`, then
 * opens the page with `openBand` or `openVenue`; both wait until loading ends. The test then reads
 * the state's getters, the router location and the URLs that `RecordingUrlOpener` collected.
 * `cleanup` drops the shell and fails the test if the server logged any contract failure.
 */
#include "api/api_client.h"
#include "app/app_context.h"
#include "providers/app_providers.h"
#include "recording_url_opener.h"
#include "root_view_fixture.h"
#include "screens/places/band_detail_screen.h"
#include "screens/places/location_detail_screen.h"
#include "test_server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <memory>

namespace {

// The test seed's today.
const QDate today(2030, 6, 10);
// Base address handed to every venue state; `navigationAddress` appends `/?q=lat,lng` to it.
const QString mapsSearchUrl = QStringLiteral("https://maps.example/search");

// Turns a day offset into an ISO date relative to the fixed `today`. For example, `dayText(-2)`
// gives two days before it, so it lines up with the `today` the states are given.
QString dayText(int offset)
{
    return today.addDays(offset).toString(Qt::ISODate);
}

// Builds a minimal event record. The coordinates are text, because the event parser reads them
// from strings. A null `end` means the event has no end date.
QJsonObject eventJson(const QString &id, const QJsonValue &start, const QJsonValue &end = QJsonValue::Null)
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("title"), QStringLiteral("Event ") + id},
            {QStringLiteral("start_date"), start},
            {QStringLiteral("end_date"), end},
            {QStringLiteral("location_lat"), QStringLiteral("52.5")},
            {QStringLiteral("location_lon"), QStringLiteral("13.4")}};
}

// Unpacks each entry as an `Event`, so lists compare by id in the order the page holds them.
QStringList idsOf(const QVariantList &events)
{
    QStringList ids;
    for (const QVariant &record : events)
        ids.append(record.value<Event>().id);
    return ids;
}

// A link without a `label` key adds an empty string.
QStringList labelsOf(const QVariantList &links)
{
    QStringList labels;
    for (const QVariant &link : links)
        labels.append(link.toMap().value(QStringLiteral("label")).toString());
    return labels;
}

} // namespace

// The band and venue page states against the test double: what they read from the answer, the
// error text, the event lists, the band's map points and the addresses they open.
class TestDetailPages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void seededBand();
    void bandWithoutCountsUsesItsEvents();
    void onlyWebLinksShow_data();
    void onlyWebLinksShow();
    void pastListIsCut();
    void runningSinceYesterdayIsPastAndCurrent();
    void mapPointsByPlace();
    void failuresShowTheErrorText_data();
    void failuresShowTheErrorText();
    void cardTapPushesTheEvent();
    void backReturnsHome();

    void seededVenue();
    void venueWaysThere_data();
    void venueWaysThere();
    void navigationAddress_data();
    void navigationAddress();
    void navigateOpensTheMapsSearch();

private:
    std::unique_ptr<BandDetailScreenState> openBand(const QString &slug);
    std::unique_ptr<LocationDetailScreenState> openVenue(const QString &slug);
    void answer(const QString &path, const QJsonObject &body);
    DetailPageState::Dependencies dependencies();

    // Lives across all tests; its base URL does not change once started.
    TestServer m_server;
    // Built once in `initTestCase` and shared by every `ApiClient` that the provider override
    // creates.
    std::unique_ptr<AppServer> m_appServer;
    // Rebuilt for each test, so router and container state never carry over.
    std::unique_ptr<RootViewFixture> m_shell;
    // Records the URLs it is asked to open, so tests can check them.
    RecordingUrlOpener m_opener;
};

void TestDetailPages::initTestCase()
{
    // If the server cannot start, the whole run stops here and shows the server's error text.
    QVERIFY2(m_server.start(), qPrintable(m_server.errorText()));
    m_appServer = std::make_unique<AppServer>(AppContext::network(), nullptr, m_server.baseUrl());
}

void TestDetailPages::init()
{
    // Reset before each test, so the previous test's answers and requests do not show up in this
    // one; `seededBand` relies on this to count exactly one request.
    m_server.reset();
    m_opener.opened.clear();
    m_shell = std::make_unique<RootViewFixture>(m_server.baseUrl());
    m_shell->signIn(QStringLiteral("test-token-alice"));
    // The override has to be in place before any page is constructed, or the page would get the
    // default API client.
    m_shell->container.overrideWith(
        apiClientProvider, [this](ProviderContainer &) { return std::make_unique<ApiClient>(*m_appServer); });
}

void TestDetailPages::cleanup()
{
    // The shell goes first, and only then are the server's contract failures checked; they are
    // printed as JSON in the failure message.
    m_shell.reset();
    const QJsonArray failures = m_server.contractFailures();
    QVERIFY2(failures.isEmpty(), QJsonDocument(failures).toJson().constData());
}

DetailPageState::Dependencies TestDetailPages::dependencies()
{
    // A fixed `today` keeps the split into past and upcoming independent of the real clock.
    return {.router = m_shell->router, .opener = &m_opener, .today = [] { return today; }};
}

std::unique_ptr<BandDetailScreenState> TestDetailPages::openBand(const QString &slug)
{
    auto page = std::make_unique<BandDetailScreenState>(dependencies(), m_shell->container, slug);
    // `QTRY_VERIFY` returns from the function it sits in, so it is wrapped in a lambda. A timeout
    // then fails the test inside the lambda, and the page is still returned.
    [&] { QTRY_VERIFY(!page->loading()); }();
    return page;
}

std::unique_ptr<LocationDetailScreenState> TestDetailPages::openVenue(const QString &slug)
{
    auto page =
        std::make_unique<LocationDetailScreenState>(dependencies(), m_shell->container, slug, mapsSearchUrl);
    [&] { QTRY_VERIFY(!page->loading()); }();
    return page;
}

void TestDetailPages::answer(const QString &path, const QJsonObject &body)
{
    // Only the path and body are set, so the status keeps the struct's default.
    m_server.setNextAnswer({.path = path, .body = body});
}

// No answer is queued, so the page shows the server's seeded band.
void TestDetailPages::seededBand()
{
    const auto page = openBand(QStringLiteral("stahlkappe"));
    QVERIFY(page->ready());
    QCOMPARE(page->errorText(), QString());
    QCOMPARE(page->name(), QStringLiteral("Stahlkappe"));
    QCOMPARE(page->genres(), (QStringList{"Oi!", "Streetpunk"}));
    QCOMPARE(page->eventCountText(), QStringLiteral("2 Events"));
    QCOMPARE(page->locationCountText(), QStringLiteral("2 Locations"));
    // The links come out in this fixed order of kinds, whatever order the JSON keys had.
    QCOMPARE(labelsOf(page->links()),
             (QStringList{"Facebook", "Instagram", "Spotify", "YouTube", "Bandcamp", "Discogs", "Website"}));
    QCOMPARE(page->description(), QStringLiteral("Oi! aus dem Ruhrpott – laut, ehrlich, dreckig."));
    QCOMPARE(idsOf(page->upcoming()), (QStringList{"101", "102"}));
    QCOMPARE(page->past(), QVariantList());
    QVERIFY(page->imageAddress().endsWith(QStringLiteral("/images/band-stahlkappe.png")));

    // Index 1 is the second label, so its address is the one expected in the opener.
    page->openLink(1);
    QCOMPARE(m_opener.opened, QList<QUrl>{QUrl(QStringLiteral("https://instagram.example/stahlkappe"))});
    const QJsonArray requests = m_server.requests(QStringLiteral("/api/bands/stahlkappe"));
    // One request shows the page fetched the band exactly once.
    QCOMPARE(requests.size(), 1);
}

// The band record carries neither `event_count` nor `location_count`. The event count therefore
// falls back to the length of the events array (3), and the location count text stays empty.
void TestDetailPages::bandWithoutCountsUsesItsEvents()
{
    answer(QStringLiteral("/api/bands/ohne"),
           {{"band", QJsonObject{{"id", 7}, {"name", "Ohne Zahlen"}}},
            {"events", QJsonArray{eventJson("1", dayText(2)), eventJson("2", dayText(-2)),
                                  eventJson("3", dayText(-9))}}});
    const auto page = openBand(QStringLiteral("ohne"));
    QVERIFY(page->ready());
    QCOMPARE(page->eventCountText(), QStringLiteral("3 Events"));
    QCOMPARE(page->locationCountText(), QString());
    QCOMPARE(page->links(), QVariantList());
    QCOMPARE(page->imageAddress(), QString());
}

// Only non-blank http or https addresses become links. File, custom-scheme and mailto addresses
// are dropped, and so are empty and whitespace-only values.
void TestDetailPages::onlyWebLinksShow_data()
{
    QTest::addColumn<QJsonObject>("band");
    QTest::addColumn<QStringList>("labels");

    QTest::newRow("file link: none") << QJsonObject{{"website", "file:///etc/passwd"}} << QStringList{};
    QTest::newRow("custom scheme and mail: none")
        << QJsonObject{{"facebook_url", "steam://run/1"}, {"discogs_url", "mailto:a@b.example"}}
        << QStringList{};
    QTest::newRow("only instagram") << QJsonObject{{"instagram_url", "https://instagram.example/x"}}
                                    << QStringList{"Instagram"};
    QTest::newRow("empty ones left out")
        << QJsonObject{{"spotify_url", ""}, {"youtube_url", "http://youtube.example/x"}, {"website", "  "}}
        << QStringList{"YouTube"};
}

void TestDetailPages::onlyWebLinksShow()
{
    QFETCH(QJsonObject, band);
    QFETCH(QStringList, labels);
    // Every row's band gets the same name; only the link fields differ between rows.
    band.insert(QStringLiteral("name"), QStringLiteral("Verlinkt"));
    answer(QStringLiteral("/api/bands/verlinkt"), {{"band", band}});
    const auto page = openBand(QStringLiteral("verlinkt"));
    QVERIFY(page->ready());
    QCOMPARE(labelsOf(page->links()), labels);

    // Each index outside the shown range is tried. With one label, that is -1 and 1 through 7;
    // none of them may open anything.
    for (int index = -1; index <= 7; ++index) {
        if (index < 0 || index >= labels.size())
            page->openLink(index);
    }
    QCOMPARE(m_opener.opened, QList<QUrl>());
}

// The answer holds 2 undated events, 35 past days and 1 future one: 38 in all. Past keeps the 30
// newest, from yesterday (id 1) to 30 days back (id 30), and the undated events are in neither
// list. The count text still counts all 38.
void TestDetailPages::pastListIsCut()
{
    QJsonArray events{eventJson("undated-1", QJsonValue::Null), eventJson("undated-2", QJsonValue::Null)};
    for (int day = 1; day <= 35; ++day)
        events.append(eventJson(QString::number(day), dayText(-day)));
    events.append(eventJson("tomorrow", dayText(1)));
    answer(QStringLiteral("/api/bands/viele"),
           {{"band", QJsonObject{{"name", "Viele"}}}, {"events", events}});

    const auto page = openBand(QStringLiteral("viele"));
    QVERIFY(page->ready());
    QCOMPARE(idsOf(page->upcoming()), QStringList{"tomorrow"});
    const QStringList past = idsOf(page->past());
    QCOMPARE(past.size(), 30);
    QCOMPARE(past.first(), QStringLiteral("1"));
    QCOMPARE(past.last(), QStringLiteral("30"));
    QCOMPARE(page->eventCountText(), QStringLiteral("38 Events"));
}

// The event started yesterday and ends tomorrow. It sorts into the past list by its start date,
// yet its map point is marked current because today falls inside its span.
void TestDetailPages::runningSinceYesterdayIsPastAndCurrent()
{
    answer(QStringLiteral("/api/bands/festival"),
           {{"band", QJsonObject{{"name", "Festival"}}},
            {"events", QJsonArray{eventJson("f", dayText(-1), dayText(1))}}});
    const auto page = openBand(QStringLiteral("festival"));
    QCOMPARE(idsOf(page->past()), QStringList{"f"});
    QCOMPARE(page->upcoming(), QVariantList());
    QCOMPARE(page->mapPoints(), (QList<BandLocationPoint>{{.lat = 52.5, .lng = 13.4, .isCurrent = true}}));
    QVERIFY(page->hasMapPoints());
}

void TestDetailPages::mapPointsByPlace()
{
    // Reuses `eventJson` but replaces its coordinates with the given text.
    const auto at = [](QString id, QJsonValue start, const char *lat, const char *lon) {
        QJsonObject record = eventJson(id, start);
        record.insert(QStringLiteral("location_lat"), lat);
        record.insert(QStringLiteral("location_lon"), lon);
        return record;
    };
    // Newest first: the 6-decimal twins of Berlin merge, the unreadable one adds nothing.
    const QJsonArray events{at("old", dayText(-3), "52.5000001", "13.4"),
                            at("hamburg", dayText(5), "53.55", "9.99"),
                            at("today", dayText(0), "52.5", " 13.4 "), at("broken", dayText(7), "x", "9"),
                            at("undated", QJsonValue::Null, "48.1", "11.5")};
    answer(QStringLiteral("/api/bands/orte"), {{"band", QJsonObject{{"name", "Orte"}}}, {"events", events}});
    const auto page = openBand(QStringLiteral("orte"));
    // The expected points, in order. Hamburg (+5 days) comes first. Then comes the Berlin point:
    // "52.5000001" rounds to 52.500000 at six decimals and merges with "today"'s trimmed " 13.4 ",
    // and it is current because of "today". The undated Munich event comes last. The "x" latitude
    // is unreadable and adds no point.
    QCOMPARE(page->mapPoints(), (QList<BandLocationPoint>{{.lat = 53.55, .lng = 9.99, .isCurrent = false},
                                                          {.lat = 52.5, .lng = 13.4, .isCurrent = true},
                                                          {.lat = 48.1, .lng = 11.5, .isCurrent = false}}));
}

// Each row pairs a failing answer with the exact error text. A venue's `lat` must be a JSON
// number, unlike an event's `location_lat`, which is read from text.
void TestDetailPages::failuresShowTheErrorText_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    QTest::addColumn<QJsonObject>("body");
    QTest::addColumn<QString>("error");

    QTest::newRow("band not found") << QStringLiteral("/api/bands/fehlt") << 404 << QJsonObject()
                                    << QStringLiteral("Fehler: Serverfehler 404");
    QTest::newRow("event entry no object")
        << QStringLiteral("/api/bands/kaputt") << 200
        << QJsonObject{{"band", QJsonObject{{"name", "K"}}}, {"events", QJsonArray{1}}}
        << QStringLiteral("Fehler: \"events\" holds a non-object");
    QTest::newRow("venue lat as text")
        << QStringLiteral("/api/locations/kaputt") << 200
        << QJsonObject{{"location", QJsonObject{{"name", "K"}, {"lat", "52.5"}}}}
        << QStringLiteral("Fehler: \"lat\" is not a finite number");
}

void TestDetailPages::failuresShowTheErrorText()
{
    QFETCH(QString, path);
    QFETCH(int, status);
    QFETCH(QJsonObject, body);
    QFETCH(QString, error);
    m_server.setNextAnswer({.path = path, .status = status, .body = body});
    // The slug is the last path segment; for example, "/api/bands/kaputt" gives "kaputt".
    const QString slug = path.section(QLatin1Char('/'), -1);
    // Both page types derive from `DetailPageState`, so one pointer holds either.
    std::unique_ptr<DetailPageState> page;
    if (path.startsWith(QLatin1String("/api/bands/")))
        page = openBand(slug);
    else
        page = openVenue(slug);
    QVERIFY(!page->ready());
    QCOMPARE(page->errorText(), error);
}

void TestDetailPages::cardTapPushesTheEvent()
{
    QJsonObject withSlug = eventJson("5", dayText(3));
    withSlug.insert(QStringLiteral("slug"), QStringLiteral("pogo im keller"));
    answer(QStringLiteral("/api/bands/karten"),
           {{"band", QJsonObject{{"name", "Karten"}}},
            {"events", QJsonArray{withSlug, eventJson("a/b", dayText(-3))}}});
    // The router is moved away from its start first, so the opened event is pushed onto a known
    // location.
    m_shell->router.go(QStringLiteral("/friends"));
    const auto page = openBand(QStringLiteral("karten"));

    page->openEvent(page->upcoming().first());
    // The spaces in the slug are percent-encoded in the route.
    QCOMPARE(m_shell->router.location(), QStringLiteral("/events/pogo%20im%20keller"));
    m_shell->router.pop();
    page->openEvent(page->past().first());
    // With no slug, the id "a/b" is used. Its slash is encoded as %2F, so the id stays one path
    // segment.
    QCOMPARE(m_shell->router.location(), QStringLiteral("/events/a%2Fb"));
    // A value that is not an `Event` opens nothing, and the location stays where it was.
    page->openEvent(QVariant(QStringLiteral("kein Event")));
    QCOMPARE(m_shell->router.location(), QStringLiteral("/events/a%2Fb"));
}

void TestDetailPages::backReturnsHome()
{
    const auto page = openBand(QStringLiteral("stahlkappe"));
    m_shell->router.go(QStringLiteral("/friends"));
    page->back();
    // `back` lands on the root route, not on the previous location "/friends".
    QCOMPARE(m_shell->router.location(), QStringLiteral("/"));
}

void TestDetailPages::seededVenue()
{
    const auto page = openVenue(QStringLiteral("kulturbunker-ost"));
    QVERIFY(page->ready());
    QCOMPARE(page->name(), QStringLiteral("Kulturbunker Ost"));
    // The address joins the street, the zip code and the city in this form.
    QCOMPARE(page->address(), QStringLiteral("Am Bunker 3, 10245 Berlin"));
    QCOMPARE(page->eventCountText(), QStringLiteral("2 Events"));
    QVERIFY(page->hasMap());
    QCOMPARE(page->latitude(), 52.5079);
    QCOMPARE(page->longitude(), 13.4536);
    // The seeded venue has coordinates, so the maps link stays hidden (see `venueWaysThere`).
    QVERIFY(!page->showMapsLink());
    QCOMPARE(idsOf(page->upcoming()), (QStringList{"101", "103"}));
    QVERIFY(page->location().isActive);
}

// A map needs both coordinates, and it hides the link. Without a full pair, the link shows only if
// it is a web address; the file address in the last row gives neither.
void TestDetailPages::venueWaysThere_data()
{
    QTest::addColumn<QJsonObject>("venue");
    QTest::addColumn<bool>("map");
    QTest::addColumn<bool>("mapsLink");

    const QString link = QStringLiteral("https://maps.google.example/?q=x");
    QTest::newRow("coordinates win over the link")
        << QJsonObject{{"lat", 52}, {"lng", 13}, {"google_maps_url", link}} << true << false;
    QTest::newRow("one coordinate missing: the link")
        << QJsonObject{{"lat", 52}, {"google_maps_url", link}} << false << true;
    QTest::newRow("neither") << QJsonObject{} << false << false;
    QTest::newRow("link that is no web address")
        << QJsonObject{{"google_maps_url", "file:///etc/passwd"}} << false << false;
}

void TestDetailPages::venueWaysThere()
{
    QFETCH(QJsonObject, venue);
    QFETCH(bool, map);
    QFETCH(bool, mapsLink);
    venue.insert(QStringLiteral("name"), QStringLiteral("Ort"));
    answer(QStringLiteral("/api/locations/ort"), {{"location", venue}});
    const auto page = openVenue(QStringLiteral("ort"));
    QVERIFY(page->ready());
    QCOMPARE(page->hasMap(), map);
    QCOMPARE(page->showMapsLink(), mapsLink);

    // Called in every row; the opener receives a URL only in the row where the link shows.
    page->openMapsLink();
    QCOMPARE(m_opener.opened.size(), mapsLink ? 1 : 0);
}

// Numbers are written in shortest exact decimal form, never with an exponent: -0.00001 stays as it
// is, and whole numbers keep ".0". For example, 0.1 + 0.2 prints all its digits, as
// 0.30000000000000004.
void TestDetailPages::navigationAddress_data()
{
    QTest::addColumn<double>("lat");
    QTest::addColumn<double>("lng");
    QTest::addColumn<QString>("query");

    QTest::newRow("whole numbers") << 52.0 << 13.0 << "52.0,13.0";
    QTest::newRow("fractions") << 52.5079 << 13.4536 << "52.5079,13.4536";
    QTest::newRow("negative, tiny") << -0.00001 << -180.0 << "-0.00001,-180.0";
    QTest::newRow("shortest exact") << 0.1 + 0.2 << 1.0 / 3 << "0.30000000000000004,0.3333333333333333";
}

void TestDetailPages::navigationAddress()
{
    QFETCH(double, lat);
    QFETCH(double, lng);
    QFETCH(QString, query);
    QCOMPARE(LocationDetailScreenState::navigationAddress(mapsSearchUrl, lat, lng),
             mapsSearchUrl + QStringLiteral("/?q=") + query);
}

void TestDetailPages::navigateOpensTheMapsSearch()
{
    // Integer JSON coordinates 52 and 13 still produce "52.0,13.0" in the search query.
    answer(QStringLiteral("/api/locations/rund"),
           {{"location", QJsonObject{{"name", "Rund"}, {"lat", 52}, {"lng", 13}}}});
    const auto page = openVenue(QStringLiteral("rund"));
    page->navigate();
    QCOMPARE(m_opener.opened, QList<QUrl>{QUrl(mapsSearchUrl + QStringLiteral("/?q=52.0,13.0"))});
}

QTEST_MAIN(TestDetailPages)
#include "tst_detail_pages.moc"
