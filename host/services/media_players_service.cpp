/*
 * Creates playbacks through factories resolved on first use and kept. A failed resolution leaves
 * the pointer null, so each later call tries again and returns an empty unique_ptr until it
 * succeeds.
 */
#include "services/media_players_service.h"

std::unique_ptr<AudioPlayback> AudioPlayerService::createPlayback()
{
    if (!m_create)
        m_create =
            reinterpret_cast<CreateAudioPlayback>(resolveMediaPlayerEntry(audioPlaybackEntry, "VoicePlayer"));
    return std::unique_ptr<AudioPlayback>(m_create ? m_create() : nullptr);
}

std::unique_ptr<VideoPlayback> VideoPlayerService::createPlayback()
{
    if (!m_create)
        m_create = reinterpret_cast<CreateVideoPlayback>(
            resolveMediaPlayerEntry(videoPlaybackEntry, "GalleryVideo"));
    return std::unique_ptr<VideoPlayback>(m_create ? m_create() : nullptr);
}
