#include "api/app_server.h"

#include "api/session_refusal.h"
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

// Reports `token` as refused on a 401 while it is still the stored one: a late answer to an
// earlier session says nothing about this one.
void noteRefusal(SessionRefusal *refusal, Preferences *preferences, int status, const QString &token)
{
    if (status != 401 || !refusal || !preferences || token.isEmpty())
        return;
    if (preferences->getString(SessionKeys::token) == token)
        refusal->report(token);
}

} // namespace

AppServer::AppServer(QNetworkAccessManager &network, QPointer<Preferences> preferences, QString rootUrl,
                     QPointer<SessionRefusal> refusal)
    : m_network(network), m_preferences(std::move(preferences)),
      m_apiUrl(std::move(rootUrl) + QStringLiteral("/api")), m_requests(m_network, m_preferences),
      m_refusal(std::move(refusal))
{}

QString AppServer::refusedText()
{
    return QStringLiteral("Sitzung abgelaufen");
}

bool AppServer::isOwnCall(const QUrl &url) const
{
    const QString address = url.toString();
    return address == m_apiUrl || address.startsWith(m_apiUrl + QLatin1Char('/')) ||
           address.startsWith(m_apiUrl + QLatin1Char('?'));
}

QString AppServer::carriedToken(const RequestOptions &options) const
{
    if (!isOwnCall(options.url))
        return {};
    if (options.authenticated)
        return token().value_or(QString());
    // A caller's own header, such as the chat service's session copy of the token.
    static const QByteArray bearer = QByteArrayLiteral("Bearer ");
    for (const auto &[name, value] : options.headers) {
        if (name.compare("Authorization", Qt::CaseInsensitive) == 0 && value.startsWith(bearer))
            return QString::fromUtf8(value.mid(bearer.size()));
    }
    return {};
}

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
    // Only the server's own calls with a token tell about the session.
    const QString sessionToken = carriedToken(options);
    if (!sessionToken.isEmpty() && m_refusal && m_refusal->refuses(sessionToken)) {
        RequestResult refused;
        refused.skipped = true;
        refused.error = refusedText();
        co_return refused;
    }
    // The helper touches nothing of its own once the request is out; neither does this.
    QPointer<SessionRefusal> refusal = m_refusal;
    QPointer<Preferences> preferences = m_preferences;
    QCoro::Task<RequestResult> sending = m_requests.send(std::move(options));
    const RequestResult result = co_await sending;
    noteRefusal(refusal, preferences, result.status, sessionToken);
    co_return result;
}

QCoro::Task<MultipartAnswer> AppServer::upload(MultipartFileRequest request) const
{
    const QString sessionToken = isOwnCall(request.url) ? QString::fromUtf8(request.bearerToken) : QString();
    if (!sessionToken.isEmpty() && m_refusal && m_refusal->refuses(sessionToken)) {
        MultipartAnswer refused;
        refused.error = refusedText();
        co_return refused;
    }
    QPointer<SessionRefusal> refusal = m_refusal;
    QPointer<Preferences> preferences = m_preferences;
    QCoro::Task<MultipartAnswer> sending = MultipartUpload::send(m_network, std::move(request));
    const MultipartAnswer answer = co_await sending;
    noteRefusal(refusal, preferences, answer.status, sessionToken);
    co_return answer;
}
