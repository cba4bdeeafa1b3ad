#pragma once

#include "platform/sound_effects.h"
#include "services/media_player_entry.h"

// Sound-effect players on Qt Multimedia. Qt Multimedia and the audio libraries below it load with
// the first player, from the media player library beside the executable: the start plays no sound.
class SoundEffectsService : public SoundEffects
{
    Q_OBJECT
public:
    using SoundEffects::SoundEffects;

    // Null, with the reason logged, when the media player library does not load.
    std::unique_ptr<SoundEffectPlayer> createPlayer() override;

private:
    CreateSoundEffectPlayer m_create = nullptr;
};
