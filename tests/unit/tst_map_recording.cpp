/*
 * Runs one travel-map drawing coroutine against two controllers and compares what each produced.
 * drawTravelMap removes two layers and two sources and collects their errors, then adds two
 * GeoJSON sources, a line layer, a circle layer, an image, a symbol and a camera move. It returns
 * the removal errors plus the symbol handle. The first test runs it on a RecordingMapController
 * and checks the exact call text; the second runs it on a MapBridge over a page stub and checks
 * the operation names the page received, with the same failures returned.
 */
#include "map_page_stub.h"
#include "recording_map_controller.h"
#include "widgets/map_bridge.h"
#include "widgets/map_environment.h"

#include <QJsonArray>
#include <QPointer>
#include <QTest>

namespace {

// The first coordinate is latitude: pointCollection writes longitude first, so this point appears
// as [8.68,50.11] in the recorded GeoJSON.
const MapPoint venue{50.11, 8.68};
const MapPoint start{50.5, 8.25};

// Wraps one point as a FeatureCollection with a single Point feature and empty properties; GeoJSON
// puts longitude before latitude, hence the order in coordinates.
QJsonObject pointCollection(const MapPoint &point)
{
    const QJsonObject geometry{{QStringLiteral("type"), QStringLiteral("Point")},
                               {QStringLiteral("coordinates"), QJsonArray{point.longitude, point.latitude}}};
    const QJsonObject feature{{QStringLiteral("type"), QStringLiteral("Feature")},
                              {QStringLiteral("geometry"), geometry},
                              {QStringLiteral("properties"), QJsonObject()}};
    return {{QStringLiteral("type"), QStringLiteral("FeatureCollection")},
            {QStringLiteral("features"), QJsonArray{feature}}};
}

// One drawing of a travel map with one attendee: what a page does once the style is loaded,
// every removal's failure ignored.
QCoro::Task<QStringList> drawTravelMap(QPointer<MapController> map)
{
    QStringList failures;
    const QStringList layers{QStringLiteral("event_travel_lines_layer"),
                             QStringLiteral("event_travel_event_layer")};
    for (const QString &layer : layers) {
        // A removal failure is kept but does not stop the drawing, so every later step still runs
        // even when there was nothing to remove.
        if (const MapCallError error = co_await map->removeLayer(layer))
            failures.append(*error);
    }
    const QStringList sources{QStringLiteral("event_travel_lines_src"),
                              QStringLiteral("event_travel_event_src")};
    for (const QString &source : sources) {
        if (const MapCallError error = co_await map->removeSource(source))
            failures.append(*error);
    }
    // The lines source holds only the start point as a Point feature, not a line geometry.
    const QJsonObject lines = pointCollection(start);
    co_await map->addGeoJsonSource(sources[0], lines);
    const QJsonObject event = pointCollection(venue);
    co_await map->addGeoJsonSource(sources[1], event);
    const MapLineLayer dashes{
        .sourceId = sources[0], .id = layers[0], .color = QColor(0xDC0000), .width = 2, .opacity = 0.88};
    co_await map->addLineLayer(dashes);
    const MapCircleLayer dot{.sourceId = sources[1],
                             .id = layers[1],
                             .radius = 8,
                             .color = QColor(0xDC0000),
                             .opacity = 1.0,
                             .strokeWidth = 2,
                             .strokeColor = QColor(Qt::white)};
    co_await map->addCircleLayer(dot);
    const QString image = QStringLiteral("travel_marker_0_a1");
    const QByteArray png(120, 'x');
    co_await map->addImage(image, png);
    const MapSymbol marker{.image = image, .position = start};
    const ApiResult<int> handle = co_await map->addSymbol(marker);
    // The symbol result goes into the list as "handle N" or as its error text; both tests expect
    // "handle 1" after the two removal errors.
    failures.append(handle.ok() ? QStringLiteral("handle %1").arg(handle.value()) : handle.error());
    // The corners spanned by venue and start: the smaller latitude 50.11 and longitude 8.25, the
    // larger 50.5 and 8.68.
    const MapBounds bounds{.southWest = {50.11, 8.25}, .northEast = {50.5, 8.68}};
    co_await map->animateCameraToBounds(bounds, 28);
    co_return failures;
}

} // namespace

// The recording map controller lets page tests check a drawing without a web engine; the real
// controller sends the same calls to the page.
class TestMapRecording : public QObject
{
    Q_OBJECT

private slots:
    void replaysATravelMapDrawing();
    void theBridgeSendsTheSameDrawing();
};

void TestMapRecording::replaysATravelMapDrawing()
{
    RecordingMapController map;
    // Only removeLayer is made to fail, so both layer removals report the error while the source
    // removals succeed, giving two entries before the handle.
    map.failures.insert(QStringLiteral("removeLayer"), QStringLiteral("no such layer"));

    const QStringList failures = QCoro::waitFor(drawTravelMap(&map));

    QCOMPARE(failures, (QStringList{"no such layer", "no such layer", "handle 1"}));
    QCOMPARE(
        map.calls,
        (QStringList{
            "removeLayer event_travel_lines_layer",
            "removeLayer event_travel_event_layer",
            "removeSource event_travel_lines_src",
            "removeSource event_travel_event_src",
            R"(addGeoJsonSource event_travel_lines_src {"features":[{"geometry":{"coordinates":)"
            R"([8.25,50.5],"type":"Point"},"properties":{},"type":"Feature"}],"type":"FeatureCollection"})",
            R"(addGeoJsonSource event_travel_event_src {"features":[{"geometry":{"coordinates":)"
            R"([8.68,50.11],"type":"Point"},"properties":{},"type":"Feature"}],"type":"FeatureCollection"})",
            "addLineLayer event_travel_lines_src event_travel_lines_layer #dc0000 2 0.88",
            "addCircleLayer event_travel_event_src event_travel_event_layer 8 #dc0000 1 2 #ffffff",
            "addImage travel_marker_0_a1 120 bytes",
            "addSymbol travel_marker_0_a1 center 50.5,8.25 1 0",
            "animateCameraToBounds 50.11,8.25 50.5,8.68 28",
        }));
}

void TestMapRecording::theBridgeSendsTheSameDrawing()
{
    MapEnvironment environment({.unavailableReason = [] { return QString(); }});
    MapBridge bridge(environment, {});
    MapPageStub page(bridge);
    page.open();
    // Drops what opening the page sent, so ops() holds only the eleven operations of the drawing.
    page.commands.clear();
    // The page stub fails removeLayer commands, and the bridge must hand back the same error text
    // the recorder gives.
    page.errors.insert(QStringLiteral("removeLayer"), QStringLiteral("no such layer"));

    const QStringList failures = QCoro::waitFor(drawTravelMap(&bridge));

    QCOMPARE(failures, (QStringList{"no such layer", "no such layer", "handle 1"}));
    // Line and circle layers both arrive as addLayer and the symbol as setSourceData, so the order
    // matches the recorded calls one to one.
    QCOMPARE(page.ops(),
             (QStringList{"removeLayer", "removeLayer", "removeSource", "removeSource", "addSource",
                          "addSource", "addLayer", "addLayer", "addImage", "setSourceData", "fitBounds"}));
}

QTEST_MAIN(TestMapRecording)
#include "tst_map_recording.moc"
