#pragma once

#include "api/api_result.h"
#include "api/request_cancellation.h"
#include "models/ride_request_card_data.h"

#include <QCoroTask>
#include <QList>
#include <QString>

class AppServer;

// The open ride and bed requests addressed to the user, and the user's answer to one. Both
// send only the session token: no request at all without one.
namespace PendingRideRequests {

// The server's order; any failure gives the empty list.
QCoro::Task<ApiResult<QList<RideRequestCardData>>> fetch(const AppServer *server,
                                                         RequestCancellation cancellation);

struct Answer
{
    bool accepted = false;
    // What the user is told when the server did not take the answer; empty without a token.
    QString failure;
};

// Sends {"action": action} for the request.
QCoro::Task<Answer> respond(const AppServer *server, QString requestId, QString action);

} // namespace PendingRideRequests
