#pragma once

#include "platform/sound_effect_player.h"
#include "services/source_releasing_media_player.h"

#include <QAudioOutput>
#include <QMediaPlayer>

#include <chrono>

// Plays assets compiled into the application's resources through a QMediaPlayer of its own.
// On the desktop there is no audio focus to claim, so clips simply mix with the radio stream.
class MediaSoundEffectPlayer : public SoundEffectPlayer
{
    Q_OBJECT
public:
    explicit MediaSoundEffectPlayer(std::chrono::milliseconds loadTimeout = std::chrono::seconds(5),
                                    QObject *parent = nullptr);

    QCoro::Task<QString> load(QString assetPath) override;
    void setLooping(bool looping) override;
    void setVolume(double volume) override;
    void seekToStart() override;
    void play() override;
    void stop() override;

private:
    std::chrono::milliseconds m_loadTimeout;
    QAudioOutput m_output;
    SourceReleasingMediaPlayer m_player;
};
