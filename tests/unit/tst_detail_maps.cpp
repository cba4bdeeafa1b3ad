/*
 * Tests the band and venue maps and their marker pictures. Marker PNGs are decoded to ARGB32 and
 * sampled at chosen pixels within a colour tolerance. Venue markers are fetched through
 * PictureFetch from the test server and fall back to a drawn default. Map tests hand a
 * RecordingMapController to BandLocationsMap or LocationMap, emit its created, styleLoaded and
 * cameraIdle signals, and compare the recorded call strings. Drawing waits for created followed by
 * styleLoaded.
 */
#include "app/app_context.h"
#include "recording_map_controller.h"
#include "screens/places/band_locations_map.h"
#include "screens/places/band_marker_image.h"
#include "screens/places/location_map.h"
#include "screens/places/venue_marker_image.h"
#include "services/media/picture_fetch.h"
#include "test_server.h"

#include <QCoroTask>
#include <QImage>
#include <QTest>

#include <cmath>

namespace {

QColor pixel(const QImage &image, int x, int y)
{
    return image.pixelColor(x, y);
}

bool near(const QColor &actual, const QColor &expected, int tolerance = 8)
{
    // Each of the four channels, alpha included, may differ by at most the tolerance: 8 by
    // default.
    return std::abs(actual.red() - expected.red()) <= tolerance &&
           std::abs(actual.green() - expected.green()) <= tolerance &&
           std::abs(actual.blue() - expected.blue()) <= tolerance &&
           std::abs(actual.alpha() - expected.alpha()) <= tolerance;
}

const QColor red(0xDC, 0x00, 0x00);
const QColor grey(0x66, 0x66, 0x66);
const QColor black(0, 0, 0);

QImage decoded(const QByteArray &png)
{
    // Converted so that pixelColor reads one known format; bad data gives a null image, which
    // fails the size checks.
    return QImage::fromData(png, "PNG").convertToFormat(QImage::Format_ARGB32);
}

} // namespace

// The band and venue maps drawn through a recording controller, and their marker pictures
// checked pixel by pixel.
class TestDetailMaps : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void bandMarkers();
    void venueMarkerFromAnImage();
    void venueMarkerFallsBack_data();
    void venueMarkerFallsBack();

    void bandMapDrawsAfterCreationAndStyle();
    void bandCameraFit_data();
    void bandCameraFit();
    void bandCameraTiltCorrectedOnce();
    void bandMapStartsOnTheFirstPlace();
    void venueMapAddsItsMarker();

private:
    QByteArray venueMarker(const std::optional<QString> &address);

    TestServer m_server;
};

void TestDetailMaps::initTestCase()
{
    QVERIFY2(m_server.start(), qPrintable(m_server.errorText()));
}

QByteArray TestDetailMaps::venueMarker(const std::optional<QString> &address)
{
    // Blocks until the load finishes. With no address, nothing is fetched.
    const PictureFetch pictures(AppContext::network());
    return QCoro::waitFor(VenueMarkerImage::load(pictures, address));
}

void TestDetailMaps::bandMarkers()
{
    // 76 px with its centre at 38: red 20 px left of centre, a faint reddish ring at the top edge,
    // a fully transparent corner.
    const QImage current = decoded(BandMarkerImage::png(true));
    QCOMPARE(current.size(), QSize(76, 76));
    // The disc left of the note, the faint outer ring, the transparent corner.
    QVERIFY(near(pixel(current, 38 - 20, 38), red));
    const QColor outer = pixel(current, 38, 2);
    QVERIFY2(outer.alpha() > 20 && outer.alpha() < 80 && outer.red() > outer.green(),
             qPrintable(QStringLiteral("outer ring %1").arg(outer.name(QColor::HexArgb))));
    QCOMPARE(pixel(current, 0, 0).alpha(), 0);

    // 36 px with its centre at 18: grey 13 px left of centre.
    const QImage other = decoded(BandMarkerImage::png(false));
    QCOMPARE(other.size(), QSize(36, 36));
    QVERIFY(near(pixel(other, 18 - 13, 18), grey));
    // Only the blurred shadow reaches the corners.
    QVERIFY(pixel(other, 0, 0).alpha() < 80);
    QVERIFY(pixel(other, 0, 0).alpha() > 0);
}

