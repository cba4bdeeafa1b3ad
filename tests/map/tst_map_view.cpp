/*
 * Runs one real map view inside a scrolling QML page against a local test server that serves the
 * style, tiles, sprite and glyphs, and checks drawing, gestures, page layout and failures through
 * screenshots, bridge signals and the server's request log. The slots run in their declared order
 * and share state: createdThenStyleLoaded builds m_main, and drawsLayersAndSymbolWhereTheyBelong
 * fits the camera and stores it in m_camera along with the marker handle. The later slots project
 * points with that camera and update it after each gesture. Extra views made by show() live only
 * within their slot, and cleanup fails any slot that produced QML warnings.
 */
#include "log_capture.h"
#include "map_tiles.h"
#include "platform/url_opener.h"
#include "qml_test_setup.h"
#include "test_server.h"
#include "widgets/map_bridge.h"
#include "widgets/map_environment.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QJSEngine>
#include <QJsonArray>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtWebEngineQuick>

#include <cmath>
#include <functional>
#include <memory>

namespace {

// A 2-core machine under software OpenGL: the first map takes its time.
constexpr int slow = 60000;

// Neither colour lies in tileShare's tile range, so a pixel close to either one belongs to a drawn
// layer or to the marker.
const QColor red(0xDC0000);
const QColor markerGreen(0x00C853);
// MapPoint takes the latitude first, while the GeoJSON below lists the longitude first.
const MapPoint venue{50.11, 8.68};
const MapPoint start{50.5, 8.25};

// A page that scrolls, with the map inside it. As the event page does, it holds still while a
// pointer is down on the map.
const QByteArray pageQml = R"(
import QtQuick
import Lumtra

Flickable {
    id: page
    required property MapBridge bridge
    property bool mapInteracting: false
    contentWidth: width
    contentHeight: height * 3
    interactive: !mapInteracting
    Connections {
        target: page.bridge
        function onPointerActive(active) { page.mapInteracting = active; }
    }
    MapView {
        objectName: "map"
        x: 20
        y: 40
        width: 600
        height: 400
        bridge: page.bridge
    }
}
)";

// Answers every request to open a URL with failure, so a link in the map page opens nothing during
// the run.
class NoOpener : public UrlOpener
{
public:
    bool openUrl(const QUrl &, std::function<void()>) override { return false; }
};

// Receives the result of a script run in the page.
class ScriptResult : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariant value MEMBER value)
    Q_PROPERTY(bool done MEMBER done)
public:
    // Written by the page's JavaScript callback through the Q_PROPERTYs; runScript waits until
    // done is true.
    QVariant value;
    bool done = false;
};

