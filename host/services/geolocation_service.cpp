/*
 * Answers position questions from a system position source that is created lazily, at the first
 * question. Each currentPosition call makes a PositionRequest that listens to the source, asks it
 * for one update and arms its own timer. Whichever comes first of update, error or timeout gives
 * the answer, and the request then deletes itself. lastKnownPosition reads the source's cache only
 * once a source exists.
 */
#include "services/geolocation_service.h"

#include "utils/signal_awaiter.h"

#include <QDebug>
#include <QGeoPositionInfoSource>
#include <QPointer>
#include <QTimer>

namespace {

std::optional<Geolocation::Position> positionOf(const QGeoPositionInfo &info)
{
    // An update with an invalid info or coordinate gives none, so such an update answers the
    // request with none.
    if (!info.isValid() || !info.coordinate().isValid())
        return std::nullopt;
    return Geolocation::Position{info.coordinate().latitude(), info.coordinate().longitude()};
}

// One question to the source: answers exactly once, with the position, on the source's error or
// at the limit, whichever comes first, and then goes.
class PositionRequest : public QObject
{
    Q_OBJECT
public:
    PositionRequest(QGeoPositionInfoSource *source, std::chrono::milliseconds timeout, QObject *parent)
        : QObject(parent)
    {
        // Every request listens to the shared source, so one update answers all requests still
        // pending; the connections end with the request.
        connect(source, &QGeoPositionInfoSource::positionUpdated, this,
                [this](const QGeoPositionInfo &info) { answer(positionOf(info)); });
        connect(source, &QGeoPositionInfoSource::errorOccurred, this,
                [this](QGeoPositionInfoSource::Error error) {
                    qDebug() << "[Geolocation] no position, source error" << error;
                    answer(std::nullopt);
                });
        connect(&m_limit, &QTimer::timeout, this, [this] {
            qDebug() << "[Geolocation] no position within the limit";
            answer(std::nullopt);
        });
        m_limit.setSingleShot(true);
        m_limit.start(timeout);
        // The same limit goes to the source, converted to int milliseconds.
        source->requestUpdate(int(timeout.count()));
    }

signals:
    void answered(std::optional<Geolocation::Position> position);

private:
    void answer(std::optional<Geolocation::Position> position)
    {
        // Signals can still arrive after deleteLater until the request is deleted; m_done makes
        // every answer after the first one a no-op.
        if (m_done)
            return;
        m_done = true;
        m_limit.stop();
        emit answered(position);
        deleteLater();
    }

    QTimer m_limit;
    bool m_done = false;
};

} // namespace

GeolocationService::GeolocationService(QObject *parent) : Geolocation(parent) {}

QGeoPositionInfoSource *GeolocationService::source()
{
    // m_sourceTried keeps a system without a source from being asked again at each call.
    if (!m_sourceTried) {
        m_sourceTried = true;
        m_source = QGeoPositionInfoSource::createDefaultSource(this);
        if (m_source)
            m_source->setPreferredPositioningMethods(QGeoPositionInfoSource::NonSatellitePositioningMethods);
        else
            qDebug() << "[Geolocation] the system offers no position source";
    }
    return m_source;
}

QCoro::Task<std::optional<Geolocation::Position>>
GeolocationService::currentPosition(std::chrono::milliseconds timeout)
{
    QGeoPositionInfoSource *positions = source();
    if (!positions)
        co_return std::nullopt;
    auto *request = new PositionRequest(positions, timeout, this);
    // The request lives until it has answered, so the wait always ends.
    const auto answer = co_await awaitSignal(request, &PositionRequest::answered);
    co_return answer;
}

std::optional<Geolocation::Position> GeolocationService::lastKnownPosition() const
{
    // Being const, this never creates the source: before the first currentPosition the answer is
    // none.
    return m_source ? positionOf(m_source->lastKnownPosition()) : std::nullopt;
}

#include "geolocation_service.moc"
