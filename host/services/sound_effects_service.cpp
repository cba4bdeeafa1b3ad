#include "services/sound_effects_service.h"

#include "services/media_sound_effect_player.h"

std::unique_ptr<SoundEffectPlayer> SoundEffectsService::createPlayer()
{
    return std::make_unique<MediaSoundEffectPlayer>();
}