QByteArray markerPng()
{
    // A solid 24×24 square in markerGreen, encoded as PNG for addImage, so the symbol can be found
    // by its colour in a screenshot.
    QImage image(24, 24, QImage::Format_RGB32);
    image.fill(markerGreen);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// Where a point appears in a map of `size` under a camera that looks straight down, north up
// (Web Mercator, 512-pixel tiles).
QPointF project(const MapPoint &point, const MapCamera &camera, QSizeF size)
{
    // At zoom z the world is 512·2^z pixels wide; at zoom 9 that is 262144 px.
    const double world = 512 * std::pow(2.0, camera.zoom);
    const auto mercator = [world](const MapPoint &p) {
        // Web Mercator y is 0.5 - ln((1+sin φ)/(1-sin φ))/(4π) of the world's height: 0.5 at the
        // equator, and smaller further north.
        const double sine = std::sin(p.latitude * M_PI / 180);
        return QPointF((p.longitude + 180) / 360 * world,
                       (0.5 - std::log((1 + sine) / (1 - sine)) / (4 * M_PI)) * world);
    };
    // Taken as an offset from the camera target and moved to the middle of the map, where the
    // target is drawn; tilt and bearing are ignored, so this holds only while both are zero.
    return mercator(point) - mercator(camera.target) + QPointF(size.width() / 2, size.height() / 2);
}

bool near(const QColor &a, const QColor &b, int tolerance)
{
    // Each channel must be within the tolerance, so with 12, slightly blended or antialiased
    // pixels still match.
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// Whether a pixel within 2 pixels of `at` has the colour.
bool colourNear(const QImage &image, QPointF at, const QColor &colour)
{
    // Checks a 5×5 block around the rounded point, which absorbs rounding in the projection and
    // antialiased edges.
    for (int dy = -2; dy <= 2; ++dy) {
        for (int dx = -2; dx <= 2; ++dx) {
            const QPoint p = at.toPoint() + QPoint(dx, dy);
            // Points outside the image are skipped, so a point off the edge gives false rather
            // than a read outside the image.
            if (image.rect().contains(p) && near(image.pixelColor(p), colour, 12))
                return true;
        }
    }
    return false;
}

} // namespace

// One real map view, in a virtual X display with Mesa's software OpenGL, against the test
// double's style and tiles.
class TestMapView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Every view stays free of QML warnings.
    void cleanup() { QVERIFY2(m_qmlWarnings.isEmpty(), qPrintable(m_qmlWarnings.join(QLatin1Char('\n')))); }
    void createdThenStyleLoaded();
    void drawsLayersAndSymbolWhereTheyBelong();
    void badInputEndsTheCallAndKeepsTheDrawing_data();
    void badInputEndsTheCallAndKeepsTheDrawing();
    void controlsSitInTheirCorners();
    void tapOnTheMarker();
    void dragMovesTheCamera();
    void wheelZoomsTheMapNotThePage();
    void tiltAnimation();
    void requestsStayWithThePageAndTheDouble();
    void previewDoesNotTilt();
    void webViewOnlyWhileShown();
    void failingStyleShowsTheNotice_data();
    void failingStyleShowsTheNotice();
    void cleanupTestCase();

private:
    // One page with its map; if the QML fails to load, page and map stay null.
    struct Shown
    {
        std::unique_ptr<MapBridge> bridge;
        std::unique_ptr<QQuickView> view;
        std::unique_ptr<QObject> page;
        QQuickItem *map = nullptr;
    };
    Shown show(MapSettings settings, MapCamera camera);
    QImage screenshot() const { return m_main.view->grabWindow(); }
    QRectF mapRect() const;
    QVariant runScript(const QString &script);
    // A fresh double; without CORS headers when the run asks for that.
    void resetServer();
    // The first camera at rest that `wanted` accepts; an earlier gesture may still end first.
    MapCamera cameraWhere(QSignalSpy &spy, const std::function<bool(const MapCamera &)> &wanted);

    std::unique_ptr<LogCapture> m_log;
    TestServer m_server;
    QTemporaryDir m_data;
    NoOpener m_opener;
    // LUMTRA_MAP_DOUBLE_CORS=off: the double plays a map server that sends no CORS headers.
    bool m_cors = qEnvironmentVariable("LUMTRA_MAP_DOUBLE_CORS") != QLatin1String("off");
    // Built in initTestCase, once the double's base URL is known.
    std::unique_ptr<MapEnvironment> m_environment;
    // The view shared by the ordered slots; cleanupTestCase takes it apart in a fixed order.
    Shown m_main;
    // The camera at rest after the last slot that moved it; the later projections depend on it.
    MapCamera m_camera;
    // The handle returned by addSymbol, which symbolTapped must report back.
    int m_markerHandle = 0;
    // Filled by every view's engine and checked by cleanup after each slot.
    QStringList m_qmlWarnings;
};

TestMapView::Shown TestMapView::show(MapSettings settings, MapCamera camera)
{
    Shown shown;
    // The bridge exists before the page is created, because the page takes it as a required
    // initial property.
    shown.bridge = std::make_unique<MapBridge>(
        *m_environment,
        MapBridge::Options{.styleUrl = m_environment->styleUrl(), .camera = camera, .settings = settings});
    shown.view = std::make_unique<QQuickView>();
    setUpQml(*shown.view->engine());
    // Collects the QML warnings from this view's engine, for cleanup to check.
    connect(shown.view->engine(), &QQmlEngine::warnings, this, [this](const QList<QQmlError> &warnings) {
        for (const QQmlError &warning : warnings)
            m_qmlWarnings.append(warning.toString());
    });
    shown.view->resize(800, 600);
    QQmlComponent component(shown.view->engine());
    component.setData(pageQml, QUrl(QStringLiteral("qrc:/test/MapPage.qml")));
    shown.page.reset(component.createWithInitialProperties(
        {{QStringLiteral("bridge"), QVariant::fromValue(shown.bridge.get())}}));
    // On a QML error the caller gets a Shown with a null page and map, which QVERIFY(m_main.map)
    // catches.
    if (!shown.page) {
        qWarning().noquote() << component.errorString();
        return shown;
    }
    auto *item = qobject_cast<QQuickItem *>(shown.page.get());
    // The component is not loaded through the view's source, so the page is parented into its
    // content item and sized by hand.
    item->setParentItem(shown.view->contentItem());
    item->setSize(QSizeF(800, 600));
    // findItem looks the item up by objectName, which pageQml sets to "map" on the MapView.
    shown.map = findItem(*shown.view, QStringLiteral("map"));
    shown.view->show();
    return shown;
}

