#pragma once

#include "screens/events/geocode_free_text.h"
#include "screens/events/travel_map_data.h"
#include "screens/events/travel_map_drawing.h"
#include "services/media/picture_fetch.h"
#include "widgets/map_bridge.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QQmlEngine>

#include <functional>
#include <memory>
#include <optional>

class MapEnvironment;

// The event page's travel map: where each attendee's journey starts (a stored point, else the
// start text placed by the geocoder, each text once per page) and the map that shows them with
// the venue and the lines. A new set of markers or lines, or another venue, starts the map over.
class EventTravelMapState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the event page")
    // "ANREISE KARTE": the event has both coordinate texts.
    Q_PROPERTY(bool showSection READ showSection NOTIFY changed)
    // The map; null without a usable venue point or where maps are not wired.
    Q_PROPERTY(MapBridge *map READ map NOTIFY changed)

public:
    // What the map reads of its event page and how it tells the page that it takes the wheel.
    // The page calls `rebuild` when its event or attendees change.
    struct Page
    {
        std::function<const std::optional<Event> &()> event;
        std::function<const QList<EventAttendee> &()> attendees;
        std::function<void(bool interacting)> setMapInteracting;
    };

    struct Dependencies
    {
        // None: start texts are not looked up.
        GeocodeFreeText geocode;
        // None: no map is made.
        MapEnvironment *maps = nullptr;
        // Fetches the markers' avatars.
        PictureFetch pictures;
    };

    // A child of `owner`, the page that `page` reads.
    EventTravelMapState(QObject &owner, Page page, Dependencies dependencies);

    bool showSection() const;
    MapBridge *map() const { return m_map.get(); }
    TravelMapDrawing *drawing() const { return m_drawing.get(); }
    const QHash<QString, MapPoint> &attendeePoints() const { return m_points; }
    const QHash<QString, MapPoint> &geocodeCache() const { return m_geocodeCache; }
    // What the map shows now; none without a venue point.
    std::optional<TravelMapInputs> inputs() const;

    // Places every attendee's start, one lookup at a time; the newest run's points count.
    QCoro::Task<> resolveAttendeeMapPoints();
    // The page's event or attendees changed.
    void rebuild();

signals:
    void changed();
    // A run of `resolveAttendeeMapPoints` replaced the points.
    void pointsResolved();

private:
    std::optional<MapPoint> startOf(const EventAttendee &attendee) const;
    void dropMap();

    QObject &m_owner;
    Page m_page;
    Dependencies m_deps;
    QHash<QString, MapPoint> m_points;
    QHash<QString, MapPoint> m_geocodeCache;
    // Bumped by every run: an older run's points would miss the newer attendees.
    quint64 m_run = 0;
    QString m_identity;
    std::unique_ptr<MapBridge> m_map;
    // Goes before the map it draws on.
    std::unique_ptr<TravelMapDrawing> m_drawing;
};
