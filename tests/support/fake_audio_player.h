#pragma once

#include "platform/audio_player.h"

#include <QList>
#include <QPointer>
#include <QUrl>

// An audio player that records what it is asked; a test ends loads and playback by hand.
class FakeAudioPlayback : public AudioPlayback
{
    Q_OBJECT
public:
    using AudioPlayback::AudioPlayback;

    QCoro::Task<bool> load(QUrl source) override;
    std::optional<qint64> durationMs() const override { return duration; }
    void play() override;
    void pause() override;
    void seek(qint64 positionMs) override;

    // Ends a held load.
    void finishLoad(bool ok);
    // Plays to the end.
    void complete();

    // Loads wait for `finishLoad` while set.
    bool holdLoads = false;
    std::optional<qint64> duration = 60000;
    QList<QUrl> loads;
    // "play", "pause", "seek:<ms>" in order.
    QStringList calls;

signals:
    void loadFinished(bool ok);
};

class FakeAudioPlayer : public AudioPlayer
{
    Q_OBJECT
public:
    using AudioPlayer::AudioPlayer;

    std::unique_ptr<AudioPlayback> createPlayback() override;

    // Applied to every player made.
    bool holdLoads = false;
    std::optional<qint64> duration = 60000;
    QList<QPointer<FakeAudioPlayback>> made;
};
