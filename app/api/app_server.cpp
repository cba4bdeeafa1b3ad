#include "api/app_server.h"

#include "platform/preferences.h"
#include "platform/session_keys.h"

AppServer::AppServer(QNetworkAccessManager &network, QPointer<Preferences> preferences, QString rootUrl)
    : m_network(network), m_preferences(std::move(preferences)),
      m_apiUrl(std::move(rootUrl) + QStringLiteral("/api")), m_requests(m_network, m_preferences)
{}

QUrl AppServer::url(const QString &encodedPath, const QueryItems &query) const
{
    return buildUrl(m_apiUrl, encodedPath, query);
}

std::optional<QString> AppServer::token() const
{
    const std::optional<QString> token =
        m_preferences ? m_preferences->getString(QString::fromLatin1(SessionKeys::token)) : std::nullopt;
    if (!token || token->isEmpty())
        return std::nullopt;
    return token;
}

QCoro::Task<RequestResult> AppServer::send(RequestOptions options) const
{
    // The helper touches nothing of its own once the request is out.
    return m_requests.send(std::move(options));
}

QCoro::Task<MultipartAnswer> AppServer::upload(MultipartFileRequest request) const
{
    return MultipartUpload::send(m_network, std::move(request));
}
