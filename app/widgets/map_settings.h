#pragma once

#include <QPoint>

#include <optional>

// How a map view answers gestures and where its controls sit. No map shows the user's own
// location or the renderer's logo, so neither is a setting.
struct MapSettings
{
    enum class Corner { TopLeft, TopRight, BottomLeft, BottomRight };

    bool rotateGestures = true;
    bool panGestures = true;
    bool zoomGestures = true;
    bool doubleClickZoom = true;
    // Without it the camera stays straight down, also when a call asks for a tilt.
    bool tiltAllowed = true;
    // No compass when empty.
    std::optional<Corner> compass;
    Corner attribution = Corner::BottomRight;
    // From the attribution corner's two edges, in logical pixels.
    QPoint attributionMargins{8, 8};

    // The travel map and the band and venue maps.
    static MapSettings standard();
    // The small map that previews one start place.
    static MapSettings preview();
};
