#pragma once

#include "api/api_result.h"
#include "widgets/map_geometry.h"

#include <QByteArray>
#include <QColor>
#include <QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include <optional>

// What a map call ends with: nothing, or the text of its failure.
using MapCallError = std::optional<QString>;

struct MapLineLayer
{
    QString sourceId;
    QString id;
    QColor color;
    double width = 1;
    double opacity = 1;
};

struct MapCircleLayer
{
    QString sourceId;
    QString id;
    double radius = 5;
    QColor color;
    double opacity = 1;
    double strokeWidth = 0;
    QColor strokeColor;
};

// A picture added with addImage, pinned to a point.
struct MapSymbol
{
    QString image;
    // Which part of the picture sits on the point: "center", "bottom", "top-left", ...
    QString anchor = QStringLiteral("center");
    MapPoint position;
    double iconSize = 1;
    // Symbols with a higher value are drawn over those with a lower one.
    double zIndex = 0;
};

// Drives one map view. Calls made before `created` fail; after `release` every call fails and the
// map reports nothing more. Each call finishes in the order it was made.
class MapController : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QCoro::Task<MapCallError> setSymbolIconsOverlap(bool overlap) = 0;
    virtual QCoro::Task<MapCallError> removeLayer(QString id) = 0;
    virtual QCoro::Task<MapCallError> removeSource(QString id) = 0;
    virtual QCoro::Task<MapCallError> addGeoJsonSource(QString id, QJsonObject featureCollection) = 0;
    virtual QCoro::Task<MapCallError> addLineLayer(MapLineLayer layer) = 0;
    virtual QCoro::Task<MapCallError> addCircleLayer(MapCircleLayer layer) = 0;
    virtual QCoro::Task<MapCallError> addImage(QString name, QByteArray png) = 0;
    virtual QCoro::Task<MapCallError> removeImage(QString name) = 0;
    // The symbol's handle, for removeSymbol and symbolTapped.
    virtual QCoro::Task<ApiResult<int>> addSymbol(MapSymbol symbol) = 0;
    virtual QCoro::Task<MapCallError> removeSymbol(int handle) = 0;
    virtual QCoro::Task<MapCallError> removeAllSymbols() = 0;
    virtual QCoro::Task<MapCallError> animateCamera(MapCamera camera) = 0;
    // Shows the whole rectangle with `margin` logical pixels to every edge.
    virtual QCoro::Task<MapCallError> animateCameraToBounds(MapBounds bounds, double margin) = 0;
    // Ends the calls still waiting with a failure.
    virtual QCoro::Task<MapCallError> release() = 0;

signals:
    // The map exists; calls work from now on.
    void created();
    // The style is on the map; sources and layers can be added.
    void styleLoaded();
    // A pointer went down on the map (true) or up or was cancelled (false).
    void pointerActive(bool active);
    void symbolTapped(int handle);
    // The camera came to rest, after a gesture or an animation.
    void cameraIdle(MapCamera camera);
    // The map cannot be shown: no map for this system, or its style did not load.
    void failed(QString reason);
};
