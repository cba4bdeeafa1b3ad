#include "services/media_audio_playback.h"

#include "services/media_loading.h"

#include <QDebug>
#include <QPointer>

MediaAudioPlayback::MediaAudioPlayback(QObject *parent) : AudioPlayback(parent)
{
    m_player.setAudioOutput(&m_output);
    connect(&m_player, &QMediaPlayer::positionChanged, this, &AudioPlayback::positionChanged);
    connect(&m_player, &QMediaPlayer::playbackStateChanged, this, &MediaAudioPlayback::reportState);
    connect(&m_player, &QMediaPlayer::mediaStatusChanged, this, &MediaAudioPlayback::reportState);
}

QCoro::Task<bool> MediaAudioPlayback::load(QUrl source)
{
    QPointer<MediaAudioPlayback> self(this);
    m_loaded = false;
    m_player.setSource(source);
    // A broken file can leave the media framework loading for good; after the limit the message
    // shows its error state instead of loading forever.
    const QString error = co_await awaitMediaLoaded(&m_player, std::chrono::seconds(30));
    if (!self)
        co_return false;
    const bool loaded = error.isEmpty();
    m_loaded = loaded;
    if (!loaded)
        qDebug().noquote() << "[VoicePlayer] cannot load:" << error;
    co_return loaded;
}

std::optional<qint64> MediaAudioPlayback::durationMs() const
{
    const qint64 duration = m_player.duration();
    return duration > 0 ? std::optional(duration) : std::nullopt;
}

void MediaAudioPlayback::reportState()
{
    const QMediaPlayer::MediaStatus status = m_player.mediaStatus();
    const bool completed = status == QMediaPlayer::EndOfMedia;
    // QMediaPlayer enters its playing state on play() even when the source failed to load (a
    // missing decoder, a broken file, a load that never ended); nothing sounds then, so the button
    // must not show pause.
    const bool playable = m_loaded && m_player.error() == QMediaPlayer::NoError &&
                          status != QMediaPlayer::InvalidMedia && status != QMediaPlayer::NoMedia;
    emit stateChanged(playable && m_player.playbackState() == QMediaPlayer::PlayingState, completed);
}
