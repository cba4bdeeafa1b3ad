#pragma once

#include "platform/sound_effects.h"

#include <QSet>
#include <QStringList>

#include <coroutine>
#include <vector>

// Sound players that play nothing and write every call into one shared log, as
// "<player> <call> [<argument>]" with players numbered from 1 in creation order:
// "1 load assets/audio/typing/3.ogg", "1 volume 0.6", "1 seek", "1 play", "2 loop on", "2 stop".
class FakeSoundEffects : public SoundEffects
{
    Q_OBJECT
public:
    using SoundEffects::SoundEffects;

    std::unique_ptr<SoundEffectPlayer> createPlayer() override;

    QStringList log;
    int playersCreated = 0;
    // Loads of these assets fail with "cannot open <asset>".
    QSet<QString> failingAssets;
    // While set, loads wait for releaseLoads(), which finishes them before it returns.
    bool holdLoads = false;

    void releaseLoads();
    // The log lines of one kind of call, e.g. "play".
    QStringList calls(const QString &call) const;

    // What a player's load awaits: nothing, or the next releaseLoads() while loads are held.
    struct LoadGate
    {
        FakeSoundEffects *effects;

        bool await_ready() const { return !effects->holdLoads; }
        void await_suspend(std::coroutine_handle<> waiting) { effects->m_heldLoads.push_back(waiting); }
        void await_resume() const {}
    };
    LoadGate loadGate() { return {this}; }

private:
    std::vector<std::coroutine_handle<>> m_heldLoads;
};