QRectF TestMapView::mapRect() const
{
    // The map item's rectangle in window coordinates, the space of screenshots and synthetic mouse
    // events: (20, 40) and 600×400 while the page has not scrolled.
    return m_main.map->mapRectToScene(QRectF(0, 0, m_main.map->width(), m_main.map->height()));
}

QVariant TestMapView::runScript(const QString &script)
{
    // The web view is the "item" property of the item named mapPage; while it is null, nothing
    // runs and the result is an invalid QVariant.
    QObject *web =
        m_main.map->findChild<QQuickItem *>(QStringLiteral("mapPage"))->property("item").value<QObject *>();
    if (!web)
        return {};
    QJSEngine *engine = m_main.view->engine();
    ScriptResult result;
    // Builds a JavaScript closure over a wrapper of result, so the web view's asynchronous
    // callback writes its value and done into this C++ object.
    const QJSValue callback =
        engine
            ->evaluate(QStringLiteral(
                "(function(sink) { return function(r) { sink.value = r; sink.done = true; } })"))
            .call({engine->newQObject(&result)});
    // Set to C++ ownership so the JavaScript garbage collector never deletes this stack object.
    QQmlEngine::setObjectOwnership(&result, QQmlEngine::CppOwnership);
    QMetaObject::invokeMethod(web, "runJavaScript", Q_ARG(QString, script), Q_ARG(QJSValue, callback));
    // Gives up after slow ms and returns an invalid QVariant, which toMap turns into an empty map.
    if (!QTest::qWaitFor([&result] { return result.done; }, slow))
        return {};
    return result.value;
}

MapCamera TestMapView::cameraWhere(QSignalSpy &spy, const std::function<bool(const MapCamera &)> &wanted)
{
    QElapsedTimer clock;
    clock.start();
    // Drains every queued camera first, dropping the ones that do not match, then waits up to a
    // second for more; after slow ms it returns a default MapCamera.
    while (clock.elapsed() < slow) {
        while (!spy.isEmpty()) {
            // takeFirst consumes the entry, so a later call on the same spy starts after it.
            const MapCamera camera = spy.takeFirst().at(0).value<MapCamera>();
            if (wanted(camera))
                return camera;
        }
        spy.wait(1000);
    }
    return {};
}

void TestMapView::resetServer()
{
    // reset returns the double to its defaults, so the CORS setting has to be sent again after
    // each reset.
    m_server.reset();
    if (!m_cors)
        m_server.control("POST", QStringLiteral("/__test/map-cors"),
                         QJsonObject{{QStringLiteral("send"), false}});
}

void TestMapView::initTestCase()
{
    // Made here, after the test runner put its own message handler in place.
    m_log = std::make_unique<LogCapture>();
    // Every later step needs the double to be running.
    QVERIFY2(m_server.start(), qPrintable(m_server.errorText()));
    resetServer();
    qInfo().noquote() << "[MapTest] the double sends CORS headers:" << m_cors;
    QVERIFY(m_data.isValid());
    // The map is pointed at the double's style, keeps its web data in a temporary folder and hands
    // links to NoOpener.
    m_environment = std::make_unique<MapEnvironment>(
        MapEnvironment::Config{.styleUrl = QUrl(m_server.baseUrl() + QStringLiteral("/api/map-style")),
                               .webDataFolder = m_data.filePath(QStringLiteral("map_web")),
                               .opener = &m_opener});
    // Screenshots and focus handling here rely on the X11 platform, so another platform fails now
    // instead of later.
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    // An empty reason means the map can be shown on this system.
    QCOMPARE(m_environment->unavailableReason(), QString());
}

