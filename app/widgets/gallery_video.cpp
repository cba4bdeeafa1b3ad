/*
 * Wraps one VideoPlayback for a gallery page and turns its state into properties for the page's
 * controls. The constructor picks a local file over a web address, creates the playback and starts
 * loading without playing; all player changes are forwarded as the one changed signal. Every
 * control first checks that the player exists, so after release or a failed creation the calls do
 * nothing and the readers report zero or false.
 */
#include "widgets/gallery_video.h"

#include "platform/video_player.h"
#include "utils/media_time.h"
#include "utils/web_address.h"

#include <QUrl>

#include <algorithm>
#include <cmath>

GalleryVideoState::GalleryVideoState(const MediaItem &item, VideoPlayer *videos, QObject *parent)
    : QObject(parent)
{
    // Local files come only from this device; a URL plays only from the web.
    const bool local = item.localPath && !item.localPath->isEmpty();
    const std::optional<QString> web = webAddress(item.mediaUrl);
    // Without a playable source or a player factory no playback is made, so ready and failed both
    // stay false.
    if ((!local && !web) || !videos)
        return;
    m_player = videos->createPlayback();
    if (!m_player)
        return;
    connect(m_player.get(), &VideoPlayback::changed, this, &GalleryVideoState::changed);
    load(local ? QUrl::fromLocalFile(*item.localPath) : QUrl(*web));
}

GalleryVideoState::~GalleryVideoState() = default;

QCoro::Task<> GalleryVideoState::load(QUrl source)
{
    // The page may be destroyed or released while loading; the guard keeps the result from
    // touching a gone object or a released player.
    QPointer<GalleryVideoState> self(this);
    const bool loaded = co_await m_player->load(source);
    if (!self || !m_player)
        co_return;
    m_ready = loaded;
    m_failed = !loaded;
    emit changed();
}

bool GalleryVideoState::playing() const
{
    return m_player && m_player->isPlaying();
}

double GalleryVideoState::progress() const
{
    if (!m_player || m_player->durationMs() <= 0)
        return 0;
    return std::clamp(double(m_player->positionMs()) / double(m_player->durationMs()), 0.0, 1.0);
}

double GalleryVideoState::buffered() const
{
    return m_player ? std::clamp(m_player->bufferedFraction(), 0.0, 1.0) : 0.0;
}

QString GalleryVideoState::timeText() const
{
    const qint64 position = m_player ? m_player->positionMs() : 0;
    const qint64 duration = m_player ? m_player->durationMs() : 0;
    return formatMediaTime(position) + QStringLiteral(" / ") + formatMediaTime(duration);
}

void GalleryVideoState::setVideoSink(QObject *sink)
{
    if (m_player)
        m_player->setVideoSink(sink);
}

void GalleryVideoState::playPause()
{
    if (!m_player || !m_ready)
        return;
    if (m_player->isPlaying()) {
        m_player->pause();
        return;
    }
    // At the end, e.g. position 90000 of 90000 ms, play restarts from the beginning.
    if (m_player->durationMs() > 0 && m_player->positionMs() >= m_player->durationMs())
        m_player->seek(0);
    m_player->play();
}

void GalleryVideoState::seekToFraction(double fraction)
{
    if (m_player && m_ready)
        m_player->seek(std::llround(std::clamp(fraction, 0.0, 1.0) * double(m_player->durationMs())));
}

void GalleryVideoState::toggleControls()
{
    m_controlsVisible = !m_controlsVisible;
    emit changed();
}

void GalleryVideoState::setActive(bool active)
{
    if (m_active && !active && m_player)
        m_player->pause();
    m_active = active;
}

void GalleryVideoState::release()
{
    m_player.reset();
    m_ready = false;
    emit changed();
}
