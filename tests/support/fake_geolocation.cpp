/*
 * Counts each currentPosition request, keeps its timeout, and answers the preset position at once.
 */
#include "fake_geolocation.h"

QCoro::Task<std::optional<Geolocation::Position>>
FakeGeolocation::currentPosition(std::chrono::milliseconds timeout)
{
    ++currentAsked;
    lastTimeout = timeout;
    co_return current;
}
