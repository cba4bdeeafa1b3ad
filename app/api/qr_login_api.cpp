/*
 * Wraps the three QR sign-in calls over AppServer::send and turns each outcome into German text
 * for the user or a parsed value. requestCode and confirm return a failure with a reason, while
 * poll folds every failure into an empty optional so its caller can simply poll again. The
 * answer's shape is checked here: a code needs a string token and a whole-second lifetime.
 */
#include "api/qr_login_api.h"

#include "api/app_server.h"

#include <QJsonObject>

#include <cmath>

namespace {

const QString invalidAnswer = QStringLiteral("Ungültige Antwort des Servers");

// A code with a lifetime of one second to one day; others would renew in a busy loop or never.
std::optional<QrLoginApi::Code> codeOf(const QJsonObject &object)
{
    const QJsonValue token = object.value(QLatin1StringView("token"));
    const QJsonValue expiresIn = object.value(QLatin1StringView("expiresIn"));
    // A missing expiresIn falls back to the default of 300 seconds, and a present non-number reads
    // as -1, so it fails the range check. For example, 120 gives 120, while 2.5 fails because
    // floor(2.5) is 2, and 0 and 90000 fail the range.
    const double lifetime =
        expiresIn.isUndefined() ? QrLoginApi::defaultLifetimeSeconds : expiresIn.toDouble(-1);
    if (!token.isString() || (!expiresIn.isUndefined() && !expiresIn.isDouble()) ||
        lifetime != std::floor(lifetime) || lifetime < 1 || lifetime > 86400)
        return std::nullopt;
    return QrLoginApi::Code{.text = token.toString(), .lifetimeSeconds = int(lifetime)};
}

} // namespace

QrLoginApi::QrLoginApi(const AppServer &server) : m_server(server) {}

QCoro::Task<ApiResult<QrLoginApi::Code>> QrLoginApi::requestCode(QString deviceId) const
{
    const RequestOptions options{.method = "POST",
                                 .url = m_server.url(QStringLiteral("/auth/qr-init")),
                                 .body = QJsonObject{{QStringLiteral("deviceId"), deviceId}},
                                 .authenticated = false,
                                 .deadline = 10s};
    const RequestResult result = co_await m_server.send(options);
    // A status other than 200 is reported by its number before ok() is asked, so 429 gives
    // "Exception: Server: 429". Status 0 falls through to the connection's own error text.
    if (result.status != 0 && result.status != 200)
        co_return ApiResult<Code>::failure(QStringLiteral("Exception: Server: %1").arg(result.status));
    if (!result.ok())
        co_return ApiResult<Code>::failure(result.error);
    const ApiResult<QJsonObject> object = result.object();
    // A 200 whose body is no object, or an object without a usable token or lifetime, ends in the
    // same invalid-answer failure.
    const std::optional<Code> code = object.ok() ? codeOf(object.value()) : std::nullopt;
    if (!code)
        co_return ApiResult<Code>::failure(invalidAnswer);
    co_return ApiResult<Code>::success(*code);
}

QCoro::Task<std::optional<QrPollAnswer>> QrLoginApi::poll(QString code) const
{
    // The code is part of the path, so this call writes no request log.
    const RequestOptions options{.url =
                                     m_server.url(QStringLiteral("/auth/qr-poll/") + encodePathSegment(code)),
                                 .authenticated = false,
                                 .successStatus = 200,
                                 .deadline = 8s,
                                 .log = false};
    const RequestResult result = co_await m_server.send(options);
    // object() fails for any status but 200, because successStatus is set, and for any answer that
    // is not a JSON object.
    const ApiResult<QJsonObject> answer = result.object();
    if (!answer.ok())
        co_return std::nullopt;
    co_return QrPollAnswer::fromJson(answer.value());
}

QCoro::Task<ApiResult<QString>> QrLoginApi::confirm(QString code) const
{
    const RequestOptions options{.method = "POST",
                                 .url = m_server.url(QStringLiteral("/auth/qr-confirm")),
                                 .body = QJsonObject{{QStringLiteral("token"), code}},
                                 .authenticated = true,
                                 .deadline = 10s};
    const RequestResult result = co_await m_server.send(options);
    if (result.skipped)
        co_return ApiResult<QString>::failure(QStringLiteral("Du bist nicht eingeloggt."));
    // A refusal carries its reason in an object too, so the status is read after the shape.
    if (!result.jsonBody.isObject()) {
        // Status 0 means no answer arrived, so the connection's error is shown. An answer that
        // came but is no object counts as invalid.
        const QString reason = result.status == 0 ? result.error : invalidAnswer;
        co_return ApiResult<QString>::failure(QStringLiteral("Netzwerkfehler: ") + reason);
    }
    if (result.status == 200)
        co_return ApiResult<QString>::success(QStringLiteral("Desktop erfolgreich angemeldet!"));
    // Any status but 200 ends here, with the server's own "error" string when it gives one, else
    // e.g. "Fehler 403".
    const QJsonValue error = result.jsonBody.toObject().value(QLatin1StringView("error"));
    co_return ApiResult<QString>::failure(error.isString() ? error.toString()
                                                           : QStringLiteral("Fehler %1").arg(result.status));
}
