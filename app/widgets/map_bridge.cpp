/*
 * Turns each map call into a numbered JSON command emitted on `command`, and suspends the calling
 * coroutine until the page's `answer` with that id arrives, or until release, page close or
 * failure ends every wait at once. The page drives the life cycle: pageReady sends the create
 * command, its answer sets m_created and emits created, and reportStyleLoaded then adds the shared
 * symbols source and layer before styleLoaded is emitted. Symbols live in m_symbols by handle, and
 * the whole set is resent as one feature collection on each change, then restored when the send
 * fails. The page's resource requests go through the environment's fetcher and come back on
 * resourceFetched under the page's id.
 */
#include "widgets/map_bridge.h"

#include "widgets/map_environment.h"
#include "widgets/map_resource_fetch.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJsonArray>
#include <QPointer>

#include <coroutine>
#include <utility>

namespace {
// These texts become the error of calls that are refused or ended early; refusal, finishWaiting
// and reportPageClosed hand them out.
const QString released = QStringLiteral("map released");
const QString pageClosed = QStringLiteral("map view closed");
const QString notCreated = QStringLiteral("map not created yet");

QString symbolsName()
{
    return QString::fromLatin1(MapBridge::symbolsId);
}

// Coordinates go longitude first, the order GeoJSON uses, for features and camera arguments alike.
QJsonArray lngLat(const MapPoint &point)
{
    return {point.longitude, point.latitude};
}

// Gives only #rrggbb, so any alpha in the colour is dropped; layers carry their opacity in a
// separate paint value.
QString colorText(const QColor &color)
{
    return color.name(QColor::HexRgb);
}

// BottomRight and any value outside the enum reach the return after the switch, so a text always
// comes back.
QString cornerText(MapSettings::Corner corner)
{
    switch (corner) {
    case MapSettings::Corner::TopLeft:
        return QStringLiteral("top-left");
    case MapSettings::Corner::TopRight:
        return QStringLiteral("top-right");
    case MapSettings::Corner::BottomLeft:
        return QStringLiteral("bottom-left");
    case MapSettings::Corner::BottomRight:
        break;
    }
    return QStringLiteral("bottom-right");
}

// The CSS margin (top, right, bottom, left) that keeps a control `margins` away from its corner's
// two edges.
QString cornerMargin(MapSettings::Corner corner, QPoint margins)
{
    // For TopRight with margins (10, 20) this gives "20px 10px 0 0": y on the top edge and x on
    // the right, in the top-right-bottom-left order of the CSS margin shorthand.
    const QString x = QStringLiteral("%1px").arg(margins.x());
    const QString y = QStringLiteral("%1px").arg(margins.y());
    const QString zero = QStringLiteral("0");
    switch (corner) {
    case MapSettings::Corner::TopLeft:
        return QStringList{y, zero, zero, x}.join(QLatin1Char(' '));
    case MapSettings::Corner::TopRight:
        return QStringList{y, x, zero, zero}.join(QLatin1Char(' '));
    case MapSettings::Corner::BottomLeft:
        return QStringList{zero, zero, y, x}.join(QLatin1Char(' '));
    case MapSettings::Corner::BottomRight:
        break;
    }
    return QStringList{zero, x, y, zero}.join(QLatin1Char(' '));
}

// Each symbol becomes a GeoJSON Point feature whose properties hold its handle beside the values
// that the symbol layer reads.
QJsonObject symbolFeature(int handle, const MapSymbol &symbol)
{
    return {
        {QStringLiteral("type"), QStringLiteral("Feature")},
        {QStringLiteral("geometry"), QJsonObject{{QStringLiteral("type"), QStringLiteral("Point")},
                                                 {QStringLiteral("coordinates"), lngLat(symbol.position)}}},
        {QStringLiteral("properties"), QJsonObject{{QStringLiteral("handle"), handle},
                                                   {QStringLiteral("image"), symbol.image},
                                                   {QStringLiteral("anchor"), symbol.anchor},
                                                   {QStringLiteral("size"), symbol.iconSize},
                                                   {QStringLiteral("z"), symbol.zIndex}}}};
}

// One symbol layer draws every symbol from the properties of its feature.
QJsonObject symbolLayer()
{
    // Each layout value is a ["get", name] expression, read per feature from the properties that
    // symbolFeature writes; overlap starts off and setSymbolIconsOverlap changes it.
    const auto property = [](const char *name) {
        return QJsonArray{QStringLiteral("get"), QString::fromLatin1(name)};
    };
    return {{QStringLiteral("id"), symbolsName()},
            {QStringLiteral("type"), QStringLiteral("symbol")},
            {QStringLiteral("source"), symbolsName()},
            {QStringLiteral("layout"), QJsonObject{{QStringLiteral("icon-image"), property("image")},
                                                   {QStringLiteral("icon-size"), property("size")},
                                                   {QStringLiteral("icon-anchor"), property("anchor")},
                                                   {QStringLiteral("symbol-sort-key"), property("z")},
                                                   {QStringLiteral("icon-allow-overlap"), false}}}};
}

QJsonObject featureCollection(const QJsonArray &features)
{
    return {{QStringLiteral("type"), QStringLiteral("FeatureCollection")},
            {QStringLiteral("features"), features}};
}

// Layers of the callers go below the symbols, so markers stay on top.
QJsonObject belowSymbols(const QJsonObject &layer)
{
    return {{QStringLiteral("layer"), layer}, {QStringLiteral("before"), symbolsName()}};
}
} // namespace

