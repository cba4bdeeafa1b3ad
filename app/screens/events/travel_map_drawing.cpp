/*
 * Draws the travel map onto a MapController. Nothing is drawn until the controller reports the map
 * created and then its style loaded. prepareStyle then lets icons overlap and starts the first
 * draw. Each draw, started through m_draws, first removes what earlier draws added. It then adds
 * the line and venue sources and layers, plus one symbol per marker with a generated icon, and
 * fits the camera to all points before emitting drawn. setInputs starts a draw only when dataKey
 * changes. reset drops the cached avatars and animates to the start camera before drawing. Avatars
 * are cached per address, failed ones included.
 */
#include "screens/events/travel_map_drawing.h"

#include "screens/events/travel_marker_image.h"
#include "theme/app_theme.h"
#include "utils/png_bytes.h"
#include "utils/web_url.h"

#include <QBuffer>
#include <QImageReader>
#include <QJsonArray>

#include <algorithm>
#include <utility>

namespace {

// The ids are fixed, so each draw removes and re-adds the same sources and layers instead of
// stacking new ones.
const QString linesSource = QStringLiteral("event_travel_lines_src");
const QString eventSource = QStringLiteral("event_travel_event_src");
const QString linesLayer = QStringLiteral("event_travel_lines_layer");
const QString eventLayer = QStringLiteral("event_travel_event_layer");

QJsonArray lngLat(MapPoint point)
{
    // GeoJSON puts longitude before latitude.
    return {point.longitude, point.latitude};
}

QJsonObject feature(QJsonObject geometry)
{
    return {{QStringLiteral("type"), QStringLiteral("Feature")},
            {QStringLiteral("geometry"), geometry},
            {QStringLiteral("properties"), QJsonObject()}};
}

QJsonObject collection(QJsonArray features)
{
    return {{QStringLiteral("type"), QStringLiteral("FeatureCollection")},
            {QStringLiteral("features"), features}};
}

QJsonObject linesCollection(const QList<TravelRoute::Dash> &dashes)
{
    QJsonArray features;
    for (const TravelRoute::Dash &dash : dashes) {
        features.append(
            feature({{QStringLiteral("type"), QStringLiteral("LineString")},
                     {QStringLiteral("coordinates"), QJsonArray{lngLat(dash.from), lngLat(dash.to)}}}));
    }
    return collection(features);
}

QJsonObject venueCollection(MapPoint venue)
{
    return collection({feature({{QStringLiteral("type"), QStringLiteral("Point")},
                                {QStringLiteral("coordinates"), lngLat(venue)}})});
}

// The first frame, scaled to 64 × 64.
std::optional<QImage> decodedAvatar(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    reader.setScaledSize(QSize(TravelMapDrawing::avatarSide, TravelMapDrawing::avatarSide));
    const QImage image = reader.read();
    // A picture the reader cannot decode gives a null image and therefore none.
    if (image.isNull())
        return std::nullopt;
    return image;
}

} // namespace

TravelMapDrawing::TravelMapDrawing(MapController &controller, PictureFetch pictures, TravelMapInputs inputs,
                                   InteractionChanged interactionChanged, QObject *parent)
    : QObject(parent), m_controller(&controller), m_pictures(pictures), m_inputs(std::move(inputs)),
      m_interactionChanged(std::move(interactionChanged)), m_draws([this] { return drawLayers(); })
{
    // A style that loads before the map counts as created is ignored by the handler below.
    connect(&controller, &MapController::created, this, [this] { m_created = true; });
    connect(&controller, &MapController::styleLoaded, this, [this] {
        if (m_created)
            prepareStyle();
    });
    connect(&controller, &MapController::pointerActive, this, [this](bool active) {
        if (m_interactionChanged)
            m_interactionChanged(active);
    });
}

TravelMapDrawing::~TravelMapDrawing()
{
    // Reports the pointer as inactive, since no later pointerActive can reach this object.
    if (m_interactionChanged)
        m_interactionChanged(false);
    // Releases the controller only while it still exists.
    if (m_controller)
        m_controller->release();
}

MapCamera TravelMapDrawing::startCamera(MapPoint venue)
{
    return {.target = venue, .zoom = startZoom, .tilt = startTilt, .bearing = 0};
}

