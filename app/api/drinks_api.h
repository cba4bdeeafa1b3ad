#pragma once

#include "api/api_result.h"
#include "api/request_cancellation.h"
#include "data/beer_checkin.h"
#include "data/event_location.h"
#include "data/gathering.h"

#include <QByteArray>
#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

#include <chrono>
#include <optional>

class AppServer;

// The REST calls of the drinks area: drink clients, check-ins, today's event locations and
// gatherings. No call fails: every failure (no answer within the limit, another status than 200,
// a body of the wrong shape) gives no record or the empty list.
class DrinksApi
{
public:
    static constexpr std::chrono::milliseconds liveDataTimeout{10000};

    explicit DrinksApi(const AppServer &server);

    // The server's record of the drink client `clientId` (its chat user id and display name),
    // asked without any header; none when the id is blank.
    QCoro::Task<std::optional<QJsonObject>> drinkClient(QString clientId,
                                                        std::chrono::milliseconds timeout) const;
    // Sent without the session token.
    QCoro::Task<ApiResult<QList<BeerCheckin>>> beerCheckins(RequestCancellation cancellation) const;
    // Sent without the session token.
    QCoro::Task<ApiResult<QList<EventLocation>>> todayEventLocations(RequestCancellation cancellation) const;
    // Every gathering in the server's order; without a stored token nothing is sent.
    QCoro::Task<ApiResult<QList<Gathering>>> gatherings(RequestCancellation cancellation) const;

private:
    using Headers = QList<QPair<QByteArray, QByteArray>>;
    // The answer's array on status 200; none otherwise.
    QCoro::Task<std::optional<QJsonArray>> fetchArray(QString path, Headers headers,
                                                      RequestCancellation cancellation) const;

    const AppServer &m_server;
};
