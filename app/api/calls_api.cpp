/*
 * Asks the app server for the token that lets a member into a chat's room, sending a caller-given
 * token as a bearer header instead of the stored one.
 */
#include "api/calls_api.h"

#include "api/app_server.h"

#include <QJsonObject>

CallsApi::CallsApi(const AppServer &server) : m_server(server) {}

QCoro::Task<ApiResult<QString>> CallsApi::roomToken(QString chatId, QString jwt,
                                                    std::chrono::milliseconds deadline) const
{
    RequestOptions options;
    options.url = m_server.url(QStringLiteral("/chats/") + encodePathSegment(chatId) +
                               QStringLiteral("/livekit-token"));
    options.authenticated = false;
    // The call goes under the server's own REST root with a Bearer header, so AppServer treats
    // this token as the session token: if that token is already refused, the call is skipped, and
    // a 401 reports the token as refused.
    options.headers = {{QByteArrayLiteral("Authorization"), QByteArrayLiteral("Bearer ") + jwt.toUtf8()}};
    options.successStatus = 200;
    options.deadline = deadline;
    const RequestResult answer = co_await m_server.send(options);
    // Any answered status other than 200 gives a text naming the status, for example 403 gives the
    // prefix followed by 403. Unanswered calls fall through to ok() and keep their own error.
    if (answer.answered && answer.status != 200)
        co_return ApiResult<QString>::failure(QStringLiteral("Token-Fehler: %1").arg(answer.status));
    if (!answer.ok())
        co_return ApiResult<QString>::failure(answer.error);
    // A body that is not an object, or whose token is missing or not a string, fails as unexpected
    // format.
    const QJsonValue value = answer.jsonBody.toObject().value(QLatin1StringView("token"));
    if (!value.isString())
        co_return ApiResult<QString>::failure(RequestResult::unexpectedFormat);
    co_return ApiResult<QString>::success(value.toString());
}
