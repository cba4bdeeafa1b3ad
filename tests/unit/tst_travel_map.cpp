/*
 * Tests the travel map pieces that run without a window. TravelMapData turns a venue, attendees
 * and their points into markers, dashed route lines, an identity and a data key. TravelMarkerImage
 * draws the avatar strip, which is checked pixel by pixel. TravelMapDrawing sends its work to a
 * RecordingMapController, and the tests compare that controller's call log string by string. Most
 * drawing tests emit created and then styleLoaded before they expect any call. A TestServer is
 * started once, reset before each test, and serves the avatar pictures whose requests are counted.
 */
#include "app/app_context.h"
#include "recording_map_controller.h"
#include "screens/events/travel_map_data.h"
#include "screens/events/travel_map_drawing.h"
#include "screens/events/travel_marker_image.h"
#include "services/media/picture_fetch.h"
#include "test_server.h"

#include <QCoroTask>
#include <QImage>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <cmath>

using TravelRoute::Dash;

namespace {

// Latitude comes first and longitude second; the GeoJSON strings below list them swapped, so the
// venue at(0, 4) appears as [4,0].
MapPoint at(double latitude, double longitude)
{
    return {latitude, longitude};
}

// The id doubles as the display name, so each person is named by one short string;
// rideDriverUserId is set only when a driver is given.
EventAttendee attendee(const QString &id, const QString &mode, const QString &driver = {})
{
    EventAttendee person;
    person.id = id;
    person.displayName = id;
    person.transportMode = mode;
    if (!driver.isEmpty())
        person.rideDriverUserId = driver;
    return person;
}

// Both coordinates stay raw text, so rows can feed missing, padded or malformed values.
Event eventAt(std::optional<QString> latitude, std::optional<QString> longitude)
{
    Event event;
    event.id = QStringLiteral("1");
    event.locationLat = std::move(latitude);
    event.locationLon = std::move(longitude);
    return event;
}

// Each channel, alpha included, may differ by up to 10; for example (0x30,0x2B,0x2B,255) still
// matches dark grey 0x2B, since 0x30 - 0x2B = 5.
bool near(const QColor &actual, const QColor &expected, int tolerance = 10)
{
    return std::abs(actual.red() - expected.red()) <= tolerance &&
           std::abs(actual.green() - expected.green()) <= tolerance &&
           std::abs(actual.blue() - expected.blue()) <= tolerance &&
           std::abs(actual.alpha() - expected.alpha()) <= tolerance;
}

// Converting to ARGB32 lets pixelColor and image equality compare in one known format.
QImage marker(const QList<TravelMarkerImage::Member> &members)
{
    return TravelMarkerImage::draw(members, QStringLiteral("🚗")).convertToFormat(QImage::Format_ARGB32);
}

// A 64x64 one-colour picture used as an avatar, so any avatar pixel the marker shows has a known
// colour.
QImage solid(QColor color)
{
    QImage image(64, 64, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

// A driver at (0,0) with riders listed far one first, a lone train traveller, a local and a
// rider of a driver who walks; the venue at (0,4).
struct Party
{
    // Order matters: marker emoji and image serials follow it, and tests take slices such as
    // mid(0, 3) for the driver and both riders, or mid(3, 2) for t and home.
    QList<EventAttendee> attendees{
        attendee(QStringLiteral("d"), QStringLiteral("car")),
        attendee(QStringLiteral("far"), QStringLiteral("need_ride"), QStringLiteral("d")),
        attendee(QStringLiteral("near"), QStringLiteral("ride_with"), QStringLiteral("d")),
        attendee(QStringLiteral("t"), QStringLiteral("train")),
        attendee(QStringLiteral("home"), QStringLiteral("local")),
        attendee(QStringLiteral("w"), QStringLiteral("none")),
        attendee(QStringLiteral("r"), QStringLiteral("need_couch"), QStringLiteral("w"))};
    // Every attendee has a point; near (0,1) lies before far (0,3) on the way east, so the
    // expected route d, near, far, venue differs from the list order.
    QHash<QString, MapPoint> points{{QStringLiteral("d"), at(0, 0)},      {QStringLiteral("far"), at(0, 3)},
                                    {QStringLiteral("near"), at(0, 1)},   {QStringLiteral("t"), at(1, 4)},
                                    {QStringLiteral("home"), at(0, 4.5)}, {QStringLiteral("w"), at(2, 2)},
                                    {QStringLiteral("r"), at(-1, 4)}};
    MapPoint venue = at(0, 4);
};

} // namespace

// The travel map without a window: its venue point, lines, markers, identity and data key, the
// marker picture pixel by pixel, and the drawing through a recording map controller.
class TestTravelMap : public QObject
{
    Q_OBJECT

private slots:
    // The server starts once for the whole run, and a failure aborts with its error text.
    void initTestCase() { QVERIFY2(m_server.start(), qPrintable(m_server.errorText())); }
    // Reset before every test, so request counts in a test see only that test's fetches.
    void init() { m_server.reset(); }

    void venuePoint_data();
    void venuePoint();
    void linesRouteDriversThroughTheirRiders();
    void markersAndTheirEmoji();
    void identityAndDataKey();

    void markerWidthsGrowByMember();
    void markerInitialAndAvatar();

    void drawsAfterCreationAndStyle();
    void aloneTheVenueGetsThePointCamera();
    void unchangedDataKeyDrawsNothing();
    void redrawRemovesTheLastDrawing();
    void markerWhoseImageFailsIsLeftOut();
    void avatarsFetchedOncePerMapFailuresIncluded();
    void closingEndsTheInteraction();

private:
    // Two calls give equal inputs, which unchangedDataKeyDrawsNothing relies on when it changes a
    // single name.
    TravelMapInputs party() const
    {
        const Party p;
        return TravelMapData::inputs(p.venue, p.attendees, p.points);
    }
    // Each drawing gets its own PictureFetch over the app's network access.
    PictureFetch pictures() const { return PictureFetch(AppContext::network()); }
    QString site(const QString &path) { return m_server.baseUrl() + path; }

    TestServer m_server;
};

// Rows cover padded text that still parses, a missing latitude, a comma decimal, an infinite value
// and a latitude past 90; only the first yields a point.
void TestTravelMap::venuePoint_data()
{
    QTest::addColumn<std::optional<QString>>("latitude");
    QTest::addColumn<std::optional<QString>>("longitude");
    QTest::addColumn<bool>("found");

    QTest::newRow("trimmed texts") << std::optional<QString>(QStringLiteral(" 51.5 "))
                                   << std::optional<QString>(QStringLiteral("7.25")) << true;
    QTest::newRow("latitude missing")
        << std::optional<QString>() << std::optional<QString>(QStringLiteral("7")) << false;
    QTest::newRow("unreadable") << std::optional<QString>(QStringLiteral("51,5"))
                                << std::optional<QString>(QStringLiteral("7")) << false;
    QTest::newRow("infinite") << std::optional<QString>(QStringLiteral("inf"))
                              << std::optional<QString>(QStringLiteral("7")) << false;
    QTest::newRow("off the map") << std::optional<QString>(QStringLiteral("91"))
                                 << std::optional<QString>(QStringLiteral("7")) << false;
}

void TestTravelMap::venuePoint()
{
    QFETCH(std::optional<QString>, latitude);
    QFETCH(std::optional<QString>, longitude);
    QFETCH(bool, found);
    // Each found row must give exactly 51.5, 7.25, so the padding in " 51.5 " has to be trimmed
    // before parsing.
    const std::optional<MapPoint> point = TravelMapData::eventLatLng(eventAt(latitude, longitude));
    QCOMPARE(point.has_value(), found);
    if (found)
        QCOMPARE(*point, at(51.5, 7.25));
}

void TestTravelMap::linesRouteDriversThroughTheirRiders()
{
    const Party p;
    const QList<EventAttendee> mapped = TravelMapData::mappedAttendees(p.attendees, p.points);
    // Every attendee has a point, so none is dropped.
    QCOMPARE(mapped.size(), p.attendees.size());
    // The driver's dashes pass through the riders by position along the way, (0,0) to (0,1) to
    // (0,3), then on to the venue.
    QList<Dash> expected = TravelRoute::dashedPath({at(0, 0), at(0, 1), at(0, 3), p.venue});
    // Riders of someone who does not drive travel alone; locals and "none" draw nothing.
    expected += TravelRoute::dashedPath({at(1, 4), p.venue});
    // r's line starts at r's own point and follows t's, keeping attendee order.
    expected += TravelRoute::dashedPath({at(-1, 4), p.venue});
    QCOMPARE(TravelMapData::buildTravelLines(p.venue, mapped, p.points), expected);

    // Without a point the attendee is off the map, and a driver without riders goes straight.
    QHash<QString, MapPoint> fewer = p.points;
    // Removing both riders leaves d without passengers.
    fewer.remove(QStringLiteral("far"));
    fewer.remove(QStringLiteral("near"));
    const QList<EventAttendee> fewerMapped = TravelMapData::mappedAttendees(p.attendees, fewer);
    // The two attendees without a point are dropped: 7 become 5.
    QCOMPARE(fewerMapped.size(), p.attendees.size() - 2);
    // Only the first two dashes are compared with a straight path from d to the venue.
    QCOMPARE(TravelMapData::buildTravelLines(p.venue, fewerMapped, fewer).mid(0, 2),
             TravelRoute::dashedPath({at(0, 0), p.venue}).mid(0, 2));
}

void TestTravelMap::markersAndTheirEmoji()
{
    Party p;
    // A whitespace-only avatar URL is expected to come out as no avatar, as the check on the first
    // marker shows.
    p.attendees[0].avatarUrl = QStringLiteral("  ");
    p.attendees[1].avatarUrl = QStringLiteral("https://x.example/a.png");
    // bike has no emoji of its own; with need_sleep and a missing mode, three more attendees are
    // placed at (3,3).
    p.attendees.append(attendee(QStringLiteral("odd"), QStringLiteral("bike")));
    p.attendees.append(attendee(QStringLiteral("sleep"), QStringLiteral("need_sleep")));
    EventAttendee modeless = attendee(QStringLiteral("nomode"), {});
    modeless.transportMode.reset();
    p.attendees.append(modeless);
    p.points.insert(QStringLiteral("odd"), at(3, 3));
    p.points.insert(QStringLiteral("sleep"), at(3, 3));
    p.points.insert(QStringLiteral("nomode"), at(3, 3));
    const QList<TravelMapMarker> markers =
        TravelMapData::markers(TravelMapData::mappedAttendees(p.attendees, p.points), p.points);
    QStringList emoji;
    for (const TravelMapMarker &marker : markers)
        emoji.append(marker.emoji);
    // Nine emoji for ten attendees, in list order: d, far, near, t, home, w as a dot, r, odd as a
    // pin, and sleep; nomode, which has no mode, gets no marker.
    QCOMPARE(emoji,
             (QStringList{QStringLiteral("🚗"), QStringLiteral("🙋"), QStringLiteral("👋"), QStringLiteral("🚆"),
                          QStringLiteral("🏠"), QStringLiteral("•"), QStringLiteral("🛋\uFE0F"),
                          QStringLiteral("📍"), QStringLiteral("🛏\uFE0F")}));
    QCOMPARE(markers.at(0).members, (QList<TravelMapMarkerMember>{{QStringLiteral("d"), std::nullopt}}));
    QCOMPARE(markers.at(1).members.first().avatarUrl, QStringLiteral("https://x.example/a.png"));
    // A rider's marker sits at the rider's own point, not at the driver's.
    QCOMPARE(markers.at(1).point, at(0, 3));
}

void TestTravelMap::identityAndDataKey()
{
    const TravelMapInputs inputs{.eventPoint = at(51.123456789, -7.5),
                                 .markers = {{QStringLiteral("a"),
                                              at(1, 2),
                                              QStringLiteral("🚆"),
                                              {{QStringLiteral("A"), std::nullopt}}}},
                                 .lines = {{at(1, 2), at(1.5, 2.25)}}};
    // The event point is rounded to 5 decimals (51.123456789 becomes 51.12346) and followed by two
    // 1s, matching the one marker and the one line.
    QCOMPARE(TravelMapData::identity(inputs), QStringLiteral("travel_51.12346_-7.50000_1_1"));
    // Six decimals throughout; '::' separates the event point, the markers (id, point, a 1
    // matching the one member, emoji) and the line coordinates; no member name appears.
    QCOMPARE(TravelMapData::dataKey(inputs), QStringLiteral("51.123457_-7.500000::a_1.000000_2.000000_1_🚆::"
                                                            "1.000000_2.000000_1.500000_2.250000"));
    const TravelMapInputs venueOnly{.eventPoint = at(1, 2), .markers = {}, .lines = {}};
    // With only the venue, the sections stay empty but every separator remains.
    QCOMPARE(TravelMapData::dataKey(venueOnly), QStringLiteral("1.000000_2.000000::::"));
}

void TestTravelMap::markerWidthsGrowByMember()
{
    const TravelMarkerImage::Member member{QStringLiteral("Jo"), {}};
    QList<int> widths;
    for (int n = 0; n <= 4; ++n) {
        // n copies of one member, from none to four.
        const QImage image = marker(QList<TravelMarkerImage::Member>(n, member));
        // The height is 92 whatever the member count.
        QCOMPARE(image.height(), 92);
        widths.append(image.width());
    }
    // The first member takes a whole avatar, each further one a 27-pixel step; a fourth is not shown.
    QCOMPARE(widths.at(1) - widths.at(0), 66);
    QCOMPARE(widths.at(2) - widths.at(1), 27);
    QCOMPARE(widths.at(3) - widths.at(2), 27);
    QCOMPARE(widths.at(4), widths.at(3));
    // Even with no members the image keeps a width above 12.
    QVERIFY(widths.at(0) > 12);
}

void TestTravelMap::markerInitialAndAvatar()
{
    const QImage moin = marker({{QStringLiteral(" moin "), {}}});
    // Dark grey disc inside a white ring, the initial in its middle.
    QVERIFY(near(moin.pixelColor(33, 46 + 28), QColor(0x2B, 0x2B, 0x2B)));
    QVERIFY(near(moin.pixelColor(33, 46 - 35), Qt::white));
    QVERIFY(near(moin.pixelColor(33 + 35, 46), Qt::white));
    // The name is trimmed and its first letter upper-cased: " moin " draws the same as "M".
    QCOMPARE(moin, marker({{QStringLiteral("M"), {}}}));
    QVERIFY(moin != marker({{QStringLiteral("N"), {}}}));
    // A blank name falls back to "?".
    QCOMPARE(marker({{QStringLiteral("  "), {}}}), marker({{QStringLiteral("?"), {}}}));

    const QImage avatar = marker({{QStringLiteral("moin"), solid(Qt::blue)}});
    // An avatar fills the disc: the centre and 30 below are blue, while 35 below is still the
    // ring.
    QVERIFY(near(avatar.pixelColor(33, 46), Qt::blue));
    QVERIFY(near(avatar.pixelColor(33, 46 + 30), Qt::blue));
    QVERIFY(near(avatar.pixelColor(33, 46 + 35), Qt::white));

    // A later member lies over an earlier one.
    const QImage two =
        marker({{QStringLiteral("a"), solid(Qt::blue)}, {QStringLiteral("b"), solid(Qt::green)}});
    // 20 right of the first centre is already green, while 10 from the left edge is still blue.
    QVERIFY(near(two.pixelColor(33 + 20, 46), Qt::green));
    QVERIFY(near(two.pixelColor(10, 46), Qt::blue));
}

void TestTravelMap::drawsAfterCreationAndStyle()
{
    RecordingMapController map;
    const Party p;
    // The driver and the two riders only: their route and three markers.
    QList<EventAttendee> three = p.attendees.mid(0, 3);
    TravelMapDrawing drawing(map, pictures(), TravelMapData::inputs(p.venue, three, p.points), {});
    // styleLoaded before created is ignored and nothing is recorded.
    emit map.styleLoaded();
    QVERIFY(map.calls.isEmpty());
    emit map.created();
    emit map.styleLoaded();
    // Drawing finishes asynchronously, so the test waits for the camera call that ends the
    // sequence.
    QTRY_VERIFY(!map.calls.isEmpty() &&
                map.calls.constLast().startsWith(QStringLiteral("animateCameraToBounds")));

    // Every draw first removes the layers and sources of a previous one, even on the first draw.
    QStringList expected{
        QStringLiteral("setSymbolIconsOverlap true"),
        QStringLiteral("removeLayer event_travel_lines_layer"),
        QStringLiteral("removeLayer event_travel_event_layer"),
        QStringLiteral("removeSource event_travel_lines_src"),
        QStringLiteral("removeSource event_travel_event_src"),
    };
    QStringList calls = map.calls;
    QCOMPARE(calls.mid(0, expected.size()), expected);
    // The first dash runs from (0,0) to longitude 0.035, written as longitude, latitude.
    const QString lines = calls.at(5);
    QVERIFY2(
        lines.startsWith(QStringLiteral(
            R"(addGeoJsonSource event_travel_lines_src {"features":[{"geometry":{"coordinates":[[0,0],[0.035,0]],"type":"LineString"},"properties":{},"type":"Feature"})")),
        qPrintable(lines));
    // One LineString per dash of the driver's route.
    QCOMPARE(lines.count(QStringLiteral("LineString")),
             TravelRoute::dashedPath({at(0, 0), at(0, 1), at(0, 3), p.venue}).size());
    QCOMPARE(
        calls.at(6),
        QStringLiteral(
            R"(addGeoJsonSource event_travel_event_src {"features":[{"geometry":{"coordinates":[4,0],"type":"Point"},"properties":{},"type":"Feature"}],"type":"FeatureCollection"})"));
    QCOMPARE(calls.at(7),
             QStringLiteral("addLineLayer event_travel_lines_src event_travel_lines_layer #dc0000 2 0.88"));
    QCOMPARE(calls.at(8),
             QStringLiteral(
                 "addCircleLayer event_travel_event_src event_travel_event_layer 8 #dc0000 1 2 #ffffff"));
    calls = calls.mid(9);
    // The byte counts of the images vary, so " N bytes" is replaced by " PNG" before comparing.
    for (QString &call : calls)
        call.replace(QRegularExpression(QStringLiteral(" \\d+ bytes")), QStringLiteral(" PNG"));
    // Each marker adds its image, named travel_marker_<serial>_<id>, then a symbol at its point;
    // the camera then fits bounds from (0,0) to (0,4).
    QCOMPARE(calls, (QStringList{QStringLiteral("addImage travel_marker_0_d PNG"),
                                 QStringLiteral("addSymbol travel_marker_0_d center 0,0 1 0"),
                                 QStringLiteral("addImage travel_marker_1_far PNG"),
                                 QStringLiteral("addSymbol travel_marker_1_far center 0,3 1 0"),
                                 QStringLiteral("addImage travel_marker_2_near PNG"),
                                 QStringLiteral("addSymbol travel_marker_2_near center 0,1 1 0"),
                                 QStringLiteral("animateCameraToBounds 0,0 0,4 28")}));
}

void TestTravelMap::aloneTheVenueGetsThePointCamera()
{
    RecordingMapController map;
    TravelMapDrawing drawing(map, pictures(), TravelMapData::inputs(at(51, 7), {}, {}), {});
    emit map.created();
    emit map.styleLoaded();
    // With no markers and no lines, the point camera ends the drawing and no line layer is added.
    QTRY_COMPARE(map.calls.constLast(), QStringLiteral("animateCamera 51,7 13 20 0"));
    QVERIFY(!map.calls.join(QLatin1Char('\n')).contains(QStringLiteral("addLineLayer")));
    // startCamera gives the opening view of a point, with 9 and 24 against the animated 13 and 20.
    QCOMPARE(TravelMapDrawing::startCamera(at(51, 7)), (MapCamera{at(51, 7), 9, 24, 0}));

    // A marker on the venue adds no area: still the point camera, not a zoom to the maximum.
    map.calls.clear();
    const TravelMapMarker onVenue{
        QStringLiteral("a"), at(51, 7), QStringLiteral("🏠"), {{QStringLiteral("A"), {}}}};
    drawing.setInputs({.eventPoint = at(51, 7), .markers = {onVenue}, .lines = {}});
    QTRY_COMPARE(map.calls.constLast(), QStringLiteral("animateCamera 51,7 13 20 0"));
}

void TestTravelMap::unchangedDataKeyDrawsNothing()
{
    RecordingMapController map;
    TravelMapDrawing drawing(map, pictures(), party(), {});
    QSignalSpy drawn(&drawing, &TravelMapDrawing::drawn);
    emit map.created();
    emit map.styleLoaded();
    // The first full draw must finish before the log is cleared.
    QTRY_COMPARE(drawn.size(), 1);
    map.calls.clear();
    TravelMapInputs same = party();
    // The data key knows nothing of names: a new name alone draws nothing either.
    same.markers[0].members[0].displayName = QStringLiteral("Anders");
    drawing.setInputs(same);
    // Any queued redraw would run here, yet the log must stay empty.
    QCoreApplication::processEvents();
    QCOMPARE(map.calls, QStringList());
}

void TestTravelMap::redrawRemovesTheLastDrawing()
{
    RecordingMapController map;
    const Party p;
    // t and home only: two markers and one line, for t.
    const QList<EventAttendee> two = p.attendees.mid(3, 2);
    TravelMapDrawing drawing(map, pictures(), TravelMapData::inputs(p.venue, two, p.points), {});
    QSignalSpy drawn(&drawing, &TravelMapDrawing::drawn);
    emit map.created();
    emit map.styleLoaded();
    QTRY_COMPARE(drawn.size(), 1);
    map.calls.clear();
    // Removal failures are set up, and the redraw must still finish.
    map.failures.insert(QStringLiteral("removeLayer"), QStringLiteral("no such layer"));
    map.failures.insert(QStringLiteral("removeSymbol"), QStringLiteral("gone"));
    drawing.setInputs(TravelMapData::inputs(p.venue, p.attendees.mid(3, 1), p.points));
    QTRY_COMPARE(drawn.size(), 2);
    // Removal order is layers, sources, the symbols by the ids 1 and 2 from the first draw, then
    // the images by name.
    const QStringList removals = map.calls.mid(0, 8);
    QCOMPARE(removals, (QStringList{QStringLiteral("removeLayer event_travel_lines_layer"),
                                    QStringLiteral("removeLayer event_travel_event_layer"),
                                    QStringLiteral("removeSource event_travel_lines_src"),
                                    QStringLiteral("removeSource event_travel_event_src"),
                                    QStringLiteral("removeSymbol 1"), QStringLiteral("removeSymbol 2"),
                                    QStringLiteral("removeImage travel_marker_0_t"),
                                    QStringLiteral("removeImage travel_marker_1_home")}));
    // New names: the serial goes on.
    QVERIFY(map.calls.join(QLatin1Char('\n')).contains(QStringLiteral("addImage travel_marker_2_t ")));
}

void TestTravelMap::markerWhoseImageFailsIsLeftOut()
{
    RecordingMapController map;
    map.failures.insert(QStringLiteral("addImage"), QStringLiteral("too big"));
    TravelMapDrawing drawing(map, pictures(), party(), {});
    QSignalSpy drawn(&drawing, &TravelMapDrawing::drawn);
    emit map.created();
    emit map.styleLoaded();
    QTRY_COMPARE(drawn.size(), 1);
    const QString all = map.calls.join(QLatin1Char('\n'));
    // Every marker tries its image once; with addImage failing no symbol is added, yet the camera
    // still runs.
    QCOMPARE(all.count(QStringLiteral("addImage")), party().markers.size());
    QVERIFY(!all.contains(QStringLiteral("addSymbol")));
    QVERIFY(map.calls.constLast().startsWith(QStringLiteral("animateCameraToBounds")));
}

void TestTravelMap::avatarsFetchedOncePerMapFailuresIncluded()
{
    RecordingMapController map;
    TravelMapDrawing drawing(map, pictures(), party(), {});
    const QString good = site(QStringLiteral("/images/avatar.png"));
    const QString missing = site(QStringLiteral("/images/avatar.gif"));
    // Two rounds: the second must be answered from this drawing's cache, for the good picture and
    // the missing one alike.
    for (int round = 0; round < 2; ++round) {
        const std::optional<QImage> image = QCoro::waitFor(drawing.loadAvatar(good));
        QVERIFY(image);
        QCOMPARE(image->size(), QSize(64, 64));
        QVERIFY(!QCoro::waitFor(drawing.loadAvatar(missing)));
    }
    QCOMPARE(m_server.requests(QStringLiteral("/images/avatar.png")).size(), 1);
    QCOMPARE(m_server.requests(QStringLiteral("/images/avatar.gif")).size(), 1);
    // The avatar request carries no authorization header.
    const QJsonObject headers =
        m_server.requests(QStringLiteral("/images/avatar.png")).first()[u"headers"].toObject();
    QVERIFY(!headers.contains(u"authorization"));

    // Only web addresses: a file or a bare path is never fetched.
    QVERIFY(!QCoro::waitFor(drawing.loadAvatar(QStringLiteral("file:///etc/passwd"))));
    QVERIFY(!QCoro::waitFor(drawing.loadAvatar(QStringLiteral("/images/avatar.png"))));
    QVERIFY(!QCoro::waitFor(drawing.loadAvatar(std::nullopt)));
    // The refused addresses added no request.
    QCOMPARE(m_server.requests(QStringLiteral("/images/avatar.png")).size(), 1);

    // Another map starts with an empty cache.
    RecordingMapController other;
    // A second drawing fetches again, so the server count rises to 2.
    TravelMapDrawing second(other, pictures(), party(), {});
    QVERIFY(QCoro::waitFor(second.loadAvatar(good)));
    QCOMPARE(m_server.requests(QStringLiteral("/images/avatar.png")).size(), 2);
}

void TestTravelMap::closingEndsTheInteraction()
{
    RecordingMapController map;
    QList<bool> reports;
    {
        TravelMapDrawing drawing(map, pictures(), party(),
                                 [&reports](bool active) { reports.append(active); });
        emit map.pointerActive(true);
        emit map.pointerActive(false);
        // The pointer is left active when the drawing is destroyed.
        emit map.pointerActive(true);
    }
    // Destruction reports a final false after the three forwarded states, and release is the only
    // call the map receives.
    QCOMPARE(reports, (QList<bool>{true, false, true, false}));
    QCOMPARE(map.calls, QStringList{QStringLiteral("release")});
}

QTEST_MAIN(TestTravelMap)
#include "tst_travel_map.moc"