void TravelMapDrawing::setInputs(TravelMapInputs inputs)
{
    // The keys are compared before the move, while the old inputs are still there. Equal keys only
    // store the new inputs.
    const bool changed = TravelMapData::dataKey(inputs) != TravelMapData::dataKey(m_inputs);
    m_inputs = std::move(inputs);
    // Before the style is ready nothing is drawn; prepareStyle then draws whatever inputs are
    // stored.
    if (changed && m_styleLoaded)
        m_draws.trigger();
}

void TravelMapDrawing::reset(TravelMapInputs inputs)
{
    m_inputs = std::move(inputs);
    // The cache is cleared, so avatars are fetched again for the new inputs.
    m_avatars.clear();
    if (m_styleLoaded)
        moveToStart();
}

QCoro::Task<> TravelMapDrawing::prepareStyle()
{
    // self and map are checked after every await, because either may be destroyed while the call
    // is pending.
    QPointer<TravelMapDrawing> self(this);
    const QPointer<MapController> map = m_controller;
    if (!map)
        co_return;
    co_await map->setSymbolIconsOverlap(true);
    if (!self || !map)
        co_return;
    // The flag is set only after the overlap setting returns, so draws from setInputs wait for it.
    m_styleLoaded = true;
    m_draws.trigger();
}

QCoro::Task<> TravelMapDrawing::moveToStart()
{
    QPointer<TravelMapDrawing> self(this);
    const QPointer<MapController> map = m_controller;
    if (!map)
        co_return;
    const MapCamera start = startCamera(m_inputs.eventPoint);
    co_await map->animateCamera(start);
    if (self)
        m_draws.trigger();
}

QCoro::Task<> TravelMapDrawing::drawLayers()
{
    QPointer<TravelMapDrawing> self(this);
    // Removal comes first, so the fixed source and layer ids are added again only after the
    // earlier ones are removed.
    co_await removeDrawing();
    if (!self || !m_controller)
        co_return;
    const QPointer<MapController> map = m_controller;
    // The lines and the venue come from a copy taken before the first add. The markers and the
    // camera read m_inputs when they run.
    const TravelMapInputs inputs = m_inputs;
    const QJsonObject lines = linesCollection(inputs.lines);
    const QJsonObject venue = venueCollection(inputs.eventPoint);
    co_await map->addGeoJsonSource(linesSource, lines);
    if (!self || !map)
        co_return;
    co_await map->addGeoJsonSource(eventSource, venue);
    if (!self || !map)
        co_return;
    // With no dashes, the lines source is still added but gets no layer.
    if (!inputs.lines.isEmpty()) {
        const MapLineLayer layer{.sourceId = linesSource,
                                 .id = linesLayer,
                                 .color = AppTheme::primary(),
                                 .width = 2,
                                 .opacity = 0.88};
        co_await map->addLineLayer(layer);
        if (!self || !map)
            co_return;
    }
    const MapCircleLayer dot{.sourceId = eventSource,
                             .id = eventLayer,
                             .radius = 8,
                             .color = AppTheme::primary(),
                             .opacity = 1.0,
                             .strokeWidth = 2,
                             .strokeColor = Qt::white};
    co_await map->addCircleLayer(dot);
    if (!self || !map)
        co_return;
    co_await addMarkers();
    if (!self || !map)
        co_return;
    co_await fitAllPoints();
    if (self)
        emit drawn();
}

QCoro::Task<> TravelMapDrawing::removeDrawing()
{
    QPointer<TravelMapDrawing> self(this);
    const QPointer<MapController> map = m_controller;
    if (!map)
        co_return;
    // What an earlier drawing left may be gone already: every failure here is expected.
    const QStringList layers{linesLayer, eventLayer};
    for (const QString &layer : layers) {
        co_await map->removeLayer(layer);
        if (!self || !map)
            co_return;
    }
    const QStringList sources{linesSource, eventSource};
    for (const QString &source : sources) {
        co_await map->removeSource(source);
        if (!self || !map)
            co_return;
    }
    // The handle list is emptied before the removals start, so it is empty whether or not they all
    // finish.
    const QList<int> symbols = std::exchange(m_symbols, {});
    for (const int symbol : symbols) {
        co_await map->removeSymbol(symbol);
        if (!self || !map)
            co_return;
    }
    const QStringList images = std::exchange(m_images, {});
    for (const QString &image : images) {
        co_await map->removeImage(image);
        if (!self || !map)
            co_return;
    }
}

