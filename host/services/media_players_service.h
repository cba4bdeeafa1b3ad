#pragma once

#include "platform/audio_player.h"
#include "platform/video_player.h"
#include "services/media_player_entry.h"

// Voice-message players on Qt Multimedia, loaded with the first one from the media player library.
class AudioPlayerService : public AudioPlayer
{
    Q_OBJECT
public:
    using AudioPlayer::AudioPlayer;

    std::unique_ptr<AudioPlayback> createPlayback() override;

private:
    CreateAudioPlayback m_create = nullptr;
};

// Gallery video players on Qt Multimedia, loaded with the first one from the media player library.
class VideoPlayerService : public VideoPlayer
{
    Q_OBJECT
public:
    using VideoPlayer::VideoPlayer;

    std::unique_ptr<VideoPlayback> createPlayback() override;

private:
    CreateVideoPlayback m_create = nullptr;
};
