/*
 * Sends the QR sign-in requests to the server's /api base through one RequestHelper and turns each
 * reply into a plain result struct. requestCode asks for a code for a device id and checks its
 * token and lifetime. poll fetches the state of that code. confirm is sent with the stored session
 * and reports whether a scanned code was accepted. Failures never throw: requestCode and confirm
 * carry a text, and poll gives no answer.
 */
#include "services/session/qr_login_api.h"

#include "api/url_encoding.h"
#include "platform/preferences.h"

#include <QJsonObject>

#include <cmath>

namespace {

// Every endpoint path below is appended to the server URL plus /api.
QString apiUrl(const QString &serverUrl)
{
    return serverUrl + QStringLiteral("/api");
}

} // namespace

QrLoginApi::QrLoginApi(QNetworkAccessManager &network, QPointer<Preferences> preferences, QString serverUrl)
    : m_requests(network, std::move(preferences)), m_serverUrl(std::move(serverUrl))
{}

QCoro::Task<QrLoginApi::Code> QrLoginApi::requestCode(QString deviceId) const
{
    const RequestOptions options{.method = "POST",
                                 .url = buildUrl(apiUrl(m_serverUrl), QStringLiteral("/auth/qr-init")),
                                 .body = QJsonObject{{QStringLiteral("deviceId"), deviceId}},
                                 .authenticated = false,
                                 .deadline = 10s};
    const RequestResult result = co_await m_requests.send(options);
    Code answer;
    // A reply with an HTTP status other than 200 fails with that status in the text, e.g. 503
    // gives "Exception: Server: 503". Status 0 is left to the ok() check below, which supplies the
    // request's own error.
    if (result.status != 0 && result.status != 200) {
        answer.error = QStringLiteral("Exception: Server: %1").arg(result.status);
        co_return answer;
    }
    if (!result.ok()) {
        answer.error = result.error;
        co_return answer;
    }
    const QJsonObject object = result.jsonBody.toObject();
    const QJsonValue token = object.value(QLatin1String("token"));
    const QJsonValue expiresIn = object.value(QLatin1String("expiresIn"));
    // A lifetime outside one second to one day would renew in a busy loop or never.
    const double lifetime = expiresIn.isUndefined() ? defaultLifetimeSeconds : expiresIn.toDouble(-1);
    // The answer is refused unless it is an object with a string token and, when expiresIn is
    // present, a whole number of seconds in 1..86400. For example, 300 passes, 1.5 fails the floor
    // test, 0 fails the range, and a missing expiresIn takes defaultLifetimeSeconds. A non-numeric
    // expiresIn reads as -1 and fails too.
    if (!result.jsonBody.isObject() || !token.isString() ||
        (!expiresIn.isUndefined() && !expiresIn.isDouble()) || lifetime != std::floor(lifetime) ||
        lifetime < 1 || lifetime > 86400) {
        answer.error = QStringLiteral("Ungültige Antwort des Servers");
        co_return answer;
    }
    // int(lifetime) cannot cut anything off here: the value was checked to be whole and at most
    // 86400.
    answer.code = token.toString();
    answer.lifetimeSeconds = int(lifetime);
    co_return answer;
}

QCoro::Task<std::optional<QrPollAnswer>> QrLoginApi::poll(QString code) const
{
    // The code is part of the path, so this call writes no request log.
    const RequestOptions options{
        .url = buildUrl(apiUrl(m_serverUrl), QStringLiteral("/auth/qr-poll/") + encodePathSegment(code)),
        .authenticated = false,
        .deadline = 8s,
        .log = false};
    const RequestResult result = co_await m_requests.send(options);
    // Any status but 200 counts as no answer, even one with a readable JSON body.
    if (result.status != 200 || !result.ok() || !result.jsonBody.isObject())
        co_return std::nullopt;
    co_return QrPollAnswer::fromJson(result.jsonBody.toObject());
}

QCoro::Task<QrLoginApi::Confirmation> QrLoginApi::confirm(QString code) const
{
    // Unlike the other two calls this one is authenticated, and the code travels in the body under
    // "token".
    const RequestOptions options{.method = "POST",
                                 .url = buildUrl(apiUrl(m_serverUrl), QStringLiteral("/auth/qr-confirm")),
                                 .body = QJsonObject{{QStringLiteral("token"), code}},
                                 .authenticated = true,
                                 .deadline = 10s};
    const RequestResult result = co_await m_requests.send(options);
    // A skipped request was never sent; for this authenticated call that is reported as not being
    // signed in.
    if (result.skipped)
        co_return Confirmation{false, QStringLiteral("Du bist nicht eingeloggt.")};
    // Without a JSON object the reason depends on the status: 0 uses the request's own error, and
    // any HTTP status uses the invalid-answer text, both behind a network-error prefix.
    if (!result.jsonBody.isObject()) {
        const QString reason =
            result.status == 0 ? result.error : QStringLiteral("Ungültige Antwort des Servers");
        co_return Confirmation{false, QStringLiteral("Netzwerkfehler: ") + reason};
    }
    // Only 200 with an object body counts as success. Other statuses show the server's error
    // string when it gives one, else "Fehler" with the status, e.g. "Fehler 409".
    if (result.status == 200)
        co_return Confirmation{true, QStringLiteral("Desktop erfolgreich angemeldet!")};
    const QJsonValue error = result.jsonBody.toObject().value(QLatin1String("error"));
    co_return Confirmation{false, error.isString() ? error.toString()
                                                   : QStringLiteral("Fehler %1").arg(result.status)};
}
