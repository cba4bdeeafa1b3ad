/*
 * Keeps the event page's travel map in step with its event and attendees. `inputs` joins the venue
 * point with the attendees' resolved start points. `rebuild` hands those inputs to the drawing: it
 * starts the drawing over when their identity changes, and makes the map and drawing once maps are
 * wired. `resolveAttendeeMapPoints` fills the points, asking the geocoder for start texts one at a
 * time and caching each answer, then rebuilds. Without a venue point the map and drawing are
 * dropped and the view is told of the change.
 */
#include "screens/events/event_travel_map.h"

#include "widgets/map_environment.h"
#include "widgets/map_settings.h"

EventTravelMapState::EventTravelMapState(QObject &owner, Page page, Dependencies dependencies)
    : QObject(&owner), m_owner(owner), m_page(std::move(page)), m_deps(std::move(dependencies))
{
    // Builds right away so `map` and `showSection` hold from the start; with no event yet this
    // only emits `changed`.
    rebuild();
}

bool EventTravelMapState::showSection() const
{
    const std::optional<Event> &event = m_page.event();
    // Tests only that both coordinate fields are present, while `inputs` needs a venue point from
    // `eventLatLng`, so the section can show while the map is null.
    return event && event->locationLat && event->locationLon;
}

std::optional<TravelMapInputs> EventTravelMapState::inputs() const
{
    const std::optional<Event> &event = m_page.event();
    const std::optional<MapPoint> venue = event ? TravelMapData::eventLatLng(*event) : std::nullopt;
    if (!venue)
        return std::nullopt;
    return TravelMapData::inputs(*venue, m_page.attendees(), m_points);
}

std::optional<MapPoint> EventTravelMapState::startOf(const EventAttendee &attendee) const
{
    const std::optional<QPointF> stored = attendee.startPoint();
    if (!stored)
        return std::nullopt;
    const MapPoint point{stored->x(), stored->y()};
    // A stored point counts only if `isValidMapPoint` accepts it; otherwise the attendee falls
    // through to the start text in `resolveAttendeeMapPoints`.
    return isValidMapPoint(point) ? std::optional<MapPoint>(point) : std::nullopt;
}

QCoro::Task<> EventTravelMapState::resolveAttendeeMapPoints()
{
    // The guard notices the state being destroyed during a lookup; the run number lets a newer
    // call supersede this one.
    QPointer<EventTravelMapState> self(this);
    const quint64 run = ++m_run;
    // A copy, so the list stays fixed across the awaits below even if the page's attendees change.
    const QList<EventAttendee> attendees = m_page.attendees();
    QHash<QString, MapPoint> points;
    for (const EventAttendee &attendee : attendees) {
        std::optional<MapPoint> point = startOf(attendee);
        const std::optional<QString> text = attendee.startPointText();
        // Texts shorter than two characters are not looked up, and a cached answer is used before
        // the geocoder is asked.
        if (!point && text && text->size() >= 2) {
            point = m_geocodeCache.contains(*text) ? std::optional<MapPoint>(m_geocodeCache.value(*text))
                                                   : std::nullopt;
            if (!point && m_deps.geocode) {
                // A local copy keeps the callable alive for the whole await.
                const GeocodeFreeText geocode = m_deps.geocode;
                const std::optional<MapPoint> found = co_await geocode(*text);
                if (!self)
                    co_return;
                // Only valid answers are cached; a failed or invalid one is asked again on the
                // next run.
                if (found && isValidMapPoint(*found)) {
                    m_geocodeCache.insert(*text, *found);
                    point = found;
                }
                // Checked after caching, so a superseded run still leaves its answer for the newer
                // run, but never stores its points.
                if (run != m_run)
                    co_return;
            }
        }
        // Attendees with no point are left out of the hash and get no marker.
        if (point)
            points.insert(attendee.id, *point);
    }
    m_points = std::move(points);
    rebuild();
    emit pointsResolved();
}

void EventTravelMapState::rebuild()
{
    const std::optional<TravelMapInputs> current = inputs();
    if (!current) {
        dropMap();
        emit changed();
        return;
    }
    // The identity decides between starting the drawing over (new markers, lines or venue) and
    // updating it in place.
    const QString identity = TravelMapData::identity(*current);
    if (m_drawing && identity != m_identity)
        m_drawing->reset(*current);
    else if (m_drawing)
        m_drawing->setInputs(*current);
    m_identity = identity;
    // The map is made once; later rebuilds only feed the drawing. Without a map environment none
    // is made.
    if (m_map || !m_deps.maps) {
        emit changed();
        return;
    }
    m_map = std::make_unique<MapBridge>(
        *m_deps.maps, MapBridge::Options{.styleUrl = m_deps.maps->styleUrl(),
                                         .camera = TravelMapDrawing::startCamera(current->eventPoint),
                                         .settings = MapSettings::standard()});
    // The callback may outlive the page, so it holds the page by a guarded pointer and calls
    // `setMapInteracting` only while the page exists.
    const QPointer<QObject> page(&m_owner);
    m_drawing = std::make_unique<TravelMapDrawing>(
        *m_map, m_deps.pictures, *current,
        [page, setInteracting = m_page.setMapInteracting](bool interacting) {
            if (page)
                setInteracting(interacting);
        });
    emit changed();
}

void EventTravelMapState::dropMap()
{
    // The drawing goes first because it draws on the map.
    m_drawing.reset();
    // The view lets go of the map when told it changed; only then may the map go.
    if (MapBridge *old = m_map.release())
        old->deleteLater();
    m_identity.clear();
}
