#pragma once

#include "widgets/map_controller.h"

#include <QHash>
#include <QStringList>

// A map controller for page tests, without a web engine: it logs every call as one line
// ("removeLayer event_travel_lines_layer") and ends it at once, with the failure set for that
// call's name if there is one. Tests emit the map's signals themselves.
class RecordingMapController : public MapController
{
    Q_OBJECT
public:
    using MapController::MapController;

    QStringList calls;
    // Call name ("addImage") -> the error text that call ends with.
    QHash<QString, QString> failures;

    QCoro::Task<MapCallError> setSymbolIconsOverlap(bool overlap) override;
    QCoro::Task<MapCallError> removeLayer(QString id) override;
    QCoro::Task<MapCallError> removeSource(QString id) override;
    QCoro::Task<MapCallError> addGeoJsonSource(QString id, QJsonObject featureCollection) override;
    QCoro::Task<MapCallError> addLineLayer(MapLineLayer layer) override;
    QCoro::Task<MapCallError> addCircleLayer(MapCircleLayer layer) override;
    QCoro::Task<MapCallError> addImage(QString name, QByteArray png) override;
    QCoro::Task<MapCallError> removeImage(QString name) override;
    QCoro::Task<ApiResult<int>> addSymbol(MapSymbol symbol) override;
    QCoro::Task<MapCallError> removeSymbol(int handle) override;
    QCoro::Task<MapCallError> removeAllSymbols() override;
    QCoro::Task<MapCallError> animateCamera(MapCamera camera) override;
    QCoro::Task<MapCallError> animateCameraToBounds(MapBounds bounds, double margin) override;
    QCoro::Task<MapCallError> release() override;

private:
    MapCallError record(const QString &name, const QStringList &args);

    int m_lastHandle = 0;
};