void TestMapView::createdThenStyleLoaded()
{
    QElapsedTimer clock;
    clock.start();
    // Zoom 9 over the venue, flat and north up; m_main stays for the later slots.
    m_main = show(MapSettings::standard(), {.target = venue, .zoom = 9, .tilt = 0, .bearing = 0});
    QVERIFY(m_main.map);
    QSignalSpy created(m_main.bridge.get(), &MapController::created);
    QSignalSpy styleLoaded(m_main.bridge.get(), &MapController::styleLoaded);
    QSignalSpy failed(m_main.bridge.get(), &MapController::failed);

    QTRY_COMPARE_WITH_TIMEOUT(created.size(), 1, slow);
    const qint64 createdAfter = clock.elapsed();
    // The style must not count as loaded at creation yet; the two signals come in order.
    QCOMPARE(styleLoaded.size(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(styleLoaded.size(), 1, slow);
    qInfo().noquote() << QStringLiteral("[MapTest] created after %1 ms, style loaded after %2 ms")
                             .arg(createdAfter)
                             .arg(clock.elapsed());
    // No failure at any point on the way.
    QCOMPARE(failed.size(), 0);
}

void TestMapView::drawsLayersAndSymbolWhereTheyBelong()
{
    MapBridge &map = *m_main.bridge;
    QSignalSpy cameraIdle(&map, &MapController::cameraIdle);

    // Lets symbols overlap, so the marker is drawn even where it collides with something else.
    QCOMPARE(QCoro::waitFor(map.setSymbolIconsOverlap(true)), MapCallError());
    // Two dashes from start heading south-east towards the venue.
    const QJsonObject dashes{
        {QStringLiteral("type"), QStringLiteral("FeatureCollection")},
        {QStringLiteral("features"),
         QJsonArray{QJsonObject{
             {QStringLiteral("type"), QStringLiteral("Feature")},
             {QStringLiteral("properties"), QJsonObject()},
             {QStringLiteral("geometry"),
              QJsonObject{{QStringLiteral("type"), QStringLiteral("MultiLineString")},
                          {QStringLiteral("coordinates"),
                           QJsonArray{QJsonArray{QJsonArray{8.25, 50.5}, QJsonArray{8.36, 50.40}},
                                      QJsonArray{QJsonArray{8.45, 50.32}, QJsonArray{8.56, 50.22}}}}}}}}}};
    QCOMPARE(QCoro::waitFor(map.addGeoJsonSource(QStringLiteral("lines_src"), dashes)), MapCallError());
    const QJsonObject venuePoint{
        {QStringLiteral("type"), QStringLiteral("FeatureCollection")},
        {QStringLiteral("features"),
         QJsonArray{QJsonObject{
             {QStringLiteral("type"), QStringLiteral("Feature")},
             {QStringLiteral("properties"), QJsonObject()},
             {QStringLiteral("geometry"),
              QJsonObject{{QStringLiteral("type"), QStringLiteral("Point")},
                          {QStringLiteral("coordinates"), QJsonArray{venue.longitude, venue.latitude}}}}}}}};
    QCOMPARE(QCoro::waitFor(map.addGeoJsonSource(QStringLiteral("venue_src"), venuePoint)), MapCallError());
    QCOMPARE(QCoro::waitFor(map.addLineLayer({.sourceId = QStringLiteral("lines_src"),
                                              .id = QStringLiteral("lines"),
                                              .color = red,
                                              .width = 2,
                                              .opacity = 0.88})),
             MapCallError());
    QCOMPARE(QCoro::waitFor(map.addCircleLayer({.sourceId = QStringLiteral("venue_src"),
                                                .id = QStringLiteral("venue"),
                                                .radius = 8,
                                                .color = red,
                                                .opacity = 1,
                                                .strokeWidth = 2,
                                                .strokeColor = Qt::white})),
             MapCallError());
    QCOMPARE(QCoro::waitFor(map.addImage(QStringLiteral("marker"), markerPng())), MapCallError());
    // addSymbol returns the handle that identifies this marker in symbolTapped.
    const ApiResult<int> symbol =
        QCoro::waitFor(map.addSymbol({.image = QStringLiteral("marker"), .position = start}));
    QVERIFY2(symbol.ok(), qPrintable(symbol.error()));
    m_markerHandle = symbol.value();
    // Fits the box spanned by the two points, with 28 px of padding; its south-west corner takes
    // the venue's latitude and the start's longitude.
    QCOMPARE(QCoro::waitFor(map.animateCameraToBounds({.southWest = {venue.latitude, start.longitude},
                                                       .northEast = {start.latitude, venue.longitude}},
                                                      28)),
             MapCallError());
    // The fit centres the two points; a resize of the page may report a camera before that.
    const double middle = (venue.longitude + start.longitude) / 2;
    m_camera = cameraWhere(cameraIdle,
                           [middle](const MapCamera &c) { return qAbs(c.target.longitude - middle) < 0.01; });
    QVERIFY(m_camera.zoom > 0);
    QCOMPARE(m_camera.tilt, 0.0);
    QCOMPARE(m_camera.bearing, 0.0);

    // The two points sit 28 px inside opposite edges of the map.
    const QRectF area = mapRect();
    // Projected with the camera at rest, which is valid because tilt and bearing are zero.
    const QPointF venueAt = area.topLeft() + project(venue, m_camera, area.size());
    const QPointF startAt = area.topLeft() + project(start, m_camera, area.size());
    // Only the axis that limits the fit is sure to reach the padding, so the venue, which lies
    // south-east, sits 28 px above the bottom or 28 px left of the right edge.
    QVERIFY(qAbs(venueAt.y() - (area.bottom() - 28)) < 2 || qAbs(venueAt.x() - (area.right() - 28)) < 2);
    QVERIFY(qAbs(startAt.y() - (area.top() + 28)) < 2 || qAbs(startAt.x() - (area.left() + 28)) < 2);

    // On a loaded machine the symbols may come a frame after the tiles, and the window may still
    // show one of the fit's last frames after the camera came to rest: wait for the whole picture.
    QImage shot;
    // Lists what is still missing from the current shot, for both the retry and the failure
    // message.
    const auto missing = [&] {
        QStringList parts;
        // More than 80% of the map, less a 2 px border, must show tile colours.
        if (tileShare(shot, area.toRect().adjusted(2, 2, -2, -2)) <= 0.8)
            parts << QStringLiteral("tiles");
        if (!colourNear(shot, venueAt, red))
            parts << QStringLiteral("venue circle");
        // 9 px below the circle's centre lies within the 2 px white stroke that starts at radius
        // 8.
        if (!colourNear(shot, venueAt + QPointF(0, 9), Qt::white))
            parts << QStringLiteral("its white rim");
        if (!colourNear(shot, startAt, markerGreen))
            parts << QStringLiteral("start marker");
        return parts.join(QStringLiteral(", "));
    };
    // The comma operator takes a new screenshot and then tests it on every retry.
    QTRY_VERIFY2_WITH_TIMEOUT((shot = screenshot(), missing().isEmpty()),
                              qPrintable(QStringLiteral("not drawn: ") + missing()), slow);
    // For a look at the map: LUMTRA_MAP_SCREENSHOT=/path/map.png.
    if (qEnvironmentVariableIsSet("LUMTRA_MAP_SCREENSHOT"))
        shot.save(qEnvironmentVariable("LUMTRA_MAP_SCREENSHOT"));
}

void TestMapView::badInputEndsTheCallAndKeepsTheDrawing_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("error");

    // Each case expects the map library's own message, passed back unchanged.
    QTest::newRow("a GeoJSON the library refuses") << "geojson"
                                                   << "Input data is not a valid GeoJSON object.";
    QTest::newRow("a PNG that does not decode") << "png"
                                                << "The source image could not be decoded.";
    QTest::newRow("an unknown layer") << "layer"
                                      << "Cannot remove non-existing layer \"nope\".";
}

void TestMapView::badInputEndsTheCallAndKeepsTheDrawing()
{
    QFETCH(QString, call);
    QFETCH(QString, error);

    MapBridge &map = *m_main.bridge;
    MapCallError result;
    if (call == QLatin1String("geojson")) {
        const QJsonObject bogus{
            {QStringLiteral("type"), QStringLiteral("FeatureCollection")},
            {QStringLiteral("features"),
             QJsonArray{QJsonObject{{QStringLiteral("type"), QStringLiteral("Feature")},
                                    {QStringLiteral("properties"), QJsonObject()},
                                    {QStringLiteral("geometry"),
                                     QJsonObject{{QStringLiteral("type"), QStringLiteral("Bogus")},
                                                 {QStringLiteral("coordinates"), QJsonArray{1, 2}}}}}}}};
        result = QCoro::waitFor(map.addGeoJsonSource(QStringLiteral("bogus"), bogus));
    } else if (call == QLatin1String("png")) {
        result = QCoro::waitFor(map.addImage(QStringLiteral("broken"), QByteArrayLiteral("not a picture")));
    } else {
        result = QCoro::waitFor(map.removeLayer(QStringLiteral("nope")));
    }
    // The call ends with that message instead of hanging or failing the whole map.
    QCOMPARE(result, MapCallError(error));

    // The map still works and still shows what it drew.
    QVERIFY(map.failure().isEmpty());
    QCOMPARE(QCoro::waitFor(map.setSymbolIconsOverlap(true)), MapCallError());
    const QRectF area = mapRect();
    // The venue circle from the earlier slot is still drawn at its place under the unchanged
    // m_camera.
    QVERIFY(colourNear(screenshot(), area.topLeft() + project(venue, m_camera, area.size()), red));
}

void TestMapView::controlsSitInTheirCorners()
{
    // Runs in the web page and returns a plain object, which reaches C++ as a QVariantMap; -1
    // marks a control that is missing.
    const QVariantMap layout = runScript(QStringLiteral(R"((function() {
        const map = document.getElementById('map').getBoundingClientRect();
        const compass = document.querySelector('.maplibregl-ctrl-top-right .maplibregl-ctrl-compass');
        const attribution = document.querySelector('.maplibregl-ctrl-bottom-left .maplibregl-ctrl-attrib');
        const box = (element) => element ? element.getBoundingClientRect() : null;
        return {
            width: map.width, height: map.height,
            compassRight: compass ? map.right - box(compass).right : -1,
            compassTop: compass ? box(compass).top - map.top : -1,
            attributionLeft: attribution ? box(attribution).left - map.left : -1,
            attributionBottom: attribution ? map.bottom - box(attribution).bottom : -1,
            logo: document.querySelectorAll('.maplibregl-ctrl-logo').length,
            location: document.querySelectorAll('.maplibregl-ctrl-geolocate').length
        };
    })())"))
                                   .toMap();
    // The web map fills exactly the 600×400 MapView.
    QCOMPARE(layout.value(QStringLiteral("width")).toDouble(), 600.0);
    QCOMPARE(layout.value(QStringLiteral("height")).toDouble(), 400.0);
    QVERIFY(layout.value(QStringLiteral("compassRight")).toDouble() >= 0);
    QVERIFY(layout.value(QStringLiteral("compassRight")).toDouble() < 20);
    QVERIFY(layout.value(QStringLiteral("compassTop")).toDouble() >= 0);
    QVERIFY(layout.value(QStringLiteral("compassTop")).toDouble() < 20);
    // The attribution sits 8 px in from the bottom-left corner.
    QCOMPARE(layout.value(QStringLiteral("attributionLeft")).toDouble(), 8.0);
    QCOMPARE(layout.value(QStringLiteral("attributionBottom")).toDouble(), 8.0);
    // No logo and no geolocation control are shown.
    QCOMPARE(layout.value(QStringLiteral("logo")).toInt(), 0);
    QCOMPARE(layout.value(QStringLiteral("location")).toInt(), 0);
}

