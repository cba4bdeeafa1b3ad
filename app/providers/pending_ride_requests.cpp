#include "providers/pending_ride_requests.h"

#include "api/events_api.h"

namespace PendingRideRequests {

QCoro::Task<ApiResult<QList<RideRequestCardData>>> fetch(const AppServer *server,
                                                         RequestCancellation cancellation)
{
    const EventsApi api(*server);
    co_return co_await api.pendingRideRequests(std::move(cancellation));
}

QCoro::Task<Answer> respond(const AppServer *server, QString requestId, QString action)
{
    const EventsApi api(*server);
    const ApiResult<bool> result = co_await api.rideRequestAction(std::move(requestId), std::move(action));
    co_return result.ok() ? Answer{.accepted = true} : Answer{.failure = result.error()};
}

} // namespace PendingRideRequests