// One command waiting for the page's answer.
struct MapBridge::Waiting
{
    // Set by await_suspend only when the caller really suspended; it stays null when the answer
    // was already in, and resumeLater then does nothing.
    std::coroutine_handle<> caller;
    // Empty when the command worked.
    QString error;
    // Lets await_ready skip suspension when the answer came before the caller awaited.
    bool answered = false;
};

// The awaitable that send returns. It shares its Waiting with m_waiting, so the bridge can drop
// the entry, or be deleted, while the caller still reads the error through its own reference.
class MapBridge::AnswerAwaiter
{
public:
    explicit AnswerAwaiter(std::shared_ptr<Waiting> waiting) : m_waiting(std::move(waiting)) {}

    bool await_ready() const noexcept { return m_waiting->answered; }
    void await_suspend(std::coroutine_handle<> caller) noexcept { m_waiting->caller = caller; }
    QString await_resume() const { return m_waiting->error; }

private:
    std::shared_ptr<Waiting> m_waiting;
};

namespace {
// The caller goes on from the event loop, never inside the code that ended its wait (which may
// be the bridge's destructor).
void resumeLater(std::coroutine_handle<> caller)
{
    // A wait that ended before the caller suspended has no handle to resume.
    if (!caller)
        return;
    // The resume is posted on the application object, not the bridge, so it still runs when the
    // bridge is deleted in between.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [caller] { caller.resume(); }, Qt::QueuedConnection);
}
} // namespace

MapBridge::MapBridge(MapEnvironment &environment, Options options, QObject *parent)
    : MapController(parent), m_environment(environment), m_options(std::move(options)),
      m_failure(environment.unavailableReason())
{
    // A usable environment leaves m_failure empty; nothing more happens until the page reports
    // pageReady.
    if (m_failure.isEmpty())
        return;
    qDebug().noquote() << "[Map] no map:" << m_failure;
    // Whoever made the bridge connects to it first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // A release before the queued call runs keeps the failure from being signalled.
            if (!m_released)
                emit failed(m_failure);
        },
        Qt::QueuedConnection);
}

MapBridge::~MapBridge()
{
    // The fetches are cancelled before the waits end, and every waiting caller is resumed later
    // with the released text.
    cancelFetches();
    finishWaiting(released);
}

QUrl MapBridge::pageUrl()
{
    return MapEnvironment::pageUrl();
}

QString MapBridge::refusal() const
{
    // The order decides which reason wins: a released bridge reports released even after a
    // failure, and a failure beats not-created. Empty means calls may go out.
    if (m_released)
        return released;
    if (!m_failure.isEmpty())
        return m_failure;
    if (!m_created)
        return notCreated;
    return {};
}

MapBridge::AnswerAwaiter MapBridge::send(const QString &op, const QJsonObject &args)
{
    // Ids only grow, starting at 1 and shared with the create command. The entry goes into
    // m_waiting before the command is emitted, so an answer that arrives during the emit still
    // finds it.
    auto waiting = std::make_shared<Waiting>();
    const int id = ++m_lastCommandId;
    m_waiting.insert(id, waiting);
    emit command({{QStringLiteral("id"), id}, {QStringLiteral("op"), op}, {QStringLiteral("args"), args}});
    return AnswerAwaiter(waiting);
}

