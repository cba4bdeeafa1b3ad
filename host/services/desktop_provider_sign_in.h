#pragma once

#include "platform/provider_sign_in.h"
#include "services/browser_authorization.h"
#include "services/identity_service_client.h"
#include "services/sign_in_http.h"

#include <QDateTime>
#include <QPointer>

#include <chrono>
#include <functional>

class Preferences;
class SessionSecretStore;
class UrlOpener;

// Provider sign-in on this desktop. Google and GitHub sign in through the system browser; their
// credential, or the code of an e-mail sign-in link, is exchanged at the identity service for
// the provider account, whose ID token the app server takes. The account outlives restarts: the
// member in the preferences, the refresh token in the session secret store (the keyring, or the
// owner-only file where none answers). Apple's web flow returns only to a secure web address,
// which a desktop program cannot receive, so Apple keeps failing here.
class DesktopProviderSignIn : public ProviderSignIn
{
    Q_OBJECT
public:
    // The signed-in account between runs.
    static constexpr QLatin1StringView userIdKey{"provider_user_id"};
    static constexpr QLatin1StringView displayNameKey{"provider_display_name"};
    static constexpr QLatin1StringView emailKey{"provider_email"};
    static constexpr QLatin1StringView providerKey{"provider_id"};
    static constexpr QLatin1StringView refreshTokenKey{"provider_refresh_token"};
    // An ID token older than this is refreshed before it is handed out.
    static constexpr std::chrono::minutes idTokenRefreshAge{55};

    struct Settings
    {
        OAuthClient google;
        OAuthClient github;
        IdentityServiceClient::Endpoints identity;
    };

    struct Dependencies
    {
        Settings settings;
        QPointer<Preferences> preferences;
        QPointer<SessionSecretStore> secrets;
        QPointer<UrlOpener> opener;
        // How long the browser may take to come back.
        std::chrono::milliseconds redirectLimit = std::chrono::minutes(5);
        std::function<QDateTime()> now = &QDateTime::currentDateTimeUtc;
    };

    explicit DesktopProviderSignIn(Dependencies dependencies, QObject *parent = nullptr);

    QCoro::Task<Account> signIn(Provider provider) override;
    bool offers(Provider provider) const override { return provider != Provider::Apple; }
    void cancelSignIn() override;
    QCoro::Task<bool> isEmailSignInLink(QString link) override;
    QCoro::Task<Account> signInWithEmailLink(QString email, QString link) override;
    std::optional<QString> currentUserId() const override;
    QCoro::Task<IdToken> idToken() override;
    QCoro::Task<QString> signOut() override;

private:
    QCoro::Task<Account> signInWithBrowser(OAuthClient client, QString providerId, QString credentialKey);
    Account keep(const IdentityServiceClient::Account &account, const QString &providerId);
    QCoro::Task<std::optional<QString>> storedRefreshToken();
    void forget();

    Dependencies m_deps;
    SignInHttp m_http;
    BrowserAuthorization m_browser;
    IdentityServiceClient m_identity;
    // The ID token of this run and when it came; none after a start.
    std::optional<QString> m_idToken;
    QDateTime m_idTokenAt;
    std::optional<QString> m_refreshToken;
};
