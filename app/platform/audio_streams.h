#pragma once

#include "platform/audio_stream_player.h"
#include "platform/platform_service.h"

#include <memory>

// Makes players of network audio streams (the radio).
class LUMTRA_PLATFORM_EXPORT AudioStreams : public PlatformService
{
    Q_OBJECT
public:
    static constexpr const char *serviceName = "audio_streams";

    using PlatformService::PlatformService;

    // Every request of the player's streams sends `userAgent` as its User-Agent header.
    virtual std::unique_ptr<AudioStreamPlayer> createPlayer(QString userAgent) = 0;
};
