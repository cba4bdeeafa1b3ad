#pragma once

#include "platform/geolocation.h"

// A position that a test sets by hand; counts the questions it was asked.
class FakeGeolocation : public Geolocation
{
    Q_OBJECT
public:
    using Geolocation::Geolocation;

    QCoro::Task<std::optional<Position>> currentPosition(std::chrono::milliseconds timeout) override;
    std::optional<Position> lastKnownPosition() const override { return lastKnown; }

    std::optional<Position> current;
    std::optional<Position> lastKnown;
    int currentAsked = 0;
    std::chrono::milliseconds lastTimeout{0};
};
