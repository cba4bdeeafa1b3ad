#pragma once

#include "platform/platform_service.h"
#include "platform/sound_effect_player.h"

#include <memory>

// Makes players for the application's short sounds (key clicks and the like).
class LUMTRA_PLATFORM_EXPORT SoundEffects : public PlatformService
{
    Q_OBJECT
public:
    static constexpr const char *serviceName = "sound_effects";

    using PlatformService::PlatformService;

    virtual std::unique_ptr<SoundEffectPlayer> createPlayer() = 0;
};
