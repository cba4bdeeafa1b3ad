#include "providers/pending_ride_requests.h"

#include "api/app_server.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

QList<QPair<QByteArray, QByteArray>> bearer(const QString &token)
{
    return {{"Authorization", "Bearer " + token.toUtf8()}};
}

} // namespace

namespace PendingRideRequests {

QCoro::Task<ApiResult<QList<RideRequestCardData>>> fetch(const AppServer *server,
                                                         RequestCancellation cancellation)
{
    QList<RideRequestCardData> requests;
    const std::optional<QString> token = server->token();
    if (!token)
        co_return ApiResult<QList<RideRequestCardData>>::success(requests);
    RequestOptions options{.url = server->url(QStringLiteral("/event-rsvp/ride-requests/pending")),
                           .authenticated = false,
                           .successStatus = 200,
                           .deadline = timeout,
                           .headers = bearer(*token),
                           .cancellation = cancellation};
    const RequestResult result = co_await server->send(options);
    if (result.status == 200 && result.jsonBody.isArray()) {
        for (const QJsonValue &row : result.jsonBody.toArray()) {
            if (row.isObject())
                requests.append(RideRequestCardData::fromApi(row.toObject()));
        }
    } else {
        qDebug() << "[PendingRideRequests] no list, status" << result.status;
    }
    co_return ApiResult<QList<RideRequestCardData>>::success(requests);
}

QCoro::Task<Answer> respond(const AppServer *server, QString requestId, QString action)
{
    const std::optional<QString> token = server->token();
    if (!token)
        co_return Answer{};
    RequestOptions options{.method = "POST",
                           .url = server->url(QStringLiteral("/event-rsvp/ride-requests/") +
                                              encodePathSegment(requestId) + QStringLiteral("/action")),
                           .body = QJsonObject{{QStringLiteral("action"), action}},
                           .authenticated = false,
                           .successStatus = 200,
                           .deadline = timeout,
                           .headers = bearer(*token)};
    const RequestResult result = co_await server->send(options);
    if (result.status == 200)
        co_return Answer{.accepted = true};
    // No answer, or one that is no JSON, reads as a network failure.
    const QByteArray body = result.body.trimmed();
    if (!result.answered || (!body.isEmpty() && body != "null" && result.jsonBody.isNull()))
        co_return Answer{.failure = QStringLiteral("Netzwerkfehler bei Anfrage-Aktion")};
    const QString error = result.jsonBody.toObject().value(QStringLiteral("error")).toString();
    co_return Answer{.failure = error.isEmpty() ? QStringLiteral("Aktion fehlgeschlagen") : error};
}

} // namespace PendingRideRequests
