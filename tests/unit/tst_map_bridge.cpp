/*
 * Tests the map controller by driving a MapBridge against a MapPageStub and checking three things:
 * the JSON commands each call sends, how page answers finish the returned coroutine tasks, and how
 * page reports turn into signals. init rebuilds a MapEnvironment before every test, and makeBridge
 * builds each bridge on it with the Frankfurt camera. Most tests call page.open() first, which
 * leaves create, addSource and addLayer already sent. Setting page.holding keeps later commands
 * unanswered until answerHeld, so tests can check tasks that are still waiting. The last tests
 * check, without a page, which navigations and page requests are allowed.
 */
#include "map_page_stub.h"
#include "platform/url_opener.h"
#include "test_server.h"
#include "widgets/map_bridge.h"
#include "widgets/map_environment.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// Records every URL it is asked to open and always reports success. It ignores the callback, so
// tests only look at the list.
class RecordingOpener : public UrlOpener
{
public:
    bool openUrl(const QUrl &url, std::function<void()>) override
    {
        opened.append(url);
        return true;
    }

    QList<QUrl> opened;
};

using MapCall = std::function<QCoro::Task<MapCallError>(MapController &)>;

// Parses a JSON literal written in a test. A syntax error aborts the whole run through qFatal
// instead of letting a test compare against an empty object. A valid non-object literal still
// yields an empty object.
QJsonObject json(const char *text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(text), &error);
    if (error.error != QJsonParseError::NoError)
        qFatal("bad JSON in test: %s", text);
    return document.object();
}

// Serializes an object or array to compact JSON so that expected and actual values compare as
// plain strings. QJsonObject keeps its keys sorted, so key order in the literals does not matter.
// Any value that is not an object becomes an array, so scalars turn into "[]".
QString text(const QJsonValue &value)
{
    return QString::fromUtf8(value.isObject()
                                 ? QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact)
                                 : QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
}

// Targets are given latitude first, while commands carry longitude first. This camera therefore
// appears as "center": [8.68, 50.11], and its tilt 24 becomes "pitch".
const MapCamera frankfurt{.target = {50.11, 8.68}, .zoom = 9, .tilt = 24, .bearing = 0};

} // namespace

// QTest::addColumn and QFETCH need these types registered with the meta-type system before they
// can be used as data columns.
Q_DECLARE_METATYPE(MapCall)
Q_DECLARE_METATYPE(MapCallError)
Q_DECLARE_METATYPE(MapSettings)

// The map view's controller, against a stand-in for the page: the commands each call sends, the
// answers it ends with, and the page's reports.
class TestMapBridge : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void createCommand_data();
    void createCommand();
    void commands_data();
    void commands();
    void answersEndTheCall_data();
    void answersEndTheCall();
    void callsBeforeCreatedFail();
    void styleLoadedAfterTheSymbolLayer();
    void mapErrors_data();
    void mapErrors();
    void createFailureFailsTheMap();
    void symbolsShareOneSource();
    void failedSymbolCallsChangeNothing();
    void releaseEndsWaitingCalls();
    void closedPageEndsWaitingCallsAndReopens();
    void destroyedBridgeEndsWaitingCalls();
    void pageFetchesAnswerUnderTheirIds();
    void reportsBecomeSignals();
    void noMapOnThisSystem();
    void navigation_data();
    void navigation();
    void pageRequests_data();
    void pageRequests();

private:
    // Builds a bridge on the current m_environment with the Frankfurt camera, reusing the
    // environment's style URL.
    std::unique_ptr<MapBridge> makeBridge(MapSettings settings = MapSettings::standard());

    RecordingOpener m_opener;
    std::unique_ptr<MapEnvironment> m_environment;
};

// Runs before each test function and each data row, so no opened URLs or environment state leak
// between them. An empty unavailableReason marks the map as available; noMapOnThisSystem builds
// its own environment for the unavailable case.
void TestMapBridge::init()
{
    m_opener.opened.clear();
    m_environment = std::make_unique<MapEnvironment>(
        MapEnvironment::Config{.styleUrl = QUrl(QStringLiteral("http://127.0.0.1:9/api/map-style")),
                               .opener = &m_opener,
                               .unavailableReason = [] { return QString(); }});
}

