/*
 * Computes where each video of a call goes, per layout mode, as rectangles inside the given area.
 * Grid and Tiled row-pack all videos, and Tiled first orders them widest first. Focused gives the
 * focused video the area above a strip of the others. Pip fills the area with one video and stacks
 * the rest as thumbnails. build also reports whether a requested focus names nobody on camera, so
 * the caller can drop it.
 */
#include "screens/calls/call_layout.h"

#include "utils/row_packing.h"

#include <algorithm>

namespace {

QList<CallTile> rowPacked(const QList<VoiceCallParticipant> &videos, QSizeF area)
{
    QList<double> ratios;
    ratios.reserve(videos.size());
    for (const VoiceCallParticipant &video : videos)
        ratios.append(video.aspectRatio);
    // packRows gets one aspect ratio per video; each returned rect is paired with the video at the
    // same index.
    const QList<QRectF> rects = packRows(ratios, area.width(), area.height());
    QList<CallTile> tiles;
    for (qsizetype index = 0; index < rects.size(); ++index)
        tiles.append({videos[index], rects[index], true});
    return tiles;
}

QList<VoiceCallParticipant> othersThan(const QList<VoiceCallParticipant> &videos, const QString &identity)
{
    QList<VoiceCallParticipant> others;
    for (const VoiceCallParticipant &video : videos) {
        if (video.identity != identity)
            others.append(video);
    }
    return others;
}

CallLayout focused(const VoiceCallParticipant &main, const QList<VoiceCallParticipant> &videos, QSizeF area)
{
    CallLayout layout;
    const QList<VoiceCallParticipant> others = othersThan(videos, main.identity);
    // The strip's height is only taken off when there are others to show, clamped at 0 for an area
    // lower than the strip; an area 600 high with two others gives a main tile 512 high.
    const double mainHeight =
        others.isEmpty() ? area.height() : std::max(0.0, area.height() - CallLayout::stripHeight);
    layout.tiles.append({main, QRectF(0, 0, area.width(), mainHeight), true});
    // Strip tiles share the fixed height of 84 and take their width from their ratio: at 16/9 a
    // tile is about 149.3 wide, so the next one starts at 2 + 149.3 + 2 = 153.3.
    double x = CallLayout::stripInset;
    for (const VoiceCallParticipant &other : others) {
        const double width = other.aspectRatio * CallLayout::stripTileHeight;
        layout.strip.append(
            {other, QRectF(x, CallLayout::stripInset, width, CallLayout::stripTileHeight), true});
        x += width + CallLayout::stripSpacing;
    }
    return layout;
}

CallLayout pip(const VoiceCallParticipant &main, const QList<VoiceCallParticipant> &videos, QSizeF area)
{
    CallLayout layout;
    layout.tiles.append({main, QRectF(QPointF(0, 0), area), true});
    double y = 0;
    for (const VoiceCallParticipant &other : othersThan(videos, main.identity)) {
        // A ratio of zero or below falls back to 16/9 before dividing; 120 wide at 16/9 gives a
        // thumbnail 67.5 high, and the next one starts at y = 71.5.
        const double ratio =
            other.aspectRatio > 0 ? other.aspectRatio : VoiceCallParticipant::defaultAspectRatio;
        const double height = CallLayout::thumbnailWidth / ratio;
        // Thumbnails are the only tiles built without a label.
        layout.thumbnails.append({other, QRectF(0, y, CallLayout::thumbnailWidth, height), false});
        y += height + CallLayout::thumbnailSpacing;
    }
    return layout;
}

} // namespace

CallLayout CallLayout::build(const QList<VoiceCallParticipant> &videos, CallLayoutMode mode,
                             const std::optional<QString> &focusedIdentity, QSizeF area)
{
    // An unset focus matches no video, so hasFocus is then false.
    const auto focusedVideo =
        std::find_if(videos.begin(), videos.end(), [&](const VoiceCallParticipant &video) {
            return focusedIdentity && video.identity == *focusedIdentity;
        });
    const bool hasFocus = focusedVideo != videos.end();

    CallLayout layout;
    // With no videos all lists stay empty, and any set focus counts as lost because nobody is on
    // camera.
    if (videos.isEmpty()) {
        layout.focusLost = focusedIdentity.has_value();
        return layout;
    }
    switch (mode) {
    case CallLayoutMode::Grid:
        layout.tiles = rowPacked(videos, area);
        break;
    case CallLayoutMode::Tiled: {
        QList<VoiceCallParticipant> sorted = videos;
        // stable_sort keeps participant order among equal ratios, so tiles of the same shape keep
        // their order between relayouts.
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const VoiceCallParticipant &a, const VoiceCallParticipant &b) {
                             return a.aspectRatio > b.aspectRatio;
                         });
        layout.tiles = rowPacked(sorted, area);
        break;
    }
    case CallLayoutMode::Focused:
        // Without a video matching the focus, Focused falls back to the row-packed grid with an
        // empty strip.
        layout = hasFocus ? focused(*focusedVideo, videos, area)
                          : CallLayout{rowPacked(videos, area), {}, {}, false};
        break;
    case CallLayoutMode::Pip:
        // With no matching focus, Pip shows the first video large.
        layout = pip(hasFocus ? *focusedVideo : videos.first(), videos, area);
        break;
    }
    // Set in every mode, Grid and Tiled included, whenever a focus is set but matches no video.
    layout.focusLost = focusedIdentity.has_value() && !hasFocus;
    return layout;
}
