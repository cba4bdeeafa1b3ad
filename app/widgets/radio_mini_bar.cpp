/*
 * Maps the radio's now-playing record to the mini bar's texts and turns gesture velocities into
 * actions. Each text getter reads a fresh record, or the default record without a radio. changed
 * is forwarded from the radio's stateChanged, so QML re-reads every text together.
 */
#include "widgets/radio_mini_bar.h"

#include "providers/radio_notifier.h"

#include <QDebug>

#include <cmath>

namespace {

// In pixels per second: an upward fling faster than 200 opens the player; a sideways one of at
// least 220 switches station.
constexpr qreal openingFlingSpeed = 200;
constexpr qreal switchingSwipeSpeed = 220;

} // namespace

QString RadioMiniBarState::titleFor(const NowPlaying &nowPlaying)
{
    return nowPlaying.title.isEmpty() ? QStringLiteral("RADIO-KALVORY") : nowPlaying.title;
}

QString RadioMiniBarState::streamerFor(const NowPlaying &nowPlaying)
{
    if (!nowPlaying.isLive)
        return {};
    return nowPlaying.streamerName.value_or(QString()).trimmed().toUpper();
}

QString RadioMiniBarState::artistFor(const NowPlaying &nowPlaying)
{
    return nowPlaying.artist.isEmpty() ? QStringLiteral("Oi! Punk & Ska") : nowPlaying.artist;
}

// With three stations and station 0 selected, velocity 300 gives (0 + 2) % 3 = 2 and -300 gives 1;
// exactly ±220 still switches.
std::optional<int> RadioMiniBarState::swipeTarget(qreal velocity, int selectedIndex)
{
    if (!std::isfinite(velocity) || std::abs(velocity) < switchingSwipeSpeed)
        return std::nullopt;
    // Right goes back a station, left forward.
    return (selectedIndex + (velocity >= 0 ? 2 : 1)) % 3;
}

void RadioMiniBarState::setRadio(RadioNotifier *radio)
{
    if (radio == m_radio)
        return;
    // All connections from the old radio are dropped, so a replaced radio no longer triggers
    // changed.
    if (m_radio)
        disconnect(m_radio, nullptr, this, nullptr);
    m_radio = radio;
    if (m_radio)
        connect(m_radio, &RadioNotifier::stateChanged, this, &RadioMiniBarState::changed);
    emit radioChanged();
    // changed follows because every text now comes from another record.
    emit changed();
}

bool RadioMiniBarState::opensOnVerticalFling(qreal velocity) const
{
    return velocity < -openingFlingSpeed;
}

void RadioMiniBarState::endHorizontalDrag(qreal velocity)
{
    if (!m_radio)
        return;
    const std::optional<int> target = swipeTarget(velocity, m_radio->selectedIndex());
    if (!target)
        return;
    qDebug().noquote() << "[RadioMiniBar] swiping to station" << *target;
    // Not awaited: the radio orders overlapping switches itself.
    m_radio->switchStation(*target);
}

NowPlaying RadioMiniBarState::nowPlaying() const
{
    return m_radio ? m_radio->state().nowPlaying : NowPlaying::defaultRecord();
}
