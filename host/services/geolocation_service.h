#pragma once

#include "platform/geolocation.h"

class QGeoPositionInfoSource;

// Asks the system's default position source (GeoClue on the desktop) for non-satellite
// positions. Without a source plugin, a running daemon or the user's permission it answers none
// at once or when the source gives up, and never later than the caller's limit.
class GeolocationService : public Geolocation
{
    Q_OBJECT
public:
    explicit GeolocationService(QObject *parent = nullptr);

    QCoro::Task<std::optional<Position>> currentPosition(std::chrono::milliseconds timeout) override;
    std::optional<Position> lastKnownPosition() const override;

private:
    // Made at the first question; none when the system has no source.
    QGeoPositionInfoSource *source();

    QGeoPositionInfoSource *m_source = nullptr;
    bool m_sourceTried = false;
};
