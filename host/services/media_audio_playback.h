#pragma once

#include "platform/audio_player.h"
#include "services/source_releasing_media_player.h"

#include <QAudioOutput>
#include <QMediaPlayer>

// One voice or audio message's player: a QMediaPlayer with an audio output of its own.
class MediaAudioPlayback : public AudioPlayback
{
    Q_OBJECT
public:
    explicit MediaAudioPlayback(QObject *parent = nullptr);

    QCoro::Task<bool> load(QUrl source) override;
    std::optional<qint64> durationMs() const override;
    void play() override { m_player.play(); }
    void pause() override { m_player.pause(); }
    void seek(qint64 positionMs) override { m_player.setPosition(positionMs); }

private:
    void reportState();

    QAudioOutput m_output;
    SourceReleasingMediaPlayer m_player;
    // Whether the last load succeeded: a source still loading when the limit passed plays nothing.
    bool m_loaded = false;
};