// The parameters are taken by value so that the coroutine frame keeps its own copies across the
// suspension.
QCoro::Task<MapCallError> MapBridge::call(QString op, QJsonObject args)
{
    // Checked once, before sending; a refused call emits nothing.
    if (const QString refused = refusal(); !refused.isEmpty())
        co_return refused;
    // Nothing of the bridge is touched after the wait: it may be gone by then.
    const QString error = co_await send(op, args);
    // An empty error text from the page counts as success; any other text becomes the
    // MapCallError.
    if (error.isEmpty())
        co_return std::nullopt;
    co_return error;
}

QCoro::Task<MapCallError> MapBridge::setSymbolIconsOverlap(bool overlap)
{
    // Changes the icon-allow-overlap value that symbolLayer starts at false.
    return call(QStringLiteral("setLayoutProperty"),
                {{QStringLiteral("layer"), symbolsName()},
                 {QStringLiteral("name"), QStringLiteral("icon-allow-overlap")},
                 {QStringLiteral("value"), overlap}});
}

QCoro::Task<MapCallError> MapBridge::removeLayer(QString id)
{
    return call(QStringLiteral("removeLayer"), {{QStringLiteral("id"), id}});
}

QCoro::Task<MapCallError> MapBridge::removeSource(QString id)
{
    return call(QStringLiteral("removeSource"), {{QStringLiteral("id"), id}});
}

QCoro::Task<MapCallError> MapBridge::addGeoJsonSource(QString id, QJsonObject featureCollection)
{
    const QJsonObject source{{QStringLiteral("type"), QStringLiteral("geojson")},
                             {QStringLiteral("data"), featureCollection}};
    return call(QStringLiteral("addSource"),
                {{QStringLiteral("id"), id}, {QStringLiteral("source"), source}});
}

QCoro::Task<MapCallError> MapBridge::addLineLayer(MapLineLayer layer)
{
    // The colour travels as #rrggbb, so only line-opacity fades the line.
    const QJsonObject paint{{QStringLiteral("line-color"), colorText(layer.color)},
                            {QStringLiteral("line-width"), layer.width},
                            {QStringLiteral("line-opacity"), layer.opacity}};
    return call(QStringLiteral("addLayer"), belowSymbols({{QStringLiteral("id"), layer.id},
                                                          {QStringLiteral("type"), QStringLiteral("line")},
                                                          {QStringLiteral("source"), layer.sourceId},
                                                          {QStringLiteral("paint"), paint}}));
}

QCoro::Task<MapCallError> MapBridge::addCircleLayer(MapCircleLayer layer)
{
    const QJsonObject paint{{QStringLiteral("circle-radius"), layer.radius},
                            {QStringLiteral("circle-color"), colorText(layer.color)},
                            {QStringLiteral("circle-opacity"), layer.opacity},
                            {QStringLiteral("circle-stroke-width"), layer.strokeWidth},
                            {QStringLiteral("circle-stroke-color"), colorText(layer.strokeColor)}};
    return call(QStringLiteral("addLayer"), belowSymbols({{QStringLiteral("id"), layer.id},
                                                          {QStringLiteral("type"), QStringLiteral("circle")},
                                                          {QStringLiteral("source"), layer.sourceId},
                                                          {QStringLiteral("paint"), paint}}));
}

QCoro::Task<MapCallError> MapBridge::addImage(QString name, QByteArray png)
{
    // The PNG bytes travel base64-encoded because command arguments are JSON text.
    return call(QStringLiteral("addImage"), {{QStringLiteral("name"), name},
                                             {QStringLiteral("png"), QString::fromLatin1(png.toBase64())}});
}

QCoro::Task<MapCallError> MapBridge::removeImage(QString name)
{
    return call(QStringLiteral("removeImage"), {{QStringLiteral("name"), name}});
}

QCoro::Task<MapCallError> MapBridge::sendSymbols()
{
    // The page gets the whole set each time, not a change: every symbol in m_symbols, in ascending
    // handle order because m_symbols is a QMap.
    QJsonArray features;
    for (auto it = m_symbols.cbegin(); it != m_symbols.cend(); ++it)
        features.append(symbolFeature(it.key(), it.value()));
    return call(QStringLiteral("setSourceData"), {{QStringLiteral("id"), symbolsName()},
                                                  {QStringLiteral("data"), featureCollection(features)}});
}