void TestMapView::tapOnTheMarker()
{
    QSignalSpy tapped(m_main.bridge.get(), &MapController::symbolTapped);
    const QRectF area = mapRect();
    // The marker's place in window coordinates, from the camera stored by the fit.
    const QPoint markerAt = (area.topLeft() + project(start, m_camera, area.size())).toPoint();

    QTest::mouseClick(m_main.view.get(), Qt::LeftButton, {}, markerAt);

    QTRY_COMPARE_WITH_TIMEOUT(tapped.size(), 1, slow);
    // The tap reports the handle that addSymbol returned.
    QCOMPARE(tapped[0][0].toInt(), m_markerHandle);
}

void TestMapView::dragMovesTheCamera()
{
    QSignalSpy pointer(m_main.bridge.get(), &MapController::pointerActive);
    QSignalSpy cameraIdle(m_main.bridge.get(), &MapController::cameraIdle);
    const QRectF area = mapRect();
    // Starts 120 px right of and 60 px below the centre, at (440, 300), and moves by (-150, -90)
    // in 15 steps of 16 ms to (290, 210), all within the map.
    const QPoint from = (area.center() + QPointF(120, 60)).toPoint();
    const QPoint by(-150, -90);

    QTest::mousePress(m_main.view.get(), Qt::LeftButton, {}, from);
    // Waits until the bridge reports the pointer down, which stops the page from flicking, before
    // moving.
    QTRY_COMPARE_WITH_TIMEOUT(pointer.size(), 1, slow);
    for (int step = 1; step <= 15; ++step)
        QTest::mouseMove(m_main.view.get(), from + by * step / 15, 16);
    QTest::mouseRelease(m_main.view.get(), Qt::LeftButton, {}, from + by, 16);

    // The release must report the pointer inactive again, so the page can scroll once more.
    QTRY_COMPARE_WITH_TIMEOUT(pointer.size(), 2, slow);
    QCOMPARE(pointer[0][0].toBool(), true);
    QCOMPARE(pointer[1][0].toBool(), false);
    const MapCamera before = m_camera;
    // Waits for an idle camera whose target has moved, skipping idle reports left over from
    // earlier.
    const MapCamera moved =
        cameraWhere(cameraIdle, [&before](const MapCamera &c) { return !(c.target == before.target); });
    // Dragging towards the top left shows what lies south-east.
    QVERIFY2(moved.target.longitude > m_camera.target.longitude + 0.01,
             qPrintable(QString::number(moved.target.longitude)));
    QVERIFY2(moved.target.latitude < m_camera.target.latitude - 0.01,
             qPrintable(QString::number(moved.target.latitude)));
    // The later slots project from the moved camera.
    m_camera = moved;
}

