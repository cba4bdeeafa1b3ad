#pragma once

#include "api/api_result.h"
#include "api/request_cancellation.h"
#include "models/ride_request_card_data.h"

#include <QCoroTask>
#include <QList>
#include <QString>

class AppServer;

// The open ride and bed requests addressed to the user. Sent only with the session token: no
// request at all without one. The user's answer goes through CardActionService.
namespace PendingRideRequests {

// The server's order; any failure gives the empty list.
QCoro::Task<ApiResult<QList<RideRequestCardData>>> fetch(const AppServer *server,
                                                         RequestCancellation cancellation);

} // namespace PendingRideRequests
