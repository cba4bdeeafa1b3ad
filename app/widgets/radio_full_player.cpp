#include "widgets/radio_full_player.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal closingSpeed = 400;
constexpr qreal closingSlide = 0.45;

} // namespace

qreal RadioFullPlayerState::draggedSlide(qreal slide, qreal dy, qreal height)
{
    if (!(height > 0) || !std::isfinite(dy))
        return std::clamp(slide, 0.0, 1.0);
    return std::clamp(slide - dy / height, 0.0, 1.0);
}

bool RadioFullPlayerState::closesOnDragEnd(qreal slide, qreal velocity)
{
    return velocity > closingSpeed || slide < closingSlide;
}

int RadioFullPlayerState::pageAt(qreal contentX, qreal width, int count)
{
    if (!(width > 0) || !std::isfinite(contentX) || count < 1)
        return 0;
    return std::clamp(static_cast<int>(std::floor(contentX / width + 0.5)), 0, count - 1);
}

QString RadioFullPlayerState::pageTitle(const RadioStation &station, const NowPlaying &nowPlaying,
                                        bool selected)
{
    return selected && !nowPlaying.title.isEmpty() ? nowPlaying.title : station.name;
}

QString RadioFullPlayerState::pageArtist(const RadioStation &station, const NowPlaying &nowPlaying,
                                         bool selected)
{
    return selected && !nowPlaying.artist.isEmpty() ? nowPlaying.artist : station.tagline;
}
