#include "fake_sound_effect_player.h"

#include "fake_sound_effects.h"

FakeSoundEffectPlayer::FakeSoundEffectPlayer(FakeSoundEffects *effects, int number)
    : m_effects(effects), m_number(number)
{}

QCoro::Task<QString> FakeSoundEffectPlayer::load(QString assetPath)
{
    record(u"load"_qs, assetPath);
    if (m_effects)
        co_await m_effects->loadGate();
    if (m_effects && m_effects->failingAssets.contains(assetPath))
        co_return u"cannot open "_qs + assetPath;
    co_return QString();
}

void FakeSoundEffectPlayer::setLooping(bool looping)
{
    record(u"loop"_qs, looping ? u"on"_qs : u"off"_qs);
}

void FakeSoundEffectPlayer::setVolume(double volume)
{
    record(u"volume"_qs, QString::number(volume));
}

void FakeSoundEffectPlayer::seekToStart()
{
    record(u"seek"_qs);
}

void FakeSoundEffectPlayer::play()
{
    record(u"play"_qs);
}

void FakeSoundEffectPlayer::stop()
{
    record(u"stop"_qs);
}

void FakeSoundEffectPlayer::record(const QString &call, const QString &argument)
{
    if (!m_effects)
        return;
    QString line = QString::number(m_number) + u' ' + call;
    if (!argument.isEmpty())
        line += u' ' + argument;
    m_effects->log << line;
}
