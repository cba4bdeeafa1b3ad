#pragma once

#include <QDateTime>

#include <chrono>
#include <functional>
#include <memory>

class OneShotTimer;

// The chat service's time rules, injectable so tests run in milliseconds.
struct ChatTiming
{
    std::chrono::milliseconds watchdogInterval{8000};
    // A reconnect step acts at most once within this span.
    std::chrono::milliseconds attemptSpacing{3000};
    // A socket without a connect for longer than this is rebuilt by the next acting step.
    std::chrono::milliseconds rebuildAfter{25000};
    std::chrono::milliseconds presenceInterval{30000};
    std::chrono::milliseconds reconnectFailedDelay{3000};
    // The timer that delay runs on; an event-loop timer when empty.
    std::function<std::unique_ptr<OneShotTimer>()> makeReconnectFailedTimer;
    // The socket's own reconnection.
    std::chrono::milliseconds reconnectionDelay{2000};
    std::chrono::milliseconds reconnectionDelayMax{30000};
    int reconnectionAttempts = 999999;
    std::chrono::milliseconds connectTimeout{20000};
    // The socket's jitter source; a system random source when empty.
    std::function<double()> random;
    std::function<QDateTime()> now = &QDateTime::currentDateTime;
    // Limits of the REST calls, each for the whole exchange.
    std::chrono::milliseconds requestTimeout{10000};
    std::chrono::milliseconds drinkersTimeout{12000};
    std::chrono::milliseconds messagesSinceTimeout{15000};
    // Until the avatar upload's status and headers; its body then takes as long as it takes.
    std::chrono::milliseconds avatarHeadersTimeout{30000};
};