void TestDetailMaps::venueMarkerFromAnImage()
{
    // 68 px with its centre at 34: a red edge at the top, black 31 px above centre, and the
    // fetched picture at the centre.
    const QImage marker = decoded(venueMarker(m_server.baseUrl() + QStringLiteral("/images/venue.png")));
    QCOMPARE(marker.size(), QSize(68, 68));
    QVERIFY(near(pixel(marker, 34, 1), red));
    QVERIFY(near(pixel(marker, 34, 34 - 31), black));
    // The double's picture is red all over.
    QVERIFY(near(pixel(marker, 34, 34), red, 24));
    QCOMPARE(pixel(marker, 0, 0).alpha(), 0);
    // The picture is fetched exactly once.
    QCOMPARE(m_server.requests(QStringLiteral("/images/venue.png")).size(), 1);
}

void TestDetailMaps::venueMarkerFallsBack_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("noAddress");

    QTest::newRow("404") << 404 << false;
    QTest::newRow("200 without a picture") << 200 << false;
    QTest::newRow("no address") << 0 << true;
}

void TestDetailMaps::venueMarkerFallsBack()
{
    QFETCH(int, status);
    QFETCH(bool, noAddress);
    const QString path = QStringLiteral("/images/broken.png");
    // Status 0 stands for the no-address row, which queues no answer.
    if (status)
        m_server.setNextAnswer({.path = path, .status = status, .raw = QStringLiteral("kein Bild")});
    const QImage marker =
        decoded(venueMarker(noAddress ? std::nullopt : std::optional(m_server.baseUrl() + path)));
    // The fallback marker is 60 px with its centre at 30: red at the centre, black 23 px above it,
    // red again 27 px above it.
    QCOMPARE(marker.size(), QSize(60, 60));
    QVERIFY(near(pixel(marker, 30, 30), red));
    QVERIFY(near(pixel(marker, 30, 30 - 23), black));
    QVERIFY(near(pixel(marker, 30, 30 - 27), red));
    QCOMPARE(pixel(marker, 0, 0).alpha(), 0);
}

void TestDetailMaps::bandMapDrawsAfterCreationAndStyle()
{
    RecordingMapController map;
    BandLocationsMap drawing(map, {{.lat = 52.5, .lng = 13.4, .isCurrent = false},
                                   {.lat = 53.55, .lng = 9.99, .isCurrent = true}});
    // styleLoaded before created draws nothing.
    emit map.styleLoaded();
    QCOMPARE(map.calls, QStringList());

    emit map.created();
    emit map.styleLoaded();
    // Six calls: two images, clearing the symbols, one symbol per place, then the camera.
    QTRY_COMPARE(map.calls.size(), 6);
    QCOMPARE(map.calls.mid(0, 5),
             (QStringList{
                 QStringLiteral("addImage band-loc-other %1 bytes").arg(BandMarkerImage::png(false).size()),
                 QStringLiteral("addImage band-loc-current %1 bytes").arg(BandMarkerImage::png(true).size()),
                 "removeAllSymbols", "addSymbol band-loc-other center 52.5,13.4 0.9 1",
                 "addSymbol band-loc-current center 53.55,9.99 0.9 2"}));
    QCOMPARE(map.calls.last(), QStringLiteral("animateCamera 53.55,9.99 13 28 0"));
}

void TestDetailMaps::bandCameraFit_data()
{
    QTest::addColumn<QList<BandLocationPoint>>("points");
    QTest::addColumn<QString>("call");

    const BandLocationPoint berlin{.lat = 52.5, .lng = 13.4};
    const BandLocationPoint hamburg{.lat = 53.55, .lng = 9.99};
    const BandLocationPoint munich{.lat = 48.1, .lng = 11.5};
    // Copies the point and marks it current.
    const auto current = [](BandLocationPoint point) {
        point.isCurrent = true;
        return point;
    };
    QTest::newRow("one current of three: zoom 13 on it")
        << QList{berlin, current(hamburg), munich} << "animateCamera 53.55,9.99 13 28 0";
    // Two current: only their bounds, south-west 48.1,11.5 and north-east 52.5,13.4.
    QTest::newRow("two current: their bounds")
        << QList{current(berlin), hamburg, current(munich)} << "animateCameraToBounds 48.1,11.5 52.5,13.4 70";
    // None current: the bounds of all three, min 48.1,9.99 and max 53.55,13.4.
    QTest::newRow("none current: all")
        << QList{berlin, hamburg, munich} << "animateCameraToBounds 48.1,9.99 53.55,13.4 70";
    QTest::newRow("one place") << QList{munich} << "animateCamera 48.1,11.5 13 28 0";
    // Latitude 95 is out of range, so only Berlin counts, and one place gets a zoom on it.
    QTest::newRow("a current one out of range counts not")
        << QList{berlin, current({.lat = 95, .lng = 13})} << "animateCamera 52.5,13.4 13 28 0";
    // A NaN latitude leaves nothing to fit, so no camera call is expected.
    QTest::newRow("nothing usable") << QList{BandLocationPoint{.lat = NAN, .lng = 1}} << "";
}