QCoro::Task<ApiResult<int>> MapBridge::addSymbol(MapSymbol symbol)
{
    if (const QString refused = refusal(); !refused.isEmpty())
        co_return ApiResult<int>::failure(refused);
    // Handles start at 1 and are never reused, even after a failed add or a page close.
    const int handle = ++m_lastSymbolHandle;
    // The symbol is stored before the send so that the resent set contains it.
    m_symbols.insert(handle, symbol);
    // The bridge may be deleted while the send waits, so the rollback below goes through a
    // QPointer that turns null in that case.
    QPointer<MapBridge> self(this);
    const MapCallError error = co_await sendSymbols();
    if (!error)
        co_return ApiResult<int>::success(handle);
    if (self)
        self->m_symbols.remove(handle);
    co_return ApiResult<int>::failure(*error);
}

QCoro::Task<MapCallError> MapBridge::removeSymbol(int handle)
{
    if (const QString refused = refusal(); !refused.isEmpty())
        co_return refused;
    // An unknown handle fails without contacting the page, for example with "no symbol 7".
    if (!m_symbols.contains(handle))
        co_return QStringLiteral("no symbol %1").arg(handle);
    // Taken out before sending so the resent set lacks it, and put back under the same handle if
    // the send fails.
    const MapSymbol symbol = m_symbols.take(handle);
    QPointer<MapBridge> self(this);
    const MapCallError error = co_await sendSymbols();
    if (error && self)
        self->m_symbols.insert(handle, symbol);
    co_return error;
}

QCoro::Task<MapCallError> MapBridge::removeAllSymbols()
{
    if (const QString refused = refusal(); !refused.isEmpty())
        co_return refused;
    // Every symbol is taken at once, so the page gets an empty collection. On failure the old set
    // merges back; because handles are never reused, the merge keeps any symbol added in the
    // meantime.
    const QMap<int, MapSymbol> symbols = std::exchange(m_symbols, {});
    QPointer<MapBridge> self(this);
    const MapCallError error = co_await sendSymbols();
    if (error && self)
        self->m_symbols.insert(symbols);
    co_return error;
}

QCoro::Task<MapCallError> MapBridge::animateCamera(MapCamera camera)
{
    // The camera's target goes as center and its tilt as pitch.
    return call(QStringLiteral("easeTo"), {{QStringLiteral("center"), lngLat(camera.target)},
                                           {QStringLiteral("zoom"), camera.zoom},
                                           {QStringLiteral("pitch"), camera.tilt},
                                           {QStringLiteral("bearing"), camera.bearing}});
}

QCoro::Task<MapCallError> MapBridge::animateCameraToBounds(MapBounds bounds, double margin)
{
    // Both corners go south-west first, and the margin becomes an equal padding on all four sides.
    return call(QStringLiteral("fitBounds"),
                {{QStringLiteral("bounds"), QJsonArray{lngLat(bounds.southWest), lngLat(bounds.northEast)}},
                 {QStringLiteral("options"), QJsonObject{{QStringLiteral("padding"), margin}}}});
}

QCoro::Task<MapCallError> MapBridge::release()
{
    // Only the first release logs and ends the waits; later ones just succeed. Release never
    // refuses, and after it refusal turns away every call.
    if (!m_released) {
        qDebug() << "[Map] released";
        m_released = true;
        finishWaiting(released);
    }
    co_return std::nullopt;
}

QJsonObject MapBridge::createArgs() const
{
    const MapSettings &settings = m_options.settings;
    const MapCamera &camera = m_options.camera;
    QJsonObject options{{QStringLiteral("style"), m_options.styleUrl.toString()},
                        {QStringLiteral("center"), lngLat(camera.target)},
                        {QStringLiteral("zoom"), camera.zoom},
                        {QStringLiteral("pitch"), settings.tiltAllowed ? camera.tilt : 0.0},
                        {QStringLiteral("bearing"), camera.bearing},
                        {QStringLiteral("dragRotate"), settings.rotateGestures},
                        {QStringLiteral("dragPan"), settings.panGestures},
                        {QStringLiteral("scrollZoom"), settings.zoomGestures},
                        {QStringLiteral("boxZoom"), settings.zoomGestures},
                        {QStringLiteral("touchZoomRotate"), settings.zoomGestures},
                        {QStringLiteral("doubleClickZoom"), settings.doubleClickZoom},
                        {QStringLiteral("pitchWithRotate"), settings.tiltAllowed},
                        {QStringLiteral("touchPitch"), settings.tiltAllowed},
                        {QStringLiteral("attributionControl"), false},
                        {QStringLiteral("maplibreLogo"), false}};
    if (!settings.tiltAllowed)
        options.insert(QStringLiteral("maxPitch"), 0);
    // The attribution's corner and margin and the symbols id travel beside the map options, not
    // inside them.
    QJsonObject args{{QStringLiteral("options"), options},
                     {QStringLiteral("attribution"),
                      QJsonObject{{QStringLiteral("corner"), cornerText(settings.attribution)},
                                  {QStringLiteral("margin"),
                                   cornerMargin(settings.attribution, settings.attributionMargins)}}},
                     {QStringLiteral("symbolLayer"), symbolsName()}};
    // The compass is optional: with no corner in the settings, no compass key is sent.
    if (settings.compass)
        args.insert(QStringLiteral("compass"), cornerText(*settings.compass));
    return args;
}

