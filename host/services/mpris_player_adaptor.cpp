/*
 * Delegates the Player interface to the owning MprisMediaControls: status and metadata read its
 * getters, and each control method forwards one command word.
 */
#include "services/mpris_player_adaptor.h"

#include "services/mpris_media_controls.h"

MprisPlayerAdaptor::MprisPlayerAdaptor(MprisMediaControls &controls)
    : QDBusAbstractAdaptor(&controls), m_controls(controls)
{}

QString MprisPlayerAdaptor::playbackStatus() const
{
    return m_controls.playbackStatus();
}

QVariantMap MprisPlayerAdaptor::metadata() const
{
    return m_controls.metadata();
}

void MprisPlayerAdaptor::Play()
{
    m_controls.forward(QStringLiteral("play"));
}

void MprisPlayerAdaptor::Pause()
{
    m_controls.forward(QStringLiteral("pause"));
}

// PlayPause sends "click", so whoever handles the command decides whether that means play or
// pause.
void MprisPlayerAdaptor::PlayPause()
{
    m_controls.forward(QStringLiteral("click"));
}

void MprisPlayerAdaptor::Stop()
{
    m_controls.forward(QStringLiteral("stop"));
}