std::unique_ptr<MapBridge> TestMapBridge::makeBridge(MapSettings settings)
{
    return std::make_unique<MapBridge>(
        *m_environment,
        MapBridge::Options{.styleUrl = m_environment->styleUrl(), .camera = frankfurt, .settings = settings});
}

void TestMapBridge::createCommand_data()
{
    QTest::addColumn<MapSettings>("settings");
    QTest::addColumn<QJsonObject>("expected");

    // The standard settings show a compass and put the attribution bottom-left. The preview has no
    // compass and forces "pitch": 0 and "maxPitch": 0 even though the camera tilt is 24. It also
    // disables pitchWithRotate and touchPitch, and moves the attribution bottom-right.
    QTest::newRow("travel, band and venue maps") << MapSettings::standard() << json(R"({
        "options": {"style": "http://127.0.0.1:9/api/map-style", "center": [8.68, 50.11], "zoom": 9, "pitch": 24,
                    "bearing": 0, "dragRotate": true, "dragPan": true, "scrollZoom": true, "boxZoom": true,
                    "touchZoomRotate": true, "doubleClickZoom": true, "pitchWithRotate": true, "touchPitch": true,
                    "attributionControl": false, "maplibreLogo": false},
        "compass": "top-right",
        "attribution": {"corner": "bottom-left", "margin": "0 0 8px 8px"},
        "symbolLayer": "lumtra-symbols"})");
    QTest::newRow("start-point preview") << MapSettings::preview() << json(R"({
        "options": {"style": "http://127.0.0.1:9/api/map-style", "center": [8.68, 50.11], "zoom": 9, "pitch": 0,
                    "bearing": 0, "dragRotate": true, "dragPan": true, "scrollZoom": true, "boxZoom": true,
                    "touchZoomRotate": true, "doubleClickZoom": true, "pitchWithRotate": false, "touchPitch": false,
                    "maxPitch": 0, "attributionControl": false, "maplibreLogo": false},
        "attribution": {"corner": "bottom-right", "margin": "0 8px 8px 0"},
        "symbolLayer": "lumtra-symbols"})");
}

void TestMapBridge::createCommand()
{
    QFETCH(MapSettings, settings);
    QFETCH(QJsonObject, expected);

    const auto bridge = makeBridge(settings);
    MapPageStub page(*bridge);
    QSignalSpy created(bridge.get(), &MapController::created);
    // With the page answering at once, pageReady alone sends exactly one create command and emits
    // created before it returns.
    bridge->pageReady();

    QCOMPARE(page.ops(), QStringList{QStringLiteral("create")});
    QCOMPARE(text(page.commands[0].value(QStringLiteral("args"))), text(expected));
    QCOMPARE(created.size(), 1);
}

