#include "api/app_server.h"

#include "platform/preferences.h"
#include "platform/session_keys.h"

#include <algorithm>

namespace {

// "." and ".." stay dot segments even percent-encoded, and servers resolve them: an id like that
// would send the request, with the user's token, to another path.
bool hasDotSegment(const QUrl &url)
{
    const QStringList segments = url.path(QUrl::FullyEncoded).split(QLatin1Char('/'));
    return std::any_of(segments.cbegin(), segments.cend(), [](const QString &segment) {
        const QString decoded = QUrl::fromPercentEncoding(segment.toLatin1());
        return decoded == QLatin1StringView(".") || decoded == QLatin1StringView("..");
    });
}

} // namespace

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
    if (hasDotSegment(options.url)) {
        // It goes nowhere, like a lost request.
        RequestResult refused;
        refused.error = QStringLiteral("Ungültige Kennung im Pfad");
        co_return refused;
    }
    // The helper touches nothing of its own once the request is out.
    QCoro::Task<RequestResult> sending = m_requests.send(std::move(options));
    co_return co_await sending;
}

QCoro::Task<MultipartAnswer> AppServer::upload(MultipartFileRequest request) const
{
    return MultipartUpload::send(m_network, std::move(request));
}
