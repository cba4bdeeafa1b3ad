/*
 * Creates numbered players, resumes held loads and filters the shared log by call name.
 */
#include "fake_sound_effects.h"

#include "fake_sound_effect_player.h"

#include <utility>

std::unique_ptr<SoundEffectPlayer> FakeSoundEffects::createPlayer()
{
    return std::make_unique<FakeSoundEffectPlayer>(this, ++playersCreated);
}

void FakeSoundEffects::releaseLoads()
{
    holdLoads = false;
    // Taking the whole list out before resuming means a resumed load that is held anew lands in a
    // fresh list, not in the one being walked.
    const std::vector<std::coroutine_handle<>> held = std::exchange(m_heldLoads, {});
    for (const std::coroutine_handle<> waiting : held)
        waiting.resume();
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