void TestMapView::wheelZoomsTheMapNotThePage()
{
    QSignalSpy cameraIdle(m_main.bridge.get(), &MapController::cameraIdle);
    const QPointF at = mapRect().center();
    // One notch of 120 angle units up, sent straight to the view at the map's centre.
    QWheelEvent wheel(at, m_main.view->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(m_main.view.get(), &wheel);

    const MapCamera before = m_camera;
    const MapCamera zoomed =
        cameraWhere(cameraIdle, [&before](const MapCamera &c) { return c.zoom != before.zoom; });
    // One notch up zooms in by about a tenth of a level.
    QVERIFY2(zoomed.zoom > before.zoom + 0.05, qPrintable(QString::number(zoomed.zoom)));
    // The page did not scroll, so the wheel went to the map alone.
    QCOMPARE(m_main.page->property("contentY").toDouble(), 0.0);
    m_camera = zoomed;
}

void TestMapView::tiltAnimation()
{
    QSignalSpy cameraIdle(m_main.bridge.get(), &MapController::cameraIdle);
    QCOMPARE(QCoro::waitFor(m_main.bridge->animateCamera(
                 {.target = m_camera.target, .zoom = m_camera.zoom, .tilt = 28, .bearing = 0})),
             MapCallError());
    // Skips the idle reports from before the animation, which still have tilt 0; m_camera is left
    // as it was, and no later slot projects points.
    const MapCamera tilted = cameraWhere(cameraIdle, [](const MapCamera &c) { return c.tilt != 0; });
    // The tilt ends at 28, within half a degree.
    QVERIFY2(qAbs(tilted.tilt - 28) <= 0.5, qPrintable(QString::number(tilted.tilt)));
}

void TestMapView::previewDoesNotTilt()
{
    // A second view beside m_main, destroyed at the end of this slot.
    Shown preview = show(MapSettings::preview(), {.target = start, .zoom = 12, .tilt = 0, .bearing = 0});
    QSignalSpy styleLoaded(preview.bridge.get(), &MapController::styleLoaded);
    QSignalSpy cameraIdle(preview.bridge.get(), &MapController::cameraIdle);
    QTRY_COMPARE_WITH_TIMEOUT(styleLoaded.size(), 1, slow);

    QCOMPARE(QCoro::waitFor(
                 preview.bridge->animateCamera({.target = start, .zoom = 13, .tilt = 28, .bearing = 0})),
             MapCallError());
    // Waits for the idle camera that reached zoom 13, the end of this animation.
    const MapCamera after =
        cameraWhere(cameraIdle, [](const MapCamera &c) { return qAbs(c.zoom - 13) < 0.001; });
    QCOMPARE(after.zoom, 13.0);
    // The preview settings keep the map flat although tilt 28 was asked for.
    QCOMPARE(after.tilt, 0.0);
}

void TestMapView::webViewOnlyWhileShown()
{
    Shown shown = show(MapSettings::preview(), {.target = start, .zoom = 12});
    QSignalSpy created(shown.bridge.get(), &MapController::created);
    QSignalSpy styleLoaded(shown.bridge.get(), &MapController::styleLoaded);
    QTRY_COMPARE_WITH_TIMEOUT(styleLoaded.size(), 1, slow);
    QQuickItem *page = findItem(*shown.view, QStringLiteral("mapPage"));

    // Hiding the map drops its web view at once, and calls then fail with the not-created error
    // instead of waiting.
    shown.map->setVisible(false);
    QVERIFY(!page->property("item").value<QObject *>());
    QCOMPARE(QCoro::waitFor(shown.bridge->removeLayer(QStringLiteral("x"))),
             MapCallError(QStringLiteral("map not created yet")));

    // Shown again, the map starts anew.
    shown.map->setVisible(true);
    // Shown again, a new web view is made and loads the style anew, which gives a second created
    // and a second styleLoaded.
    QTRY_COMPARE_WITH_TIMEOUT(styleLoaded.size(), 2, slow);
    QCOMPARE(created.size(), 2);
    QVERIFY(page->property("item").value<QObject *>());
}

void TestMapView::failingStyleShowsTheNotice_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("reason");

    // The body is sent raw with the status, and the reason only has to appear somewhere in the
    // failure message.
    QTest::newRow("the style answers 500") << 500 << "{}"
                                           << "Internal Server Error (500)";
    QTest::newRow("the style is not JSON") << 200 << "kein JSON"
                                           << "JSON";
}

