/*
 * Looks up the player factory in the media player library on first use and keeps it; a failed
 * lookup is retried on the next call.
 */
#include "services/sound_effects_service.h"

#include "platform/sound_effect_player.h"

std::unique_ptr<SoundEffectPlayer> SoundEffectsService::createPlayer()
{
    if (!m_create)
        m_create =
            reinterpret_cast<CreateSoundEffectPlayer>(resolveMediaPlayerEntry(soundPlayerEntry, "Sounds"));
    return std::unique_ptr<SoundEffectPlayer>(m_create ? m_create() : nullptr);
}
