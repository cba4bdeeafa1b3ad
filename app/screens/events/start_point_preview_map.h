#pragma once

#include "widgets/map_controller.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

// Keeps the wizard's small preview map on the start point: on the point whenever the map is
// (re)created, and moved there when the point changes. It draws nothing; the pin is the view's.
class StartPointPreviewMap : public QObject
{
    Q_OBJECT
public:
    static constexpr double zoom = 12;

    StartPointPreviewMap(MapController &controller, MapPoint point, QObject *parent = nullptr);

    static MapCamera cameraOn(MapPoint point);
    MapPoint point() const { return m_point; }
    void setPoint(MapPoint point);

private:
    QCoro::Task<> moveCamera();

    QPointer<MapController> m_controller;
    MapPoint m_point;
    bool m_created = false;
};
