/*
 * Two doubles: a playback whose length, position and play state the test sets or the transport
 * calls change, and a player whose createPlayback hands out fresh playbacks it remembers.
 */
#pragma once

#include "platform/video_player.h"

#include <QList>
#include <QPointer>
#include <QUrl>

// A video player that records what it is asked and plays in steps the test gives.
class FakeVideoPlayback : public VideoPlayback
{
    Q_OBJECT
public:
    using VideoPlayback::VideoPlayback;

    QCoro::Task<bool> load(QUrl source) override;
    void setVideoSink(QObject *videoSink) override { sink = videoSink; }
    qint64 durationMs() const override { return duration; }
    qint64 positionMs() const override { return position; }
    double bufferedFraction() const override { return 0; }
    bool isPlaying() const override { return playing; }
    void play() override;
    void pause() override;
    void seek(qint64 positionMs) override;

    bool loadResult = true;
    // Thirty seconds unless the test sets another length.
    qint64 duration = 30000;
    qint64 position = 0;
    bool playing = false;
    QList<QUrl> loads;
    QPointer<QObject> sink;
    // "play", "pause", "seek:<ms>" in order.
    QStringList calls;
};

class FakeVideoPlayer : public VideoPlayer
{
    Q_OBJECT
public:
    using VideoPlayer::VideoPlayer;

    std::unique_ptr<VideoPlayback> createPlayback() override;

    // Guarded pointers, because each playback is owned by whoever called createPlayback; a freed
    // one shows here as null.
    QList<QPointer<FakeVideoPlayback>> made;
};
