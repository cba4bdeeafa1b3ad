/*
 * Gives each stream player the caller's user agent together with the configured output sink and
 * silence limit.
 */
#include "services/audio_streams_service.h"

#include "services/lazy_audio_stream_player.h"

AudioStreamsService::AudioStreamsService(Options options) : m_options(std::move(options)) {}

std::unique_ptr<AudioStreamPlayer> AudioStreamsService::createPlayer(QString userAgent)
{
    return std::make_unique<LazyAudioStreamPlayer>(StreamPlayerOptions{
        .userAgent = userAgent, .sink = m_options.sink, .silenceLimit = m_options.silenceLimit});
}