void TestMapBridge::commands_data()
{
    QTest::addColumn<MapCall>("call");
    QTest::addColumn<QString>("op");
    QTest::addColumn<QJsonObject>("args");

    QTest::newRow("let symbol icons overlap")
        << MapCall([](MapController &map) { return map.setSymbolIconsOverlap(true); }) << "setLayoutProperty"
        << json(R"({"layer": "lumtra-symbols", "name": "icon-allow-overlap", "value": true})");
    QTest::newRow("remove a layer") << MapCall([](MapController &map) { return map.removeLayer("lines"); })
                                    << "removeLayer" << json(R"({"id": "lines"})");
    QTest::newRow("remove a source") << MapCall([](MapController &map) { return map.removeSource("src"); })
                                     << "removeSource" << json(R"({"id": "src"})");
    const QJsonObject venue = json(R"({"type": "FeatureCollection", "features": [{"type": "Feature",
        "geometry": {"type": "Point", "coordinates": [8.68, 50.11]}, "properties": {}}]})");
    QTest::newRow("add a GeoJSON source")
        << MapCall([venue](MapController &map) { return map.addGeoJsonSource("venue", venue); })
        << "addSource"
        << json(
               R"({"id": "venue", "source": {"type": "geojson", "data": {"type": "FeatureCollection", "features": [
                   {"type": "Feature", "geometry": {"type": "Point", "coordinates": [8.68, 50.11]},
                    "properties": {}}]}}})");
    // Line and circle layers are inserted with "before" set to the symbol layer, so symbols stay
    // drawn on top. QColor(0xDC0000) is written as the lowercase name "#dc0000".
    QTest::newRow("add a line layer below the symbols") << MapCall([](MapController &map) {
        return map.addLineLayer(
            {.sourceId = "lines_src", .id = "lines", .color = QColor(0xDC0000), .width = 2, .opacity = 0.88});
    }) << "addLayer" << json(R"({"layer": {"id": "lines", "type": "line", "source": "lines_src",
                   "paint": {"line-color": "#dc0000", "line-width": 2, "line-opacity": 0.88}},
                   "before": "lumtra-symbols"})");
    QTest::newRow("add a circle layer below the symbols") << MapCall([](MapController &map) {
        return map.addCircleLayer({.sourceId = "venue",
                                   .id = "dot",
                                   .radius = 8,
                                   .color = QColor(0xDC0000),
                                   .opacity = 1,
                                   .strokeWidth = 2,
                                   .strokeColor = QColor(Qt::white)});
    }) << "addLayer" << json(R"({"layer": {"id": "dot", "type": "circle", "source": "venue",
                   "paint": {"circle-radius": 8, "circle-color": "#dc0000", "circle-opacity": 1,
                             "circle-stroke-width": 2, "circle-stroke-color": "#ffffff"}},
                   "before": "lumtra-symbols"})");
    // The six raw bytes are sent base64-encoded under "png".
    QTest::newRow("add an image as base64 PNG")
        << MapCall([](MapController &map) { return map.addImage("marker_1", QByteArray("\x89PNG\r\n", 6)); })
        << "addImage" << json(R"({"name": "marker_1", "png": "iVBORw0K"})");
    QTest::newRow("remove an image") << MapCall([](MapController &map) {
        return map.removeImage("marker_1");
    }) << "removeImage" << json(R"({"name": "marker_1"})");
    QTest::newRow("animate the camera") << MapCall([](MapController &map) {
        // Target {52.52, 13.405} turns into "center": [13.405, 52.52], and tilt 20 into "pitch":
        // 20.
        return map.animateCamera({.target = {52.52, 13.405}, .zoom = 13, .tilt = 20, .bearing = 0});
    }) << "easeTo" << json(R"({"center": [13.405, 52.52], "zoom": 13, "pitch": 20, "bearing": 0})");
    QTest::newRow("animate the camera to bounds") << MapCall([](MapController &map) {
        // Each corner is flipped to longitude first. southWest {50, 8} becomes [8, 50] and
        // northEast {51.5, 9.25} becomes [9.25, 51.5]; the padding goes into "options".
        return map.animateCameraToBounds({.southWest = {50, 8}, .northEast = {51.5, 9.25}}, 28);
    }) << "fitBounds" << json(R"({"bounds": [[8, 50], [9.25, 51.5]], "options": {"padding": 28}})");
}

void TestMapBridge::commands()
{
    QFETCH(MapCall, call);
    QFETCH(QString, op);
    QFETCH(QJsonObject, args);

    const auto bridge = makeBridge();
    MapPageStub page(*bridge);
    // page.open() has already used command ids 1 to 3 for create, addSource and addLayer, so the
    // call under test must go out as id 4. Clearing leaves it as commands[0].
    page.open();
    page.commands.clear();

    QCOMPARE(QCoro::waitFor(call(*bridge)), MapCallError());
    QCOMPARE(page.ops(), QStringList{op});
    QCOMPARE(text(page.commands[0].value(QStringLiteral("args"))), text(args));
    QCOMPARE(page.commands[0].value(QStringLiteral("id")).toInt(), 4);
}

void TestMapBridge::answersEndTheCall_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<MapCallError>("result");

    QTest::newRow("ok") << QString() << MapCallError();
    QTest::newRow("the library's error")
        << QStringLiteral("Cannot remove non-existing layer \"lines\".")
        << MapCallError(QStringLiteral("Cannot remove non-existing layer \"lines\"."));
}

// Checks that each answer ends its own call: the first held answer goes to the first task, the
// second to the second. An empty answer string counts as success; any other text becomes the
// MapCallError message.
void TestMapBridge::answersEndTheCall()
{
    QFETCH(QString, answer);
    QFETCH(MapCallError, result);

    const auto bridge = makeBridge();
    MapPageStub page(*bridge);
    page.open();
    page.holding = true;

    QCoro::Task<MapCallError> first = bridge->removeLayer(QStringLiteral("lines"));
    QCoro::Task<MapCallError> second = bridge->removeLayer(QStringLiteral("other"));
    QVERIFY(!first.isReady());
    page.answerHeld(answer);
    page.answerHeld();
    QCOMPARE(QCoro::waitFor(std::move(first)), result);
    QCOMPARE(QCoro::waitFor(std::move(second)), MapCallError());
}

