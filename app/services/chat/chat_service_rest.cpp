// How the chat REST calls go out: token guards, headers, limits and the session check after the
// answer; and the once-per-session report of the app version.

#include "services/chat/chat_service.h"

#include "api/app_server.h"
#include "platform/session_keys.h"

QList<QPair<QByteArray, QByteArray>> ChatService::jsonHeaders() const
{
    QList<QPair<QByteArray, QByteArray>> headers{{"Content-Type", "application/json"}};
    // Without a token the header is left out rather than sent as a bare "Bearer ".
    if (m_token)
        headers.append({"Authorization", "Bearer " + m_token->toUtf8()});
    return headers;
}

QCoro::Task<ChatService::RestAnswer> ChatService::sendRest(RestRequest request)
{
    RestAnswer answer;
    if (request.guard == TokenGuard::held && !m_token)
        co_return answer;
    if (request.guard == TokenGuard::load && !ensureJwt())
        co_return answer;
    RequestOptions options;
    options.method = request.method;
    options.url = m_appServer.url(request.path, request.query);
    if (request.body)
        options.body = QJsonValue(*request.body);
    // The token is the session copy held here, not the one stored at this moment.
    options.authenticated = false;
    options.deadline = request.timeout > 0ms ? request.timeout : m_timing.requestTimeout;
    options.headers = jsonHeaders();
    options.log = false;

    const QPointer<ChatService> self(this);
    const quint64 epoch = m_sessionEpoch;
    answer.sent = true;
    QCoro::Task<RequestResult> sending = m_appServer.send(std::move(options));
    answer.result = co_await sending;
    answer.stale = !self || epoch != self->m_sessionEpoch;
    co_return answer;
}

QCoro::Task<bool> ChatService::sendStatusOnly(RestRequest request)
{
    QCoro::Task<RestAnswer> sending = sendRest(std::move(request));
    const RestAnswer answer = co_await sending;
    co_return answer.isOk();
}

QString ChatService::detectAbi()
{
    // The server keys its version statistics by these values; this build reports as the
    // platform the server knows for desktops.
    return QStringLiteral("macos");
}

QCoro::Task<> ChatService::reportAppVersion()
{
    if (m_versionReported || !m_token || !m_preferences || m_versionReportEpoch == m_sessionEpoch)
        co_return;
    const QString deviceId = m_preferences->getString(SessionKeys::deviceId).value_or(QString());
    // Without a device id there is nothing to report under; the next init tries again.
    if (deviceId.isEmpty())
        co_return;

    QJsonObject body{{QStringLiteral("deviceId"), deviceId},
                     {QStringLiteral("appVersion"), m_appVersion ? m_appVersion->versionName() : QString()}};
    const QString buildText = m_appVersion ? m_appVersion->buildNumber() : QString();
    bool whole = false;
    const qint64 buildNumber = buildText.toLongLong(&whole);
    if (whole && buildText.trimmed() == buildText)
        body.insert(QStringLiteral("buildNumber"), buildNumber);
    body.insert(QStringLiteral("platform"), QStringLiteral("macos"));
    body.insert(QStringLiteral("abi"), detectAbi());

    m_versionReportEpoch = m_sessionEpoch;
    RestRequest request;
    request.method = "POST";
    request.path = QStringLiteral("/users/report-version");
    request.body = body;
    QCoro::Task<RestAnswer> sending = sendRest(std::move(request));
    const RestAnswer answer = co_await sending;
    if (!answer.usable())
        co_return;
    m_versionReportEpoch.reset();
    if (answer.isOk())
        m_versionReported = true;
}
