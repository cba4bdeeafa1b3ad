#include "services/chat/socket_io/socket_io_backoff.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

SocketIoBackoff::SocketIoBackoff(Settings settings) : m_settings(std::move(settings))
{
    if (!m_settings.random)
        m_settings.random = [] { return QRandomGenerator::global()->generateDouble(); };
}

std::chrono::milliseconds SocketIoBackoff::next()
{
    // Kept finite: the attempt count runs far past the point where the cap holds.
    double delay =
        std::min(double(m_settings.initial.count()) * std::pow(m_settings.factor, m_attempts), 1e15);
    ++m_attempts;
    if (m_settings.jitter > 0) {
        const double random = m_settings.random();
        const double deviation = std::floor(random * m_settings.jitter * delay);
        // The same draw picks the direction, as the reference client does.
        delay = (int(std::floor(random * 10)) & 1) == 0 ? delay - deviation : delay + deviation;
    }
    delay = std::min(delay, double(m_settings.max.count()));
    return std::chrono::milliseconds(qint64(std::max(delay, 0.0)));
}
