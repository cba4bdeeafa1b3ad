/*
 * Sends the two gathering POST requests through the shared AppServer and turns each answer into an
 * ApiResult with German failure text for the user. Both calls count only status 200 as success.
 * Joining shows the server's own "error" string when it gives one, and the friend request reads
 * the answer's "status" field.
 */
#include "api/gatherings_api.h"

#include "api/app_server.h"

#include <QJsonArray>
#include <QJsonObject>

GatheringsApi::GatheringsApi(const AppServer &server) : m_server(server) {}

QCoro::Task<ApiResult<bool>> GatheringsApi::join(QString gatheringId, QStringList inventory) const
{
    const RequestOptions options{
        .method = "POST",
        .url = m_server.url(QStringLiteral("/gatherings/") + encodePathSegment(gatheringId) +
                            QStringLiteral("/join")),
        .body = QJsonObject{{QStringLiteral("inventory"), QJsonArray::fromStringList(inventory)}},
        .successStatus = 200,
        .deadline = 10s,
        .headers = {{"Accept", "application/json"}}};
    const RequestResult result = co_await m_server.send(options);
    if (result.status == 200)
        co_return ApiResult<bool>::success(true);
    // The fixed message is used when the body is not an object or its "error" is missing, not a
    // string or empty. Otherwise the server's text is passed on unchanged.
    const QJsonValue error = result.jsonBody.isObject()
                                 ? result.jsonBody.toObject().value(QLatin1StringView("error"))
                                 : QJsonValue();
    const QString text = error.isString() ? error.toString() : QString();
    co_return ApiResult<bool>::failure(text.isEmpty() ? QStringLiteral("Teilnahme fehlgeschlagen") : text);
}

QCoro::Task<ApiResult<bool>> GatheringsApi::sendFriendRequest(QString fromClientId, QString toClientId) const
{
    const RequestOptions options{
        .method = "POST",
        .url = m_server.url(QStringLiteral("/beer-friend-request")),
        .body = QJsonObject{{QStringLiteral("fromId"), fromClientId}, {QStringLiteral("toId"), toClientId}},
        .successStatus = 200,
        .deadline = 8s};
    const RequestResult result = co_await m_server.send(options);
    // Any other status, or a 200 whose body is not a JSON object, gives this one fixed text, and
    // the server's reason is not read.
    if (result.status != 200 || !result.jsonBody.isObject())
        co_return ApiResult<bool>::failure(QStringLiteral("Fehler beim Senden der Anfrage"));
    // Only the exact status "accepted" gives true. Any other value, or a missing field, gives
    // false.
    co_return ApiResult<bool>::success(
        result.jsonBody.toObject().value(QLatin1StringView("status")).toString() ==
        QLatin1StringView("accepted"));
}
