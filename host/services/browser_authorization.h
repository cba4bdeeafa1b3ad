#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <chrono>

class LoopbackRedirectListener;
class SignInHttp;
class UrlOpener;

// A provider's OAuth client for native apps, as the provider issued it. The installed-app
// secret is not confidential; providers still ask for it at their token endpoint.
struct OAuthClient
{
    QString name;
    QUrl authorizationUrl;
    QUrl tokenUrl;
    QString clientId;
    QString clientSecret;
    QString scope;
};

// The authorisation-code flow of OAuth 2.0 for native apps: the provider's page in the system
// browser, the redirect caught on the loopback interface, PKCE (S256) and a random state, and
// the code traded at the provider's token endpoint. One attempt at a time: a new one ends the
// running one as cancelled.
class BrowserAuthorization : public QObject
{
    Q_OBJECT
public:
    struct Outcome
    {
        // The token endpoint's answer ("id_token", "access_token", ...); empty on failure.
        QJsonObject tokens;
        // Where the provider sent the browser back to.
        QUrl redirectUri;
        // Empty on success; a time-out or `cancel` says "cancelled".
        QString error;
    };

    BrowserAuthorization(SignInHttp &http, QPointer<UrlOpener> opener,
                         std::chrono::milliseconds redirectLimit, QObject *parent = nullptr);

    QCoro::Task<Outcome> run(OAuthClient client);
    void cancel();

private:
    SignInHttp &m_http;
    QPointer<UrlOpener> m_opener;
    std::chrono::milliseconds m_redirectLimit;
    QPointer<LoopbackRedirectListener> m_listener;
};