void TestMapBridge::callsBeforeCreatedFail()
{
    const auto bridge = makeBridge();
    MapPageStub page(*bridge);
    const MapCallError notCreated(QStringLiteral("map not created yet"));

    // Before pageReady, calls fail at once with "map not created yet". addSymbol fails the same
    // way.
    QCOMPARE(QCoro::waitFor(bridge->removeLayer(QStringLiteral("lines"))), notCreated);
    QVERIFY(!QCoro::waitFor(bridge->addSymbol({.image = QStringLiteral("m")})).ok());

    // The page is there, but the map is still being made.
    page.holding = true;
    // Create is sent but held unanswered, so the map still counts as not created. The camera call
    // is refused without a command, leaving only "create" in ops.
    bridge->pageReady();
    QCOMPARE(QCoro::waitFor(bridge->animateCamera(frankfurt)), notCreated);
    QCOMPARE(page.ops(), QStringList{QStringLiteral("create")});
}

void TestMapBridge::styleLoadedAfterTheSymbolLayer()
{
    const auto bridge = makeBridge();
    MapPageStub page(*bridge);
    QSignalSpy created(bridge.get(), &MapController::created);
    QSignalSpy styleLoaded(bridge.get(), &MapController::styleLoaded);
    bridge->pageReady();
    QCOMPARE(created.size(), 1);
    page.holding = true;
    // The style report sends the symbol source first and waits for its answer before it adds the
    // layer. styleLoaded is emitted only after both answers have arrived.
    bridge->reportStyleLoaded();

    // The symbols' source and layer come first.
    QCOMPARE(page.ops(), (QStringList{"create", "addSource"}));
    page.answerHeld();
    // QTRY_COMPARE spins the event loop, because the next step runs only after the held answer's
    // continuation resumes.
    QTRY_COMPARE(page.ops(), (QStringList{"create", "addSource", "addLayer"}));
    QCOMPARE(styleLoaded.size(), 0);
    page.answerHeld();
    QTRY_COMPARE(styleLoaded.size(), 1);

    QCOMPARE(text(page.commands[1].value(QStringLiteral("args"))),
             text(json(R"({"id": "lumtra-symbols", "source": {"type": "geojson",
                          "data": {"type": "FeatureCollection", "features": []}}})")));
    // The symbol layer reads its icon, size, anchor and sort order from each feature's image,
    // size, anchor and z properties. Overlap starts off, and setSymbolIconsOverlap changes it.
    QCOMPARE(text(page.commands[2].value(QStringLiteral("args"))), text(json(R"({"layer": {
        "id": "lumtra-symbols", "type": "symbol", "source": "lumtra-symbols",
        "layout": {"icon-image": ["get", "image"], "icon-size": ["get", "size"], "icon-anchor": ["get", "anchor"],
                   "symbol-sort-key": ["get", "z"], "icon-allow-overlap": false}}})")));
}

void TestMapBridge::mapErrors_data()
{
    QTest::addColumn<bool>("styleLoaded");
    QTest::addColumn<QString>("sourceId");
    QTest::addColumn<bool>("fails");

    // Only an error with no source id, reported before the style has loaded, fails the map. Source
    // errors, such as tile failures, and any error after the style has loaded are ignored.
    QTest::newRow("the style did not load") << false << QString() << true;
    QTest::newRow("a source before the style") << false << QStringLiteral("tiles") << false;
    QTest::newRow("after the style") << true << QString() << false;
    QTest::newRow("a tile after the style") << true << QStringLiteral("tiles") << false;
}

