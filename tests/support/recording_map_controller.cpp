/*
 * Turns each map-controller call into one text line in `calls`, with its arguments formatted by
 * the helpers below. It completes each call with the error set for its name in `failures`, or with
 * none. addSymbol also hands out handles counted up from one.
 */
#include "recording_map_controller.h"

#include <QJsonDocument>

namespace {
QString number(double value)
{
    // Default formatting keeps six significant digits: 0.123456789 prints as "0.123457", and 1.0
    // as "1".
    return QString::number(value);
}

QString point(const MapPoint &point)
{
    // Latitude first: (52.5, 13.4) prints "52.5,13.4".
    return number(point.latitude) + QLatin1Char(',') + number(point.longitude);
}

QString color(const QColor &color)
{
    // HexRgb drops alpha, so a half-transparent red logs as #ff0000.
    return color.name(QColor::HexRgb);
}
} // namespace

MapCallError RecordingMapController::record(const QString &name, const QStringList &args)
{
    // trimmed drops the trailing space of argument-less calls, so removeAllSymbols logs as just
    // its name; removeLayer("x") logs "removeLayer x".
    calls.append(QStringList{name, args.join(QLatin1Char(' '))}.join(QLatin1Char(' ')).trimmed());
    // The call is logged before any failure is looked up, so failed calls appear in `calls` too.
    if (failures.contains(name))
        return failures.value(name);
    return std::nullopt;
}

QCoro::Task<MapCallError> RecordingMapController::setSymbolIconsOverlap(bool overlap)
{
    co_return record(QStringLiteral("setSymbolIconsOverlap"),
                     {overlap ? QStringLiteral("true") : QStringLiteral("false")});
}

QCoro::Task<MapCallError> RecordingMapController::removeLayer(QString id)
{
    co_return record(QStringLiteral("removeLayer"), {id});
}

QCoro::Task<MapCallError> RecordingMapController::removeSource(QString id)
{
    co_return record(QStringLiteral("removeSource"), {id});
}

QCoro::Task<MapCallError> RecordingMapController::addGeoJsonSource(QString id, QJsonObject featureCollection)
{
    // Compact JSON has no line breaks, which keeps each call to one line.
    const QString json = QString::fromUtf8(QJsonDocument(featureCollection).toJson(QJsonDocument::Compact));
    co_return record(QStringLiteral("addGeoJsonSource"), {id, json});
}

QCoro::Task<MapCallError> RecordingMapController::addLineLayer(MapLineLayer layer)
{
    co_return record(QStringLiteral("addLineLayer"), {layer.sourceId, layer.id, color(layer.color),
                                                      number(layer.width), number(layer.opacity)});
}

QCoro::Task<MapCallError> RecordingMapController::addCircleLayer(MapCircleLayer layer)
{
    co_return record(QStringLiteral("addCircleLayer"),
                     {layer.sourceId, layer.id, number(layer.radius), color(layer.color),
                      number(layer.opacity), number(layer.strokeWidth), color(layer.strokeColor)});
}

QCoro::Task<MapCallError> RecordingMapController::addImage(QString name, QByteArray png)
{
    // Only the byte count is logged, not the picture.
    co_return record(QStringLiteral("addImage"), {name, QStringLiteral("%1 bytes").arg(png.size())});
}

QCoro::Task<MapCallError> RecordingMapController::removeImage(QString name)
{
    co_return record(QStringLiteral("removeImage"), {name});
}

QCoro::Task<ApiResult<int>> RecordingMapController::addSymbol(MapSymbol symbol)
{
    const MapCallError error =
        record(QStringLiteral("addSymbol"), {symbol.image, symbol.anchor, point(symbol.position),
                                             number(symbol.iconSize), number(symbol.zIndex)});
    // A failed addSymbol takes no handle: success, then failure, then success gives handles 1 and
    // 2.
    if (error)
        co_return ApiResult<int>::failure(*error);
    co_return ApiResult<int>::success(++m_lastHandle);
}

QCoro::Task<MapCallError> RecordingMapController::removeSymbol(int handle)
{
    // The handle is logged as given; it is not checked against the handles handed out.
    co_return record(QStringLiteral("removeSymbol"), {QString::number(handle)});
}

QCoro::Task<MapCallError> RecordingMapController::removeAllSymbols()
{
    co_return record(QStringLiteral("removeAllSymbols"), {});
}

QCoro::Task<MapCallError> RecordingMapController::animateCamera(MapCamera camera)
{
    co_return record(QStringLiteral("animateCamera"), {point(camera.target), number(camera.zoom),
                                                       number(camera.tilt), number(camera.bearing)});
}

QCoro::Task<MapCallError> RecordingMapController::animateCameraToBounds(MapBounds bounds, double margin)
{
    co_return record(QStringLiteral("animateCameraToBounds"),
                     {point(bounds.southWest), point(bounds.northEast), number(margin)});
}

QCoro::Task<MapCallError> RecordingMapController::release()
{
    // Release only logs; the recorder keeps its calls and its handle count.
    co_return record(QStringLiteral("release"), {});
}
