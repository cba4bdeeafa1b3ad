#pragma once

#include <QJsonObject>
#include <QUrl>

#include <chrono>
#include <functional>
#include <limits>

// How a `SocketIoClient` reaches its server and how it retries. The defaults are the reference
// client's.
struct SocketIoOptions
{
    // The server's root ("http(s)://host:port"); the client talks to its "/socket.io/" path.
    QUrl serverUrl;
    // Sent with the namespace CONNECT, never in the URL.
    QJsonObject auth;
    int reconnectionAttempts = std::numeric_limits<int>::max();
    std::chrono::milliseconds reconnectionDelay{1000};
    std::chrono::milliseconds reconnectionDelayMax{5000};
    double randomizationFactor = 0.5;
    // The jitter's source, numbers in [0, 1); a system random source when empty.
    std::function<double()> random;
    // An attempt that has not completed the namespace CONNECT by then fails.
    std::chrono::milliseconds timeout{20000};
};