void TestMapBridge::mapErrors()
{
    QFETCH(bool, styleLoaded);
    QFETCH(QString, sourceId);
    QFETCH(bool, fails);

    const auto bridge = makeBridge();
    MapPageStub page(*bridge);
    QSignalSpy failed(bridge.get(), &MapController::failed);
    bridge->pageReady();
    if (styleLoaded)
        bridge->reportStyleLoaded();

    const QString error = QStringLiteral("AJAXError: Internal Server Error (500)");
    bridge->reportError(error, sourceId);

    QCOMPARE(failed.size(), fails ? 1 : 0);
    QCOMPARE(bridge->failure(), fails ? error : QString());
    // Once the map has failed, every call ends with the failure text and sends nothing.
    QCOMPARE(QCoro::waitFor(bridge->removeLayer(QStringLiteral("x"))),
             fails ? MapCallError(error) : MapCallError());
    // Later reports of a failed map change nothing.
    if (fails) {
        bridge->reportError(QStringLiteral("again"), QString());
        QCOMPARE(failed.size(), 1);
        QCOMPARE(bridge->failure(), error);
    }
}

void TestMapBridge::createFailureFailsTheMap()
{
    const auto bridge = makeBridge();
    MapPageStub page(*bridge);
    // Makes the stub answer the create command with this error text.
    page.errors.insert(QStringLiteral("create"), QStringLiteral("Failed to initialize WebGL"));
    QSignalSpy created(bridge.get(), &MapController::created);
    QSignalSpy failed(bridge.get(), &MapController::failed);

    bridge->pageReady();

    QCOMPARE(created.size(), 0);
    QCOMPARE(failed.size(), 1);
    QCOMPARE(failed[0][0].toString(), QStringLiteral("Failed to initialize WebGL"));
    QCOMPARE(bridge->failure(), QStringLiteral("Failed to initialize WebGL"));
}

void TestMapBridge::symbolsShareOneSource()
{
    const auto bridge = makeBridge();
    MapPageStub page(*bridge);
    page.open();
    page.commands.clear();

    // The venue symbol gets handle 1 and the other symbol handle 2. Defaults fill unset fields:
    // anchor "center", size 1 and z 0, as otherFeature shows.
    const MapSymbol venue{.image = "venue", .position = {50.11, 8.68}, .iconSize = 0.9, .zIndex = 2};
    const MapSymbol other{.image = "other", .anchor = "bottom", .position = {50.2, 8.7}};
    const ApiResult<int> first = QCoro::waitFor(bridge->addSymbol(venue));
    const ApiResult<int> second = QCoro::waitFor(bridge->addSymbol(other));
    QVERIFY(first.ok() && second.ok());
    QCOMPARE(first.value(), 1);
    QCOMPARE(second.value(), 2);
    QCOMPARE(QCoro::waitFor(bridge->removeSymbol(1)), MapCallError());
    QCOMPARE(QCoro::waitFor(bridge->removeAllSymbols()), MapCallError());

    // Each add and remove, including removeAllSymbols, resends the whole feature list to the one
    // shared source. The four commands are therefore [venue], [venue, other], [other] and [].
    QCOMPARE(page.ops(), QStringList(4, QStringLiteral("setSourceData")));
    const auto features = [&page](int index) {
        const QJsonObject args = page.commands[index].value(QStringLiteral("args")).toObject();
        if (args.value(QStringLiteral("id")).toString() != QLatin1String("lumtra-symbols"))
            return QStringLiteral("wrong source");
        return text(args.value(QStringLiteral("data")).toObject().value(QStringLiteral("features")));
    };
    const QString venueFeature = QStringLiteral(
        R"({"geometry":{"coordinates":[8.68,50.11],"type":"Point"},)"
        R"("properties":{"anchor":"center","handle":1,"image":"venue","size":0.9,"z":2},"type":"Feature"})");
    const QString otherFeature = QStringLiteral(
        R"({"geometry":{"coordinates":[8.7,50.2],"type":"Point"},)"
        R"("properties":{"anchor":"bottom","handle":2,"image":"other","size":1,"z":0},"type":"Feature"})");
    QCOMPARE(features(0), QStringLiteral("[%1]").arg(venueFeature));
    QCOMPARE(features(1), QStringLiteral("[%1,%2]").arg(venueFeature, otherFeature));
    QCOMPARE(features(2), QStringLiteral("[%1]").arg(otherFeature));
    QCOMPARE(features(3), QStringLiteral("[]"));
}

