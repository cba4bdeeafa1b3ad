#pragma once

#include "platform/sound_effects.h"

// Sound-effect players on Qt Multimedia.
class SoundEffectsService : public SoundEffects
{
    Q_OBJECT
public:
    using SoundEffects::SoundEffects;

    std::unique_ptr<SoundEffectPlayer> createPlayer() override;
};
