#pragma once

#include "platform/audio_stream_player.h"
#include "services/stream_player_entry.h"

#include <memory>

// A stream player that loads the stream player library, and GStreamer with it, on a worker thread
// when it gets its first source, and from then on hands every call to the player made there.
// Start-up makes the radio's player without loading either.
class LazyAudioStreamPlayer : public AudioStreamPlayer
{
    Q_OBJECT
public:
    explicit LazyAudioStreamPlayer(StreamPlayerOptions options, QObject *parent = nullptr);
    ~LazyAudioStreamPlayer() override;

    QCoro::Task<QString> setSource(QUrl url) override;
    void play() override;
    void pause() override;
    void stop() override;
    void clearSource() override;

    bool playing() const override;
    ProcessingState processingState() const override;

private:
    StreamPlayerOptions m_options;
    std::unique_ptr<AudioStreamPlayer> m_player;
    // Counts sources, stops and clears: one of them while the library loads supersedes the open.
    quint64 m_generation = 0;
};