QCoro::Task<> TravelMapDrawing::addMarkers()
{
    QPointer<TravelMapDrawing> self(this);
    const QPointer<MapController> map = m_controller;
    const QList<TravelMapMarker> markers = m_inputs.markers;
    for (const TravelMapMarker &marker : markers) {
        const QByteArray png = co_await buildMarkerIcon(marker);
        if (!self || !map)
            co_return;
        // m_serial gives every image a new name, e.g. serial 7 for attendee x gives
        // travel_marker_7_x.
        const QString name = QStringLiteral("travel_marker_%1_%2").arg(m_serial++).arg(marker.attendeeId);
        const MapCallError added = co_await map->addImage(name, png);
        if (!self || !map)
            co_return;
        // A set error means the image was not added; that marker is skipped and gets no symbol.
        if (added) {
            qDebug() << "[TravelMap] marker image not added:" << *added;
            continue;
        }
        // The image name is kept before the symbol call, so removeDrawing also removes an image
        // whose symbol failed.
        m_images.append(name);
        const MapSymbol symbol{.image = name, .anchor = QStringLiteral("center"), .position = marker.point};
        const ApiResult<int> handle = co_await map->addSymbol(symbol);
        if (!self || !map)
            co_return;
        // A failed symbol leaves no handle to remove.
        if (handle.ok())
            m_symbols.append(handle.value());
    }
}

QCoro::Task<> TravelMapDrawing::fitAllPoints()
{
    const QPointer<MapController> map = m_controller;
    if (!map)
        co_return;
    QList<MapPoint> points{m_inputs.eventPoint};
    for (const TravelMapMarker &marker : m_inputs.markers)
        points.append(marker.point);
    for (const TravelRoute::Dash &dash : m_inputs.lines)
        points << dash.from << dash.to;
    // points always holds the venue, so first() never reads an empty list.
    MapBounds bounds{.southWest = points.first(), .northEast = points.first()};
    for (const MapPoint &point : points) {
        bounds.southWest = {std::min(bounds.southWest.latitude, point.latitude),
                            std::min(bounds.southWest.longitude, point.longitude)};
        bounds.northEast = {std::max(bounds.northEast.latitude, point.latitude),
                            std::max(bounds.northEast.longitude, point.longitude)};
    }
    // Bounds without area would zoom in as far as the map goes.
    if (bounds.southWest == bounds.northEast) {
        // For example, the venue alone, or every marker on the venue, gives equal corners and this
        // fixed close view.
        const MapCamera camera{.target = points.first(), .zoom = pointZoom, .tilt = pointTilt, .bearing = 0};
        co_await map->animateCamera(camera);
        co_return;
    }
    co_await map->animateCameraToBounds(bounds, boundsMargin);
}

QCoro::Task<QByteArray> TravelMapDrawing::buildMarkerIcon(TravelMapMarker marker)
{
    QPointer<TravelMapDrawing> self(this);
    QList<TravelMarkerImage::Member> members;
    // At most maxMembers members are loaded and drawn; the rest are left out.
    const QList<TravelMapMarkerMember> shown =
        marker.members.first(std::min<qsizetype>(marker.members.size(), TravelMarkerImage::maxMembers));
    for (const TravelMapMarkerMember &member : shown) {
        const std::optional<QImage> avatar = co_await loadAvatar(member.avatarUrl);
        // The empty bytes are never used, because addMarkers returns on the same check.
        if (!self)
            co_return {};
        const TravelMarkerImage::Member drawn{.displayName = member.displayName,
                                              .avatar = avatar.value_or(QImage())};
        members.append(drawn);
    }
    co_return pngBytes(TravelMarkerImage::draw(members, marker.emoji));
}

QCoro::Task<std::optional<QImage>> TravelMapDrawing::loadAvatar(std::optional<QString> address)
{
    QPointer<TravelMapDrawing> self(this);
    if (!address || address->isEmpty())
        co_return std::nullopt;
    // A cached none is returned too, so a failed address is not fetched again until reset.
    if (m_avatars.contains(*address))
        co_return m_avatars.value(*address);
    // The address is the server's data: only web addresses are fetched.
    const std::optional<QUrl> url = webUrl(*address);
    std::optional<QImage> avatar;
    if (url) {
        const std::optional<QByteArray> picture = co_await m_pictures.fetch(*url, avatarTimeout);
        // When the drawing is destroyed during the fetch, nothing is cached.
        if (!self)
            co_return std::nullopt;
        if (picture)
            avatar = decodedAvatar(*picture);
    }
    // Addresses that are not web addresses are cached as none without any fetch.
    m_avatars.insert(*address, avatar);
    co_return avatar;
}
