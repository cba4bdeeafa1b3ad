#include "providers/radio_notifier.h"

#include <QDebug>

RadioNotifier::RadioNotifier(QObject *parent) : QObject(parent) {}

void RadioNotifier::setState(RadioState state)
{
    if (state == m_state)
        return;
    m_state = std::move(state);
    emit stateChanged();
}

void RadioNotifier::toggle()
{
    qDebug().noquote() << QStringLiteral("[Radio] toggle: no playback yet, isPlaying=%1")
                              .arg(m_state.isPlaying ? QStringLiteral("true") : QStringLiteral("false"));
}
