/*
 * Asks for the current position with a time limit and falls back to the last known one.
 */
#include "providers/user_position.h"

QCoro::Task<ApiResult<UserPosition>> fetchUserPosition(QPointer<Geolocation> geolocation)
{
    if (!geolocation)
        co_return ApiResult<UserPosition>::success(std::nullopt);
    const UserPosition current = co_await geolocation->currentPosition(userPositionTimeout);
    // If the geolocation object went away during the wait, the empty result is returned instead of
    // touching it.
    if (current || !geolocation)
        co_return ApiResult<UserPosition>::success(current);
    co_return ApiResult<UserPosition>::success(geolocation->lastKnownPosition());
}