void TestMapView::failingStyleShowsTheNotice()
{
    QFETCH(int, status);
    QFETCH(QString, body);
    QFETCH(QString, reason);

    // Only maps made after this get the broken style.
    m_server.control("POST", QStringLiteral("/__test/map-style"),
                     QJsonObject{{QStringLiteral("status"), status}, {QStringLiteral("raw"), body}});
    Shown broken = show(MapSettings::standard(), {.target = venue, .zoom = 9});
    QSignalSpy failed(broken.bridge.get(), &MapController::failed);
    QSignalSpy styleLoaded(broken.bridge.get(), &MapController::styleLoaded);

    QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, slow);
    // Resets right after the failure, so later views get the normal style back even if a check
    // below fails.
    resetServer();
    QVERIFY2(failed[0][0].toString().contains(reason), qPrintable(failed[0][0].toString()));
    QQuickItem *notice = findItem(*broken.view, QStringLiteral("mapNotice"));
    QVERIFY(notice && notice->isVisible());
    // The notice's first child shows the fixed text.
    QCOMPARE(notice->childItems().value(0)->property("text").toString(),
             QStringLiteral("Karte auf diesem System nicht verfügbar"));
    // After the failure the map drops its web view.
    QTRY_VERIFY(!findItem(*broken.view, QStringLiteral("mapPage"))->property("item").value<QObject *>());
    // A failing style never counts as loaded.
    QCOMPARE(styleLoaded.size(), 0);
}

