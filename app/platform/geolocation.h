#pragma once

#include "platform/platform_service.h"

#include <QCoroTask>

#include <chrono>
#include <optional>

// The device's position, coarse: whatever the system offers without satellites. Every failure
// (no location service, no permission, location off, the limit) answers none.
class LUMTRA_PLATFORM_EXPORT Geolocation : public PlatformService
{
    Q_OBJECT
public:
    static constexpr const char *serviceName = "geolocation";

    struct Position
    {
        double latitude = 0;
        double longitude = 0;

        bool operator==(const Position &) const = default;
    };

    using PlatformService::PlatformService;

    // A fresh position at low accuracy, waiting at most `timeout`.
    virtual QCoro::Task<std::optional<Position>> currentPosition(std::chrono::milliseconds timeout) = 0;
    // The last position the system knows of, without waiting.
    virtual std::optional<Position> lastKnownPosition() const = 0;
};
