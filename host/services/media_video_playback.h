/*
 * Declares the gallery video playback: every call maps onto the owned player, which draws into a
 * sink the view sets and sounds through its own output.
 */
#pragma once

#include "platform/video_player.h"
#include "services/source_releasing_media_player.h"

#include <QAudioOutput>
#include <QMediaPlayer>

// One gallery video's player: a QMediaPlayer drawing into the view's VideoOutput.
class MediaVideoPlayback : public VideoPlayback
{
    Q_OBJECT
public:
    explicit MediaVideoPlayback(QObject *parent = nullptr);

    QCoro::Task<bool> load(QUrl source) override;
    // setVideoOutput accepts any QObject, so the view's sink passes through untyped.
    void setVideoSink(QObject *sink) override { m_player.setVideoOutput(sink); }
    // Returns the player's value directly, which is 0 while the duration is unknown.
    qint64 durationMs() const override { return m_player.duration(); }
    qint64 positionMs() const override { return m_player.position(); }
    double bufferedFraction() const override;
    bool isPlaying() const override { return m_player.playbackState() == QMediaPlayer::PlayingState; }
    void play() override { m_player.play(); }
    void pause() override { m_player.pause(); }
    void seek(qint64 positionMs) override { m_player.setPosition(positionMs); }

private:
    QAudioOutput m_output;
    SourceReleasingMediaPlayer m_player;
};