// The style, tiles, sprite and glyphs came from the double, fetched by the program: the page
// itself loaded only its own files.
void TestMapView::requestsStayWithThePageAndTheDouble()
{
    // These count the double's log since the reset in initTestCase, so they rely on the map drawn
    // by the earlier slots.
    QVERIFY(servedMapAnswers(m_server, QStringLiteral("/api/map-style")) >= 1);
    QVERIFY(servedMapAnswers(m_server, QStringLiteral("/map-tiles/")) >= 1);
    QVERIFY(servedMapAnswers(m_server, QStringLiteral("/map-sprite/sprite")) >= 2);
    QVERIFY(servedMapAnswers(m_server, QStringLiteral("/map-glyphs/")) >= 1);

    // Exactly one origin line is logged, for the qrc page, and it was allowed.
    const QStringList origins = m_log->linesWithTag(QStringLiteral("[Map] request origin"));
    QCOMPARE(origins, QStringList{QStringLiteral("[Map] request origin qrc: allowed")});
}

void TestMapView::cleanupTestCase()
{
    // The view goes before the bridge it shows.
    m_main.page.reset();
    m_main.view.reset();
    m_main.bridge.reset();
}

int main(int argc, char *argv[])
{
    // QtWebEngineQuick has to be initialised before the application object exists.
    QtWebEngineQuick::initialize();
    QGuiApplication application(argc, argv);
    TestMapView test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_map_view.moc"
