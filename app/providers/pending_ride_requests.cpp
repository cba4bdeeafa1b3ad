/*
 * Loads the user's open ride requests through a fresh EventsApi on the given server, passing the
 * API's result through.
 */
#include "providers/pending_ride_requests.h"

#include "api/events_api.h"

namespace PendingRideRequests {

QCoro::Task<ApiResult<QList<RideRequestCardData>>> fetch(const AppServer *server,
                                                         RequestCancellation cancellation)
{
    const EventsApi api(*server);
    co_return co_await api.pendingRideRequests(std::move(cancellation));
}

} // namespace PendingRideRequests
