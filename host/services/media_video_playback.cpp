/*
 * Wraps a player for gallery video, forwarding position, duration, buffer progress and
 * playback-state changes as one changed signal so the view rereads every value.
 */
#include "services/media_video_playback.h"

#include "services/media_loading.h"

#include <QDebug>
#include <QMediaTimeRange>
#include <QPointer>

#include <algorithm>

MediaVideoPlayback::MediaVideoPlayback(QObject *parent) : VideoPlayback(parent)
{
    m_player.setAudioOutput(&m_output);
    connect(&m_player, &QMediaPlayer::positionChanged, this, &VideoPlayback::changed);
    connect(&m_player, &QMediaPlayer::durationChanged, this, &VideoPlayback::changed);
    connect(&m_player, &QMediaPlayer::bufferProgressChanged, this, &VideoPlayback::changed);
    connect(&m_player, &QMediaPlayer::playbackStateChanged, this, &VideoPlayback::changed);
}

QCoro::Task<bool> MediaVideoPlayback::load(QUrl source)
{
    QPointer<MediaVideoPlayback> self(this);
    m_player.setSource(source);
    // No limit: a slow source is waited for as long as it takes.
    const QString error = co_await awaitMediaLoaded(&m_player, std::nullopt);
    if (!self)
        co_return false;
    if (!error.isEmpty())
        qDebug().noquote() << "[GalleryVideo] cannot load:" << error;
    co_return error.isEmpty();
}

double MediaVideoPlayback::bufferedFraction() const
{
    // An unknown or zero duration gives 0, which also keeps the division below from dividing by
    // zero.
    if (m_player.duration() <= 0)
        return 0;
    // The end of what has arrived (milliseconds, as the position), as a share of the whole.
    const double loaded = double(m_player.bufferedTimeRange().latestTime());
    // The position is used when larger, so the played part never shows as unbuffered: 40000 ms
    // buffered, position 50000 ms, duration 100000 ms gives 0.5.
    return std::max(loaded, double(m_player.position())) / double(m_player.duration());
}
