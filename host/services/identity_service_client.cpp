/*
 * Talks to the identity service's REST endpoints through SignInHttp and turns each reply into an
 * Answer. Every call builds its URL with endpoint, awaits the post, then sorts the outcome: no
 * answer gives a transport error, a non-success status goes through refusal, and a success is read
 * into an Account. The two sign-in calls share accountFrom with its camelCase fields, while
 * refresh reads the token service's snake_case fields itself.
 */
#include "services/identity_service_client.h"

#include "services/sign_in_http.h"

#include <QDebug>
#include <QJsonObject>
#include <QUrlQuery>

namespace {

// A missing or non-string field reads as an empty string, which the callers' emptiness checks then
// catch.
QString text(const QJsonObject &fields, QLatin1StringView key)
{
    return fields.value(key).toString();
}

// The service's refusals read {"error": {"message": "INVALID_IDP_RESPONSE : ..."}}.
IdentityServiceClient::Answer refusal(const SignInHttpAnswer &answer, const QString &call)
{
    // Keeps only the first space-separated word, e.g. "INVALID_IDP_RESPONSE : bad token" becomes
    // "INVALID_IDP_RESPONSE"; a reply without that nesting gives an empty code.
    const QString message = answer.fields.value(QLatin1StringView("error"))
                                .toObject()
                                .value(QLatin1StringView("message"))
                                .toString()
                                .section(QLatin1Char(' '), 0, 0);
    qDebug().noquote() << "[ProviderSignIn]" << call << "refused:" << answer.status << message;
    // A server fault is no statement about the account.
    const bool refused = answer.status >= 400 && answer.status <= 499;
    // Only a 4xx status sets refused: 400 or 403 give true, while 500 or 503 give false, the same
    // as a transport failure.
    return {std::nullopt,
            QStringLiteral("identity-service: %1 refused (%2 %3)").arg(call).arg(answer.status).arg(message),
            refused};
}

// Checks in order: no answer, non-success status, needConfirmation, then the required fields;
// refused can only be true through refusal.
IdentityServiceClient::Answer accountFrom(const SignInHttpAnswer &answer, const QString &call)
{
    if (!answer.answered())
        return {std::nullopt, answer.error, false};
    if (!answer.succeeded())
        return refusal(answer, call);
    const QJsonObject &fields = answer.fields;
    // The address belongs to an account of another sign-in method; nobody is signed in.
    if (fields.value(QLatin1StringView("needConfirmation")).toBool())
        return {std::nullopt,
                QStringLiteral("account-exists-with-different-credential: %1 asks to sign in by the other "
                               "method")
                    .arg(call),
                false};
    IdentityServiceClient::Account account{
        text(fields, QLatin1StringView("localId")), text(fields, QLatin1StringView("idToken")),
        text(fields, QLatin1StringView("refreshToken")), text(fields, QLatin1StringView("displayName")),
        text(fields, QLatin1StringView("email"))};
    // Display name and e-mail may be empty; only the user id and both tokens are required for an
    // account.
    if (account.userId.isEmpty() || account.idToken.isEmpty() || account.refreshToken.isEmpty())
        return {std::nullopt, QStringLiteral("identity-service: %1 answered no account").arg(call), false};
    return {account, {}, false};
}

} // namespace

IdentityServiceClient::IdentityServiceClient(SignInHttp &http, Endpoints endpoints)
    : m_http(http), m_endpoints(std::move(endpoints))
{}

// With an empty method the base path is kept as is. For a base path "/v1" and the method
// "accounts:signInWithIdp", the path becomes "/v1/accounts:signInWithIdp" and the query
// "key=<apiKey>". setQuery replaces any query the base had.
QUrl IdentityServiceClient::endpoint(const QUrl &base, const QString &method) const
{
    QUrl url(base);
    if (!method.isEmpty())
        url.setPath(url.path() + QLatin1Char('/') + method);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("key"), m_endpoints.apiKey);
    url.setQuery(query);
    return url;
}

QCoro::Task<IdentityServiceClient::Answer> IdentityServiceClient::signInWithIdp(QString postBody,
                                                                                QUrl requestUri)
{
    const QJsonObject body{{QStringLiteral("postBody"), postBody},
                           {QStringLiteral("requestUri"), requestUri.toString()},
                           {QStringLiteral("returnSecureToken"), true}};
    const QUrl url = endpoint(m_endpoints.accountsUrl, QStringLiteral("accounts:signInWithIdp"));
    const SignInHttpAnswer answer = co_await m_http.postJson(url, body);
    co_return accountFrom(answer, QStringLiteral("signInWithIdp"));
}

QCoro::Task<IdentityServiceClient::Answer> IdentityServiceClient::signInWithEmailLink(QString email,
                                                                                      QString oobCode)
{
    const QJsonObject body{{QStringLiteral("email"), email}, {QStringLiteral("oobCode"), oobCode}};
    const QUrl url = endpoint(m_endpoints.accountsUrl, QStringLiteral("accounts:signInWithEmailLink"));
    const SignInHttpAnswer answer = co_await m_http.postJson(url, body);
    co_return accountFrom(answer, QStringLiteral("signInWithEmailLink"));
}

QCoro::Task<IdentityServiceClient::Answer> IdentityServiceClient::refresh(QString refreshToken)
{
    // The token service takes a form post, not JSON, with the refresh_token grant type.
    const FormFields fields{{QStringLiteral("grant_type"), QStringLiteral("refresh_token")},
                            {QStringLiteral("refresh_token"), refreshToken}};
    const QUrl url = endpoint(m_endpoints.tokenUrl, QString());
    const SignInHttpAnswer answer = co_await m_http.postForm(url, fields);
    if (!answer.answered())
        co_return Answer{std::nullopt, answer.error, false};
    if (!answer.succeeded())
        co_return refusal(answer, QStringLiteral("refresh"));
    // Display name and e-mail stay empty here, since this reply is not read for them.
    Account account;
    account.userId = text(answer.fields, QLatin1StringView("user_id"));
    account.idToken = text(answer.fields, QLatin1StringView("id_token"));
    account.refreshToken = text(answer.fields, QLatin1StringView("refresh_token"));
    // Only the ID token is required: an empty user_id or refresh_token still yields an account.
    if (account.idToken.isEmpty())
        co_return Answer{std::nullopt, QStringLiteral("identity-service: refresh answered no ID token"),
                         false};
    co_return Answer{account, {}, false};
}
