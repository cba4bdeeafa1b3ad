#pragma once

#include "screens/events/travel_map_data.h"
#include "services/media/picture_fetch.h"
#include "utils/coalesced_run.h"
#include "widgets/map_controller.h"

#include <QCoroTask>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

// Draws the travel map on one map view: the venue as a red dot, the dashed lines and one marker
// picture per attendee, then brings them all into view. It draws once the map exists and its
// style is loaded, and again whenever the picture's data changes; one drawing at a time. Avatars
// are fetched once per map, failures included.
class TravelMapDrawing : public QObject
{
    Q_OBJECT
public:
    static constexpr double startZoom = 9;
    static constexpr double startTilt = 24;
    static constexpr double pointZoom = 13;
    static constexpr double pointTilt = 20;
    static constexpr double boundsMargin = 28;
    static constexpr std::chrono::milliseconds avatarTimeout{5000};
    static constexpr int avatarSide = 64;

    // Told true while a pointer is down on the map, false when it goes up and when the map goes.
    using InteractionChanged = std::function<void(bool interacting)>;

    TravelMapDrawing(MapController &controller, PictureFetch pictures, TravelMapInputs inputs,
                     InteractionChanged interactionChanged, QObject *parent = nullptr);
    ~TravelMapDrawing() override;

    static MapCamera startCamera(MapPoint venue);

    const TravelMapInputs &inputs() const { return m_inputs; }
    // Draws again when the new inputs' data key differs.
    void setInputs(TravelMapInputs inputs);
    // Inputs of another identity: the map starts over as a new one would, camera, avatars and all.
    void reset(TravelMapInputs inputs);

    // The marker's picture as PNG.
    QCoro::Task<QByteArray> buildMarkerIcon(TravelMapMarker marker);
    // The picture at `address`, 64 × 64; none for a missing, non-web or failing address.
    QCoro::Task<std::optional<QImage>> loadAvatar(std::optional<QString> address);

signals:
    // A drawing ended (with its camera move).
    void drawn();

private:
    QCoro::Task<> prepareStyle();
    QCoro::Task<> drawLayers();
    QCoro::Task<> removeDrawing();
    QCoro::Task<> addMarkers();
    QCoro::Task<> fitAllPoints();
    QCoro::Task<> moveToStart();

    QPointer<MapController> m_controller;
    PictureFetch m_pictures;
    TravelMapInputs m_inputs;
    InteractionChanged m_interactionChanged;
    bool m_created = false;
    bool m_styleLoaded = false;
    QHash<QString, std::optional<QImage>> m_avatars;
    QList<int> m_symbols;
    QStringList m_images;
    // Never reset: every drawing names its images anew.
    int m_serial = 0;
    CoalescedRun m_draws;
};