void TestDetailMaps::bandCameraFit()
{
    QFETCH(QList<BandLocationPoint>, points);
    QFETCH(QString, call);
    RecordingMapController map;
    BandLocationsMap drawing(map, points);
    emit map.created();
    emit map.styleLoaded();
    // Waits for the drawing calls before looking at the camera.
    QTRY_VERIFY(map.calls.size() >= 3 + points.size());
    // filter matches substrings, so it keeps both animateCamera and animateCameraToBounds.
    const QStringList camera = map.calls.filter(QStringLiteral("animateCamera"));
    QCOMPARE(camera, call.isEmpty() ? QStringList() : QStringList{call});
}

void TestDetailMaps::bandCameraTiltCorrectedOnce()
{
    RecordingMapController map;
    BandLocationsMap drawing(map, {{.lat = 52.5, .lng = 13.4, .isCurrent = true}});
    emit map.created();
    emit map.styleLoaded();
    QTRY_COMPARE(map.calls.filter(QStringLiteral("animateCamera")).size(), 1);

    // The first idle reports tilt 27.6 instead of 28, and that triggers one corrective move. The
    // later idles add nothing, even at tilt 0, so the count ends at 2.
    emit map.cameraIdle({.target = {52.5, 13.4}, .zoom = 13, .tilt = 27.6});
    emit map.cameraIdle({.target = {52.5, 13.4}, .zoom = 13, .tilt = 0});
    emit map.cameraIdle({.target = {52.5, 13.4}, .zoom = 13, .tilt = 0});
    QTRY_COMPARE(map.calls.filter(QStringLiteral("animateCamera")).size(), 2);
    QCOMPARE(map.calls.last(), QStringLiteral("animateCamera 52.5,13.4 13 28 0"));
}

void TestDetailMaps::bandMapStartsOnTheFirstPlace()
{
    // The band map starts on the first place at zoom 11 and tilt 28.
    const MapCamera camera =
        BandLocationsMap::startCamera({{.lat = 52.5, .lng = 13.4}, {.lat = 1, .lng = 2}});
    QCOMPARE(camera, (MapCamera{.target = {52.5, 13.4}, .zoom = 11, .tilt = 28, .bearing = 0}));
    // The location map starts closer and steeper: zoom 15.5, tilt 50.
    QCOMPARE(LocationMap::startCamera({52, 13}),
             (MapCamera{.target = {52, 13}, .zoom = 15.5, .tilt = 50, .bearing = 0}));
}

void TestDetailMaps::venueMapAddsItsMarker()
{
    RecordingMapController map;
    const QByteArray png = VenueMarkerImage::png(VenueMarkerImage::drawDefault());
    // The loader hands back the prebuilt default marker as a finished task, so no fetch takes
    // place.
    LocationMap drawing(map, {52, 13}, [png]() -> QCoro::Task<QByteArray> { co_return png; });
    // Ignored, since the map is not created yet; only the later pair draws the image and its one
    // symbol.
    emit map.styleLoaded();
    emit map.created();
    emit map.styleLoaded();
    QTRY_COMPARE(map.calls, (QStringList{QStringLiteral("addImage loc-marker %1 bytes").arg(png.size()),
                                         "addSymbol loc-marker center 52,13 1 0"}));
}

// A full application main, unlike the GUI-less database and Markdown tests.
QTEST_MAIN(TestDetailMaps)
#include "tst_detail_maps.moc"
