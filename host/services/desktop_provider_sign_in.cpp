/*
 * Signs in to provider accounts and keeps the session. Browser and e-mail-link sign-ins both end
 * in keep, which writes the account to the preferences and the refresh token to the secret store
 * and caches the ID token. idToken hands out the cached token while it is younger than 55 minutes;
 * otherwise it refreshes with the stored refresh token, and a refusal or a missing token calls
 * forget, which erases what keep wrote. After every await a QPointer check turns a destroyed
 * service into a cancelled failure.
 */
#include "services/desktop_provider_sign_in.h"

#include "platform/preferences.h"
#include "services/email_sign_in_link.h"
#include "services/session_secret_store.h"

#include <QDebug>

namespace {

// A failure carries no account and the given error text.
ProviderSignIn::Account failure(QString error)
{
    return {std::nullopt, std::move(error)};
}

QString shutDown()
{
    return QStringLiteral("cancelled: the sign-in service was shut down");
}

QCoro::Task<ProviderSignIn::Account> appleUnavailable()
{
    co_return failure(
        QStringLiteral("operation-not-supported: Apple's web sign-in returns only to a secure web "
                       "address, which this desktop program cannot receive"));
}

} // namespace

DesktopProviderSignIn::DesktopProviderSignIn(Dependencies dependencies, QObject *parent)
    : ProviderSignIn(parent), m_deps(std::move(dependencies)),
      m_browser(m_http, m_deps.opener, m_deps.redirectLimit), m_identity(m_http, m_deps.settings.identity)
{}

QCoro::Task<ProviderSignIn::Account> DesktopProviderSignIn::signIn(Provider provider)
{
    switch (provider) {
    case Provider::Google:
        // Google's credential is its id_token and GitHub's its access_token, both read from the
        // browser's token answer.
        return signInWithBrowser(m_deps.settings.google, QStringLiteral("google.com"),
                                 QStringLiteral("id_token"));
    case Provider::GitHub:
        return signInWithBrowser(m_deps.settings.github, QStringLiteral("github.com"),
                                 QStringLiteral("access_token"));
    case Provider::Apple:
        break;
    }
    // Apple, and any value outside the switch, ends in the unavailable failure.
    return appleUnavailable();
}

void DesktopProviderSignIn::cancelSignIn()
{
    m_browser.cancel();
}

QCoro::Task<ProviderSignIn::Account>
DesktopProviderSignIn::signInWithBrowser(OAuthClient client, QString providerId, QString credentialKey)
{
    // After each await, members are touched only if this object still exists.
    QPointer<DesktopProviderSignIn> self(this);
    const BrowserAuthorization::Outcome authorized = co_await m_browser.run(client);
    if (!self)
        co_return failure(shutDown());
    if (!authorized.error.isEmpty())
        co_return failure(authorized.error);
    // A missing key reads as an empty string and fails here.
    const QString credential = authorized.tokens.value(credentialKey).toString();
    if (credential.isEmpty())
        co_return failure(QStringLiteral("invalid-credential: the provider answered no ") + credentialKey);

    // The credential and provider id go form-encoded, with the browser's redirect address passed
    // beside them.
    const QString postBody =
        formEncode({{credentialKey, credential}, {QStringLiteral("providerId"), providerId}});
    const IdentityServiceClient::Answer answer =
        co_await m_identity.signInWithIdp(postBody, authorized.redirectUri);
    if (!self)
        co_return failure(shutDown());
    if (!answer.account)
        co_return failure(answer.error);
    co_return keep(*answer.account, providerId);
}

QCoro::Task<bool> DesktopProviderSignIn::isEmailSignInLink(QString link)
{
    // A link counts when a sign-in code can be taken from it.
    co_return emailSignInCode(link).has_value();
}

QCoro::Task<ProviderSignIn::Account> DesktopProviderSignIn::signInWithEmailLink(QString email, QString link)
{
    const std::optional<QString> code = emailSignInCode(link);
    if (!code)
        co_return failure(QStringLiteral("invalid-action-code: not an e-mail sign-in link"));
    QPointer<DesktopProviderSignIn> self(this);
    const IdentityServiceClient::Answer answer = co_await m_identity.signInWithEmailLink(email, *code);
    if (!self)
        co_return failure(shutDown());
    if (!answer.account)
        co_return failure(answer.error);
    co_return keep(*answer.account, QStringLiteral("emailLink"));
}

