#pragma once

#include "screens/calls/voice_call_participant.h"

#include <QList>
#include <QRectF>
#include <QSizeF>

#include <optional>

// How a joined call shows its videos.
enum class CallLayoutMode { Grid, Tiled, Focused, Pip };

// One video tile and where it goes.
struct CallTile
{
    VoiceCallParticipant participant;
    QRectF rect;
    bool showLabel = true;
};

// Where every video of a joined call goes: the area's tiles, the focused layout's strip below them
// (positions along the strip) and the picture-in-picture thumbnails (positions down their column).
struct CallLayout
{
    static constexpr double stripHeight = 88;
    static constexpr double stripInset = 2;
    static constexpr double stripTileHeight = 84;
    static constexpr double stripSpacing = 2;
    static constexpr double thumbnailWidth = 120;
    static constexpr double thumbnailSpacing = 4;

    QList<CallTile> tiles;
    QList<CallTile> strip;
    QList<CallTile> thumbnails;
    // The focus names nobody on camera: it is dropped after this frame.
    bool focusLost = false;

    // Lays out `videos` (participants with a video, in participant order) in an `area`.
    static CallLayout build(const QList<VoiceCallParticipant> &videos, CallLayoutMode mode,
                            const std::optional<QString> &focusedIdentity, QSizeF area);
};