void TestMapBridge::failedSymbolCallsChangeNothing()
{
    const auto bridge = makeBridge();
    MapPageStub page(*bridge);
    page.open();

    QVERIFY(QCoro::waitFor(bridge->addSymbol({.image = "kept"})).ok());
    // From here every setSourceData is answered with this error. The refused add must not join the
    // kept list, and removing handle 1 must leave it in place.
    page.errors.insert(QStringLiteral("setSourceData"), QStringLiteral("no map"));
    const ApiResult<int> refused = QCoro::waitFor(bridge->addSymbol({.image = "refused"}));
    QVERIFY(!refused.ok());
    QCOMPARE(refused.error(), QStringLiteral("no map"));
    QCOMPARE(QCoro::waitFor(bridge->removeSymbol(1)), MapCallError(QStringLiteral("no map")));
    page.errors.clear();

    // An unknown handle ends without a command.
    page.commands.clear();
    // Handle 7 was never given out, so the call fails locally without sending a command.
    QCOMPARE(QCoro::waitFor(bridge->removeSymbol(7)), MapCallError(QStringLiteral("no symbol 7")));
    QVERIFY(page.commands.isEmpty());

    // The next successful add resends the list. Only "kept" and "next" should be in it, proving
    // that the refused add and the failed remove left the list unchanged.
    QVERIFY(QCoro::waitFor(bridge->addSymbol({.image = "next"})).ok());
    const QJsonArray features = page.commands.last()[QStringLiteral("args")][QStringLiteral("data")]
                                    .toObject()[QStringLiteral("features")]
                                    .toArray();
    QStringList images;
    for (const QJsonValue &feature : features)
        images.append(feature[QStringLiteral("properties")][QStringLiteral("image")].toString());
    QCOMPARE(images, (QStringList{"kept", "next"}));
}

void TestMapBridge::releaseEndsWaitingCalls()
{
    const auto bridge = makeBridge();
    MapPageStub page(*bridge);
    page.open();
    QSignalSpy cameraIdle(bridge.get(), &MapController::cameraIdle);
    QSignalSpy failed(bridge.get(), &MapController::failed);
    page.holding = true;

    QCoro::Task<MapCallError> waiting = bridge->removeLayer(QStringLiteral("lines"));
    // release itself succeeds, and it immediately ends every call still waiting for the page.
    QCOMPARE(QCoro::waitFor(bridge->release()), MapCallError());
    const MapCallError released(QStringLiteral("map released"));
    QCOMPARE(QCoro::waitFor(std::move(waiting)), released);
    QCOMPARE(QCoro::waitFor(bridge->removeLayer(QStringLiteral("lines"))), released);

    // The map reports nothing more.
    page.answerHeld();
    bridge->reportCamera(1, 2, 3, 4, 5);
    bridge->reportError(QStringLiteral("late"), QString());
    QCOMPARE(cameraIdle.size(), 0);
    QCOMPARE(failed.size(), 0);
}

void TestMapBridge::closedPageEndsWaitingCallsAndReopens()
{
    const auto bridge = makeBridge();
    MapPageStub page(*bridge);
    QSignalSpy created(bridge.get(), &MapController::created);
    page.open();
    QVERIFY(QCoro::waitFor(bridge->addSymbol({.image = "old"})).ok());
    page.holding = true;

    QCoro::Task<MapCallError> waiting = bridge->removeLayer(QStringLiteral("lines"));
    // Closing the page ends waiting calls with "map view closed" and takes the bridge back to its
    // not-created state.
    bridge->reportPageClosed();
    QCOMPARE(QCoro::waitFor(std::move(waiting)), MapCallError(QStringLiteral("map view closed")));
    QCOMPARE(QCoro::waitFor(bridge->removeLayer(QStringLiteral("lines"))),
             MapCallError(QStringLiteral("map not created yet")));

    // A new view starts a new map without the old symbols.
    page.holding = false;
    page.commands.clear();
    // Reopening runs the create, source and layer sequence again and emits created a second time.
    // The symbol list starts empty, so adding "new" sends exactly one feature.
    page.open();
    QCOMPARE(created.size(), 2);
    QVERIFY(QCoro::waitFor(bridge->addSymbol({.image = "new"})).ok());
    QCOMPARE(page.ops(), (QStringList{"create", "addSource", "addLayer", "setSourceData"}));
    QCOMPARE(page.commands.last()[QStringLiteral("args")][QStringLiteral("data")][QStringLiteral("features")]
                 .toArray()
                 .size(),
             1);
}

