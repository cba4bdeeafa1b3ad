#pragma once

#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <optional>

class SignInHttp;

// The identity service that holds the members' provider accounts, through its REST interface:
// sign-in with a provider's credential or with an e-mail link's one-time code, and the token
// service that refreshes an account's ID token.
class IdentityServiceClient
{
public:
    struct Endpoints
    {
        // Base of "accounts:..." calls, e.g. "https://identity.example/v1".
        QUrl accountsUrl;
        // The token service's refresh endpoint.
        QUrl tokenUrl;
        QString apiKey;
    };

    struct Account
    {
        QString userId;
        QString idToken;
        QString refreshToken;
        QString displayName;
        QString email;
    };

    // A signed-in account, or the error text. `refused` is true when the service answered with
    // a refusal (a bad credential or code, a revoked account), false for a transport failure.
    struct Answer
    {
        std::optional<Account> account;
        QString error;
        bool refused = false;
    };

    IdentityServiceClient(SignInHttp &http, Endpoints endpoints);

    // `postBody` is "id_token=..." or "access_token=..." with "&providerId=...".
    QCoro::Task<Answer> signInWithIdp(QString postBody, QUrl requestUri);
    QCoro::Task<Answer> signInWithEmailLink(QString email, QString oobCode);
    // The answer's account holds the new ID token and refresh token and the user id only.
    QCoro::Task<Answer> refresh(QString refreshToken);

private:
    QUrl endpoint(const QUrl &base, const QString &method) const;

    SignInHttp &m_http;
    Endpoints m_endpoints;
};
