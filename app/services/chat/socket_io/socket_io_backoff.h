#pragma once

#include <chrono>
#include <functional>

// Reconnection delays as the reference client computes them: `initial * factor^attempt`, varied by
// up to ±`jitter` of itself, capped at `max`. `random` gives numbers in [0, 1).
class SocketIoBackoff
{
public:
    struct Settings
    {
        std::chrono::milliseconds initial{1000};
        std::chrono::milliseconds max{5000};
        double factor = 2;
        double jitter = 0.5;
        std::function<double()> random;
    };

    explicit SocketIoBackoff(Settings settings);

    // The delay before the next attempt; counts the attempt.
    std::chrono::milliseconds next();
    int attempts() const { return m_attempts; }
    void reset() { m_attempts = 0; }

private:
    Settings m_settings;
    int m_attempts = 0;
};