void MapBridge::pageReady()
{
    // Ignored after release or failure, and on repeats until reportPageClosed clears m_pageReady.
    if (m_released || !m_failure.isEmpty() || m_pageReady)
        return;
    m_pageReady = true;
    // The create command takes an ordinary id but gets no Waiting; answer recognises it through
    // m_createCommandId.
    m_createCommandId = ++m_lastCommandId;
    emit command({{QStringLiteral("id"), m_createCommandId},
                  {QStringLiteral("op"), QStringLiteral("create")},
                  {QStringLiteral("args"), createArgs()}});
}

void MapBridge::answer(int id, const QString &error)
{
    if (id == m_createCommandId) {
        // Settled at once: the page's next report may already need the map.
        m_createCommandId = 0;
        mapCreated(error);
        return;
    }
    // Unknown or already ended ids, such as answers after finishWaiting emptied the table, find
    // nothing and are dropped.
    const std::shared_ptr<Waiting> waiting = m_waiting.take(id);
    if (!waiting)
        return;
    // Error and answered are set before the resume is posted; the caller reads them when it runs
    // from the event loop.
    waiting->error = error;
    waiting->answered = true;
    resumeLater(waiting->caller);
}

void MapBridge::mapCreated(const QString &error)
{
    if (m_released || !m_failure.isEmpty())
        return;
    // A failed create fails the whole map; a success lets calls through refusal and emits created.
    if (!error.isEmpty()) {
        fail(error);
        return;
    }
    qDebug() << "[Map] created";
    m_created = true;
    emit created();
}

void MapBridge::finishWaiting(const QString &error)
{
    // The table is swapped out before the loop, so anything the loop sets off sees an empty
    // m_waiting. Each caller gets the same error, resumed later.
    const QHash<int, std::shared_ptr<Waiting>> waiting = std::exchange(m_waiting, {});
    for (const std::shared_ptr<Waiting> &call : waiting) {
        call->error = error;
        call->answered = true;
        resumeLater(call->caller);
    }
}

QCoro::Task<> MapBridge::prepareStyle()
{
    // The bridge may be deleted during either await; each step checks self afterwards and then
    // returns without a word.
    QPointer<MapBridge> self(this);
    const QJsonObject source{{QStringLiteral("type"), QStringLiteral("geojson")},
                             {QStringLiteral("data"), featureCollection({})}};
    // The source comes first because the layer names it as its source; a failed source skips the
    // layer.
    QCoro::Task<MapCallError> addingSource =
        call(QStringLiteral("addSource"),
             {{QStringLiteral("id"), symbolsName()}, {QStringLiteral("source"), source}});
    MapCallError error = co_await addingSource;
    if (!self)
        co_return;
    if (!error) {
        QCoro::Task<MapCallError> addingLayer =
            self->call(QStringLiteral("addLayer"), {{QStringLiteral("layer"), symbolLayer()}});
        error = co_await addingLayer;
        if (!self)
            co_return;
    }
    // A map that failed or was released or closed meanwhile reports nothing.
    if (self->m_released || !self->m_failure.isEmpty() || !self->m_created)
        co_return;
    // A failed step here fails the whole map.
    if (error) {
        self->fail(*error);
        co_return;
    }
    qDebug() << "[Map] style loaded";
    // Once this is set, reportStyleLoaded ignores later reports.
    self->m_styleLoaded = true;
    emit self->styleLoaded();
}

void MapBridge::reportStyleLoaded()
{
    // Only a created map prepares its style. The task that prepareStyle returns is not awaited
    // here.
    if (m_released || !m_created || m_styleLoaded)
        return;
    prepareStyle();
}