// What the page asks the program to fetch comes back under the page's id, a failure with its
// status; what a closed page asked for never comes back, not even to the next page.
void TestMapBridge::pageFetchesAnswerUnderTheirIds()
{
    TestServer server;
    QVERIFY2(server.start(), qPrintable(server.errorText()));
    const QString tile = QStringLiteral("/map-tiles/3/4/2.png");
    const auto bridge = makeBridge();
    QSignalSpy fetched(bridge.get(), &MapBridge::resourceFetched);

    // The server holds the tile request open. It is released only after the page has closed, so
    // its late answer must be dropped rather than sent as id 1.
    server.setNextAnswer({.path = tile, .held = true});
    // Uses the fixture's base URL, not the environment's style URL, so the fetches reach this
    // server.
    bridge->fetch(1, server.baseUrl() + tile);
    QTRY_COMPARE(server.requests(tile).size(), 1);
    bridge->reportPageClosed();
    QCOMPARE(server.releaseHeld(), 1);

    // One after the other: the closed page's answer, had it not been dropped, would come first.
    bridge->fetch(1, server.baseUrl() + QStringLiteral("/api/map-style"));
    QTRY_COMPARE(fetched.size(), 1);
    bridge->fetch(2, server.baseUrl() + QStringLiteral("/map-tiles/99/0/0.png"));
    QTRY_COMPARE(fetched.size(), 2);
    const QJsonObject style = fetched[0][0].toJsonObject();
    QCOMPARE(style[QStringLiteral("id")].toInt(), 1);
    // Successful bodies arrive base64-encoded in "body". The style's JSON "version" field must
    // read 8.
    const QByteArray styleBody = QByteArray::fromBase64(style[QStringLiteral("body")].toString().toLatin1());
    QCOMPARE(QJsonDocument::fromJson(styleBody)[QStringLiteral("version")].toInt(), 8);
    const QJsonObject missing = fetched[1][0].toJsonObject();
    QCOMPARE(missing[QStringLiteral("id")].toInt(), 2);
    // A failed fetch carries its HTTP status and no body.
    QCOMPARE(missing[QStringLiteral("status")].toInt(), 404);
    QVERIFY(!missing.contains(QStringLiteral("body")));
}

void TestMapBridge::destroyedBridgeEndsWaitingCalls()
{
    auto bridge = makeBridge();
    MapPageStub page(*bridge);
    page.open();
    page.holding = true;

    QCoro::Task<MapCallError> waiting = bridge->removeLayer(QStringLiteral("lines"));
    QCoro::Task<ApiResult<int>> symbol = bridge->addSymbol({.image = "m"});
    // The tasks outlive the bridge. Destroying it must still finish both with "map released",
    // including the ApiResult-typed symbol task.
    bridge.reset();
    QCOMPARE(QCoro::waitFor(std::move(waiting)), MapCallError(QStringLiteral("map released")));
    QCOMPARE(QCoro::waitFor(std::move(symbol)).error(), QStringLiteral("map released"));
}

void TestMapBridge::reportsBecomeSignals()
{
    const auto bridge = makeBridge();
    QSignalSpy pointer(bridge.get(), &MapController::pointerActive);
    QSignalSpy tapped(bridge.get(), &MapController::symbolTapped);
    QSignalSpy cameraIdle(bridge.get(), &MapController::cameraIdle);

    // These reports need no page or created map. Each one is emitted once as the matching signal.
    bridge->reportPointer(true);
    bridge->reportPointer(false);
    bridge->reportSymbolTap(3);
    // The arguments are latitude, longitude, zoom, tilt and bearing, which build the expected
    // MapCamera below.
    bridge->reportCamera(50.5, 8.25, 11.5, 28, 12);

    QCOMPARE(pointer.size(), 2);
    QCOMPARE(pointer[0][0].toBool(), true);
    QCOMPARE(pointer[1][0].toBool(), false);
    QCOMPARE(tapped.size(), 1);
    QCOMPARE(tapped[0][0].toInt(), 3);
    QCOMPARE(cameraIdle.size(), 1);
    const MapCamera expected{.target = {50.5, 8.25}, .zoom = 11.5, .tilt = 28, .bearing = 12};
    QVERIFY(cameraIdle[0][0].value<MapCamera>() == expected);
}

