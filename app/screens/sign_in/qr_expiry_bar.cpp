/*
 * Counts m_remaining down from the lifetime by one on each timer interval (the given second),
 * emitting remainingChanged each time; when it reaches zero, it stops and calls the renewal once.
 */
#include "screens/sign_in/qr_expiry_bar.h"

#include <algorithm>

QrExpiryBarState::QrExpiryBarState(int lifetimeSeconds, std::chrono::milliseconds second,
                                   std::function<void()> renew, QObject *parent)
    : QObject(parent), m_lifetime(lifetimeSeconds), m_remaining(lifetimeSeconds), m_renew(std::move(renew))
{
    m_timer.setInterval(second);
    connect(&m_timer, &QTimer::timeout, this, &QrExpiryBarState::tick);
    m_timer.start();
}

double QrExpiryBarState::progress() const
{
    // A lifetime of zero or less shows an empty bar and avoids dividing by zero.
    if (m_lifetime <= 0)
        return 0;
    // For example, 60 of 300 seconds left gives 0.2, exactly where low turns false.
    return std::clamp(double(m_remaining) / m_lifetime, 0.0, 1.0);
}

QString QrExpiryBarState::text() const
{
    return QStringLiteral("QR-Code gültig noch %1 s").arg(m_remaining);
}

void QrExpiryBarState::stop()
{
    m_timer.stop();
    // Cleared so that a tick already queued cannot renew after stop.
    m_renew = nullptr;
}

void QrExpiryBarState::tick()
{
    --m_remaining;
    emit remainingChanged();
    if (m_remaining >= 1)
        return;
    m_timer.stop();
    // The renewal usually deletes this bar; nothing here runs after it.
    if (std::function<void()> renew = std::exchange(m_renew, nullptr))
        renew();
}
