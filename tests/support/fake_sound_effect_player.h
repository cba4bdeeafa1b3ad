/*
 * Declares one sound player double, numbered by its creator, that writes its calls into the shared
 * log.
 */
#pragma once

#include "platform/sound_effect_player.h"

#include <QPointer>

class FakeSoundEffects;

// One player of FakeSoundEffects; see there for the log it writes.
class FakeSoundEffectPlayer : public SoundEffectPlayer
{
    Q_OBJECT
public:
    FakeSoundEffectPlayer(FakeSoundEffects *effects, int number);

    QCoro::Task<QString> load(QString assetPath) override;
    void setLooping(bool looping) override;
    void setVolume(double volume) override;
    void seekToStart() override;
    void play() override;
    void stop() override;

private:
    void record(const QString &call, const QString &argument = {});

    // Guarded pointer: once the shared object is destroyed, record and load's failure check find
    // it null and do nothing.
    QPointer<FakeSoundEffects> m_effects;
    int m_number;
};
