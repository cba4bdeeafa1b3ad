/*
 * Plays clips compiled into resources: load checks the asset exists, sets it as the source and
 * awaits loading with the timeout given at construction, while the other methods pass straight to
 * the player and its output.
 */
#include "services/media_sound_effect_player.h"

#include "services/media_loading.h"

#include <QFile>
#include <QPointer>
#include <QUrl>

MediaSoundEffectPlayer::MediaSoundEffectPlayer(std::chrono::milliseconds loadTimeout, QObject *parent)
    : SoundEffectPlayer(parent), m_loadTimeout(loadTimeout)
{
    m_player.setAudioOutput(&m_output);
}

QCoro::Task<QString> MediaSoundEffectPlayer::load(QString assetPath)
{
    // Asset paths are relative to the resource root: sounds/ping.ogg becomes :/sounds/ping.ogg,
    // and the URL qrc:/sounds/ping.ogg.
    const QString resource = QStringLiteral(":/") + assetPath;
    if (!QFile::exists(resource))
        co_return QStringLiteral("no such asset: ") + assetPath;
    QPointer<MediaSoundEffectPlayer> self(this);
    // The same source again is kept as it is and stays loaded.
    m_player.setSource(QUrl(QStringLiteral("qrc") + resource));
    const QString error = co_await awaitMediaLoaded(&m_player, m_loadTimeout);
    if (!self)
        co_return QStringLiteral("player closed while loading");
    // Only the timeout message gets the asset appended, giving "loading timed out:
    // sounds/ping.ogg".
    if (error == awaitMediaTimedOut)
        co_return error + QStringLiteral(": ") + assetPath;
    co_return error;
}

void MediaSoundEffectPlayer::setLooping(bool looping)
{
    m_player.setLoops(looping ? QMediaPlayer::Infinite : QMediaPlayer::Once);
}

void MediaSoundEffectPlayer::setVolume(double volume)
{
    // The volume is narrowed to float for the output.
    m_output.setVolume(float(volume));
}

void MediaSoundEffectPlayer::seekToStart()
{
    m_player.setPosition(0);
}

void MediaSoundEffectPlayer::play()
{
    m_player.play();
}

void MediaSoundEffectPlayer::stop()
{
    m_player.stop();
}
