#include "fake_sound_effects.h"

#include "fake_sound_effect_player.h"

std::unique_ptr<SoundEffectPlayer> FakeSoundEffects::createPlayer()
{
    return std::make_unique<FakeSoundEffectPlayer>(this, ++playersCreated);
}

void FakeSoundEffects::releaseLoads()
{
    holdLoads = false;
    emit loadsReleased();
}

QStringList FakeSoundEffects::calls(const QString &call) const
{
    QStringList matching;
    for (const QString &line : log) {
        if (line.section(u' ', 1, 1) == call)
            matching << line;
    }
    return matching;
}