ProviderSignIn::Account DesktopProviderSignIn::keep(const IdentityServiceClient::Account &account,
                                                    const QString &providerId)
{
    // Without preferences the account is not remembered between runs, though the tokens stay in
    // memory.
    if (Preferences *preferences = m_deps.preferences) {
        // An account may come without a name or address; no stale one stays beside it.
        const QList<QPair<QLatin1StringView, QString>> fields{{userIdKey, account.userId},
                                                              {displayNameKey, account.displayName},
                                                              {emailKey, account.email},
                                                              {providerKey, providerId}};
        for (const auto &[key, value] : fields) {
            // For example, an account without an e-mail address removes the address left by the
            // previous account.
            if (value.isEmpty())
                preferences->remove(key);
            else
                preferences->setString(key, value);
        }
    }
    if (m_deps.secrets)
        m_deps.secrets->store(refreshTokenKey, account.refreshToken);
    m_refreshToken = account.refreshToken;
    m_idToken = account.idToken;
    // The time comes from the injected clock, so the token's age follows that clock.
    m_idTokenAt = m_deps.now();
    qDebug().noquote() << "[ProviderSignIn] signed in through" << providerId;
    return {account.userId, {}};
}

std::optional<QString> DesktopProviderSignIn::currentUserId() const
{
    if (!m_deps.preferences)
        return std::nullopt;
    const std::optional<QString> userId = m_deps.preferences->getString(userIdKey);
    // An empty stored id counts as signed out.
    return userId && !userId->isEmpty() ? userId : std::nullopt;
}

QCoro::Task<ProviderSignIn::IdToken> DesktopProviderSignIn::idToken()
{
    // Signed out: the answer carries neither a token nor an error.
    if (!currentUserId())
        co_return IdToken{};
    // Example: a token from 10:00 is handed out at 10:54, but at 10:55 it is refreshed.
    if (m_idToken && m_idTokenAt.addSecs(std::chrono::seconds(idTokenRefreshAge).count()) > m_deps.now())
        co_return IdToken{m_idToken, {}};

    QPointer<DesktopProviderSignIn> self(this);
    const std::optional<QString> refreshToken = co_await storedRefreshToken();
    if (!self)
        co_return IdToken{std::nullopt, shutDown()};
    if (!refreshToken) {
        qDebug() << "[ProviderSignIn] no refresh token is stored; the account is signed out";
        forget();
        co_return IdToken{std::nullopt, QStringLiteral("user-token-expired: no refresh token is stored")};
    }
    // Kept in memory, so the next refresh skips the store.
    m_refreshToken = refreshToken;
    const IdentityServiceClient::Answer answer = co_await m_identity.refresh(*refreshToken);
    if (!self)
        co_return IdToken{std::nullopt, shutDown()};
    // A sign-out during the refresh discards its answer.
    if (!currentUserId())
        co_return IdToken{};
    if (!answer.account) {
        // An error that is not a refusal, such as a network failure, keeps the account and passes
        // the error on.
        if (!answer.refused)
            co_return IdToken{std::nullopt, answer.error};
        qDebug() << "[ProviderSignIn] the identity service refused the refresh; the account is signed out";
        forget();
        co_return IdToken{std::nullopt, QStringLiteral("user-token-expired: ") + answer.error};
    }
    m_idToken = answer.account->idToken;
    m_idTokenAt = m_deps.now();
    const QString renewed = answer.account->refreshToken;
    // Only a new refresh token is written; the same one is not stored again.
    if (!renewed.isEmpty() && renewed != *refreshToken) {
        m_refreshToken = renewed;
        if (m_deps.secrets)
            m_deps.secrets->store(refreshTokenKey, renewed);
    }
    co_return IdToken{m_idToken, {}};
}

QCoro::Task<std::optional<QString>> DesktopProviderSignIn::storedRefreshToken()
{
    // The copy in memory wins; the store is read only without one, and an empty stored value
    // counts as none.
    if (m_refreshToken)
        co_return std::optional<QString>(m_refreshToken);
    QPointer<SessionSecretStore> secrets = m_deps.secrets;
    if (!secrets)
        co_return std::nullopt;
    const QStringList keys{refreshTokenKey};
    const QHash<QString, QString> found = co_await secrets->load(keys);
    const QString token = found.value(refreshTokenKey);
    co_return token.isEmpty() ? std::nullopt : std::optional<QString>(token);
}

QCoro::Task<QString> DesktopProviderSignIn::signOut()
{
    // Cancelling first keeps a pending browser sign-in from finishing after the sign-out.
    m_browser.cancel();
    forget();
    co_return QString();
}

void DesktopProviderSignIn::forget()
{
    if (Preferences *preferences = m_deps.preferences) {
        for (const QLatin1StringView key : {userIdKey, displayNameKey, emailKey, providerKey})
            preferences->remove(key);
    }
    // Storing nullopt clears the saved refresh token.
    if (m_deps.secrets)
        m_deps.secrets->store(refreshTokenKey, std::nullopt);
    m_refreshToken.reset();
    m_idToken.reset();
}