void TestMapBridge::noMapOnThisSystem()
{
    MapEnvironment offscreen({.unavailableReason = &MapEnvironment::systemUnavailableReason});
    MapBridge bridge(offscreen, {.camera = frankfurt});
    MapPageStub page(bridge);
    QSignalSpy failed(&bridge, &MapController::failed);

    // An unavailable system makes the bridge fail when it is constructed, so failure() is set at
    // once.
    QCOMPARE(bridge.failure(), QStringLiteral("the offscreen platform has no OpenGL for web pages"));
    // The failed signal comes later from the event loop, so anything connected after construction
    // still receives it.
    QVERIFY(failed.wait());
    QCOMPARE(failed.size(), 1);
    QCOMPARE(failed[0][0].toString(), bridge.failure());
    // Even when the page becomes ready, a failed bridge sends no create, and calls end with the
    // failure text.
    bridge.pageReady();
    QVERIFY(page.commands.isEmpty());
    QCOMPARE(QCoro::waitFor(bridge.removeLayer(QStringLiteral("x"))), MapCallError(bridge.failure()));
}

void TestMapBridge::navigation_data()
{
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<bool>("linkClicked");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<bool>("opened");

    // Only the map page itself is accepted. A clicked web link is refused in the view and handed
    // to the opener instead, while a navigation away without a click is just refused. Script, file
    // and other program pages are neither accepted nor opened.
    QTest::newRow("the map page") << QUrl("qrc:/map/map.html") << false << true << false;
    QTest::newRow("an attribution link") << QUrl("https://example.org/copyright") << true << false << true;
    QTest::newRow("an http link") << QUrl("http://example.org/") << true << false << true;
    QTest::newRow("a redirect away") << QUrl("https://example.org/") << false << false << false;
    QTest::newRow("a script link") << QUrl("javascript:alert(1)") << true << false << false;
    QTest::newRow("a file link") << QUrl("file:///etc/passwd") << true << false << false;
    QTest::newRow("another page of the program")
        << QUrl("qrc:/Lumtra/app/Main.qml") << true << false << false;
}

void TestMapBridge::navigation()
{
    QFETCH(QUrl, url);
    QFETCH(bool, linkClicked);
    QFETCH(bool, accepted);
    QFETCH(bool, opened);

    const auto bridge = makeBridge();
    QCOMPARE(bridge->acceptNavigation(url, linkClicked), accepted);
    QCOMPARE(m_opener.opened, opened ? QList<QUrl>{url} : QList<QUrl>{});

    // A link that asks for a new window opens only the same way.
    m_opener.opened.clear();
    // openLink handles links that ask for a new window. It hands only http and https URLs to the
    // opener; startsWith("http") covers both.
    bridge->openLink(url);
    const bool webLink = url.scheme().startsWith(QLatin1String("http"));
    QCOMPARE(m_opener.opened, webLink ? QList<QUrl>{url} : QList<QUrl>{});
}

void TestMapBridge::pageRequests_data()
{
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<bool>("allowed");

    // Only the page's own folder and Qt's web channel script may load inside the page. The style
    // and tiles must come through the bridge's fetch, so direct requests for them are refused, and
    // so are ".." paths, files, data URLs and web sockets.
    QTest::newRow("the page") << QUrl("qrc:/map/map.html") << true;
    QTest::newRow("the renderer's worker") << QUrl("qrc:/map/maplibre-gl-worker.mjs") << true;
    QTest::newRow("Qt's web channel script") << QUrl("qrc:///qtwebchannel/qwebchannel.js") << true;
    // The program fetches these for the page.
    QTest::newRow("the style") << QUrl("http://127.0.0.1:8787/api/map-style") << false;
    QTest::newRow("a tile") << QUrl("https://tiles.example.org/3/4/2.png") << false;
    QTest::newRow("another resource of the program") << QUrl("qrc:/Lumtra/app/Main.qml") << false;
    QTest::newRow("out of the page's folder") << QUrl("qrc:/map/../Lumtra/app/Main.qml") << false;
    QTest::newRow("a local file") << QUrl("file:///etc/passwd") << false;
    QTest::newRow("a data address") << QUrl("data:text/plain,hi") << false;
    QTest::newRow("a web socket") << QUrl("ws://127.0.0.1:8787/") << false;
}

void TestMapBridge::pageRequests()
{
    QFETCH(QUrl, url);
    QFETCH(bool, allowed);

    QCOMPARE(MapEnvironment::allowsPageRequest(url), allowed);
}

QTEST_MAIN(TestMapBridge)
#include "tst_map_bridge.moc"
