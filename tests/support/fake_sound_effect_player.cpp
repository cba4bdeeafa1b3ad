/*
 * Each player call is appended to the shared FakeSoundEffects log under the player's number; load
 * may wait on the shared gate and fails for assets listed as failing.
 */
#include "fake_sound_effect_player.h"

#include "fake_sound_effects.h"

FakeSoundEffectPlayer::FakeSoundEffectPlayer(FakeSoundEffects *effects, int number)
    : m_effects(effects), m_number(number)
{}

QCoro::Task<QString> FakeSoundEffectPlayer::load(QString assetPath)
{
    record(QStringLiteral("load"), assetPath);
    // Logged before the wait, so a held load already shows in the log; the guarded pointer is
    // checked again afterwards because the shared object may be gone by the time the load resumes.
    if (m_effects)
        co_await m_effects->loadGate();
    if (m_effects && m_effects->failingAssets.contains(assetPath))
        co_return QStringLiteral("cannot open ") + assetPath;
    co_return QString();
}

void FakeSoundEffectPlayer::setLooping(bool looping)
{
    record(QStringLiteral("loop"), looping ? QStringLiteral("on") : QStringLiteral("off"));
}

void FakeSoundEffectPlayer::setVolume(double volume)
{
    record(QStringLiteral("volume"), QString::number(volume));
}

void FakeSoundEffectPlayer::seekToStart()
{
    record(QStringLiteral("seek"));
}

void FakeSoundEffectPlayer::play()
{
    record(QStringLiteral("play"));
}

void FakeSoundEffectPlayer::stop()
{
    record(QStringLiteral("stop"));
}

void FakeSoundEffectPlayer::record(const QString &call, const QString &argument)
{
    if (!m_effects)
        return;
    // Player 2 setting volume 0.6 logs "2 volume 0.6"; an empty argument adds no trailing space,
    // so seeking logs "2 seek".
    QString line = QString::number(m_number) + u' ' + call;
    if (!argument.isEmpty())
        line += u' ' + argument;
    m_effects->log << line;
}