void MapBridge::reportPointer(bool down)
{
    // Like the other page reports below, dropped after release, so a released map signals nothing
    // more.
    if (!m_released)
        emit pointerActive(down);
}

void MapBridge::reportSymbolTap(int handle)
{
    if (!m_released)
        emit symbolTapped(handle);
}

void MapBridge::reportCamera(double latitude, double longitude, double zoom, double tilt, double bearing)
{
    if (!m_released)
        emit cameraIdle({.target = {latitude, longitude}, .zoom = zoom, .tilt = tilt, .bearing = bearing});
}

void MapBridge::reportError(const QString &message, const QString &sourceId)
{
    qDebug().noquote() << "[Map] map error:" << message << sourceId;
    // Before the style is on the map, an error of no source means the style did not load.
    if (!m_styleLoaded && sourceId.isEmpty())
        fail(message);
}

void MapBridge::fetch(int id, const QString &url)
{
    const quint64 fetchId =
        m_environment.resources().fetch(QUrl(url), this, [this, id](MapResourceFetch::Answer answer) {
            m_fetches.remove(id);
            QJsonObject result{{QStringLiteral("id"), id}};
            if (answer.ok()) {
                result.insert(QStringLiteral("body"), QString::fromLatin1(answer.base64Body));
                result.insert(QStringLiteral("cacheControl"), QString::fromLatin1(answer.cacheControl));
                result.insert(QStringLiteral("expires"), QString::fromLatin1(answer.expires));
            } else {
                result.insert(QStringLiteral("error"), answer.error);
                result.insert(QStringLiteral("status"), answer.status);
            }
            emit resourceFetched(result);
        });
    // The fetcher's id is kept under the page's id so that cancelFetch can translate it.
    m_fetches.insert(id, fetchId);
}

void MapBridge::cancelFetch(int id)
{
    // Unknown or finished ids are ignored.
    if (const auto it = m_fetches.constFind(id); it != m_fetches.cend()) {
        m_environment.resources().cancel(it.value());
        m_fetches.erase(it);
    }
}

void MapBridge::cancelFetches()
{
    // Used by the destructor and by reportPageClosed: every fetch in flight is cancelled and the
    // table emptied.
    for (const quint64 fetchId : std::as_const(m_fetches))
        m_environment.resources().cancel(fetchId);
    m_fetches.clear();
}

void MapBridge::reportConsoleMessage(const QString &message)
{
    qDebug().noquote() << "[Map] page:" << message;
}

bool MapBridge::acceptNavigation(const QUrl &url, bool linkClicked)
{
    // Only the map page itself, with any fragment, may load in the view. Other URLs are refused,
    // and a clicked one goes to the environment, which opens only http(s) links.
    if (MapEnvironment::allowsNavigation(url))
        return true;
    if (linkClicked)
        m_environment.openLink(url);
    else
        qDebug().noquote() << "[Map] navigation blocked:" << url.scheme() << url.host();
    return false;
}

void MapBridge::openLink(const QUrl &url)
{
    m_environment.openLink(url);
}

void MapBridge::reportLoadFailed(const QUrl &url, const QString &error)
{
    // Failed loads of other URLs are ignored; only the map page's own failure ends the map.
    if (MapEnvironment::allowsNavigation(url))
        fail(QStringLiteral("map page did not load: ") + error);
}

void MapBridge::reportPageEnded()
{
    // fail ignores this after release or an earlier failure.
    fail(QStringLiteral("map page process ended"));
}

void MapBridge::reportPageClosed()
{
    // Puts the bridge back to its state before pageReady, so a new view can run create again;
    // m_failure and m_released stay as they are. The symbols are forgotten while the handle
    // counter keeps counting.
    cancelFetches();
    m_pageReady = false;
    // With the create id zeroed, a late answer to the old create is treated like any unknown id.
    m_createCommandId = 0;
    m_created = false;
    m_styleLoaded = false;
    m_symbols.clear();
    // Calls still waiting end with the page-closed text.
    finishWaiting(pageClosed);
}

void MapBridge::fail(const QString &reason)
{
    // Only the first failure counts, and none after release; an empty reason becomes "map failed".
    if (m_released || !m_failure.isEmpty())
        return;
    qDebug().noquote() << "[Map] failed:" << reason;
    m_failure = reason.isEmpty() ? QStringLiteral("map failed") : reason;
    m_created = false;
    // Waiting calls end with the reason before failureChanged and failed are emitted.
    finishWaiting(m_failure);
    emit failureChanged();
    emit failed(m_failure);
}
