/*
 * Signs in through a ProviderSignIn, trades the provider's id token for the app server's session,
 * and hands that session to LocalSession; it also sets the pseudonym and signs out. Each provider
 * button and the e-mail link end in exchangeToken, which posts the id token with this
 * installation's device id to /auth/oauth and begins the provider session on a well-formed answer.
 * Failures with a message return Outcome::failure; this object going away or the server refusing
 * the exchange return a success without a session, so no error is shown.
 */
#include "services/session/oauth_service.h"

#include "api/app_server.h"
#include "platform/platform_registry.h"
#include "platform/preferences.h"
#include "platform/session_keys.h"
#include "services/chat/chat_service.h"
#include "services/session/desktop_auth.h"
#include "services/session/device_id.h"
#include "services/session/local_session.h"

#include <QDebug>
#include <QJsonObject>

namespace {

// The error text used wherever no provider sign-in service is wired.
QString missingProvider()
{
    return PlatformRegistry::missingServiceError(QString::fromLatin1(ProviderSignIn::serviceName));
}

// No session, and no error to show either.
OAuthService::Outcome noSession()
{
    return OAuthService::Outcome::success(std::nullopt);
}

} // namespace

OAuthService::OAuthService(Dependencies dependencies, QObject *parent)
    : QObject(parent), m_deps(std::move(dependencies))
{}

// Each provider entry point is signInWith with its provider value.
QCoro::Task<OAuthService::Outcome> OAuthService::signInWithGoogle()
{
    return signInWith(ProviderSignIn::Provider::Google);
}

QCoro::Task<OAuthService::Outcome> OAuthService::signInWithGitHub()
{
    return signInWith(ProviderSignIn::Provider::GitHub);
}

QCoro::Task<OAuthService::Outcome> OAuthService::signInWithApple()
{
    return signInWith(ProviderSignIn::Provider::Apple);
}

bool OAuthService::offersApple() const
{
    // The option shows only when a provider exists and offers it.
    return m_deps.provider && m_deps.provider->offers(ProviderSignIn::Provider::Apple);
}

void OAuthService::cancelSignIn()
{
    if (m_deps.provider)
        m_deps.provider->cancelSignIn();
}

QCoro::Task<OAuthService::Outcome> OAuthService::signInWith(ProviderSignIn::Provider provider)
{
    QPointer<ProviderSignIn> signIn = m_deps.provider;
    if (!signIn)
        co_return Outcome::failure(missingProvider());
    QPointer<OAuthService> self(this);
    const ProviderSignIn::Account account = co_await signIn->signIn(provider);
    // If this service went during the provider's dialog, the account is dropped as no session.
    if (!self)
        co_return noSession();
    // An account without an error goes on; exchangeToken turns one without a user id into no
    // session.
    if (!account.error.isEmpty())
        co_return Outcome::failure(account.error);
    co_return co_await exchangeToken(account);
}

QCoro::Task<bool> OAuthService::isEmailSignInLink(QString link)
{
    QPointer<ProviderSignIn> signIn = m_deps.provider;
    // Without a provider no link is recognized.
    if (!signIn)
        co_return false;
    co_return co_await signIn->isEmailSignInLink(link);
}

QCoro::Task<OAuthService::Outcome> OAuthService::signInWithEmailLink(QString email, QString link)
{
    QPointer<ProviderSignIn> signIn = m_deps.provider;
    if (!signIn)
        co_return Outcome::failure(missingProvider());
    QPointer<OAuthService> self(this);
    const ProviderSignIn::Account account = co_await signIn->signInWithEmailLink(email, link);
    if (!self)
        co_return noSession();
    if (!account.error.isEmpty())
        co_return Outcome::failure(account.error);
    // The pending e-mail key goes once the provider accepted the link, before the exchange, so it
    // is removed even if the exchange fails.
    if (Preferences *preferences = m_deps.session.preferences())
        preferences->remove(emailPendingKey);
    co_return co_await exchangeToken(account);
}

QCoro::Task<OAuthService::Outcome> OAuthService::exchangeToken(ProviderSignIn::Account account)
{
    // No provider user id: nothing to exchange and no error to show.
    if (!account.userId)
        co_return noSession();
    QPointer<ProviderSignIn> signIn = m_deps.provider;
    Preferences *preferences = m_deps.session.preferences();
    if (!signIn)
        co_return Outcome::failure(missingProvider());
    if (!preferences)
        co_return Outcome::failure(
            PlatformRegistry::missingServiceError(QString::fromLatin1(Preferences::serviceName)));
    QPointer<OAuthService> self(this);
    const ProviderSignIn::IdToken idToken = co_await signIn->idToken();
    if (!self)
        co_return noSession();
    if (!idToken.error.isEmpty())
        co_return Outcome::failure(idToken.error);

    // Obtained only here, so a failed provider step never creates a device id.
    const QString deviceId = DeviceId::obtain(*preferences);
    // idToken is sent as JSON null when the provider returned no token.
    const RequestOptions options{.method = "POST",
                                 .url = m_deps.server.url(QStringLiteral("/auth/oauth")),
                                 .body =
                                     QJsonObject{{QStringLiteral("idToken"),
                                                  idToken.token ? QJsonValue(*idToken.token) : QJsonValue()},
                                                 {QStringLiteral("deviceId"), deviceId}},
                                 .authenticated = false,
                                 .successStatus = 200,
                                 .deadline = 15s};
    const RequestResult exchanged = co_await m_deps.server.send(options);
    if (!self)
        co_return noSession();
    // A failed or non-object answer becomes an empty object, which the checks below reject.
    const ApiResult<QJsonObject> answer = exchanged.object();
    const QJsonObject fields = answer.ok() ? answer.value() : QJsonObject();
    const QJsonValue token = fields.value(QLatin1StringView("token"));
    const QJsonValue userId = fields.value(QLatin1StringView("userId"));
    // Both must be JSON strings: a numeric userId counts as a refusal, is logged with the status
    // and returns no session.
    if (!token.isString() || !userId.isString()) {
        qDebug() << "[OAuthService] token exchange refused, status" << exchanged.status;
        co_return noSession();
    }
    const OAuthResult result{.token = token.toString(),
                             .userId = userId.toString(),
                             .needsPseudonym =
                                 fields.value(QLatin1StringView("needsPseudonym")).toBool(false)};
    // A missing displayName gives an empty string, which beginProviderSession does not store.
    const QString displayName = fields.value(QLatin1StringView("displayName")).toString();
    // The new session is stored once this returns, whatever the chat service did.
    co_await m_deps.session.beginProviderSession(result, *account.userId, displayName);
    co_return Outcome::success(result);
}

QCoro::Task<bool> OAuthService::setPseudonym(QString pseudonym)
{
    const RequestOptions options{.method = "POST",
                                 .url = m_deps.server.url(QStringLiteral("/auth/set-pseudonym")),
                                 .body = QJsonObject{{QStringLiteral("pseudonym"), pseudonym}},
                                 .authenticated = true,
                                 .successStatus = 200,
                                 .deadline = 10s};
    LocalSession &session = m_deps.session;
    const RequestResult result = co_await m_deps.server.send(options);
    const ApiResult<QJsonObject> answer = result.object();
    const QJsonValue displayName =
        answer.ok() ? answer.value().value(QLatin1StringView("displayName")) : QJsonValue();
    // A failed request, or an answer without a string displayName, returns false and stores
    // nothing.
    if (!displayName.isString())
        co_return false;
    // The name the server answered is stored, not the one sent.
    session.store(SessionKeys::beerDisplayName, displayName.toString());
    co_return true;
}

QCoro::Task<> OAuthService::signOut()
{
    qDebug() << "[OAuthService] signOut start";
    LocalSession &session = m_deps.session;
    QPointer<ProviderSignIn> signIn = m_deps.provider;
    // The chat's session ends first, as endSession expects.
    session.chat().clearSession();

    Preferences *preferences = session.preferences();
    // Token and device id are read before anything is removed, because endSession deletes the
    // token.
    const std::optional<QString> token =
        preferences ? preferences->getString(SessionKeys::token) : std::nullopt;
    const std::optional<QString> deviceId =
        preferences ? preferences->getString(SessionKeys::deviceId) : std::nullopt;
    // The server is asked to drop this device only with a non-empty token and a stored device id;
    // its answer is not checked, and the 5 s deadline bounds the wait.
    if (token && !token->isEmpty() && deviceId) {
        const RequestOptions options{.method = "DELETE",
                                     .url = m_deps.server.url(QStringLiteral("/auth/device")),
                                     .body = QJsonObject{{QStringLiteral("deviceId"), *deviceId}},
                                     .authenticated = true,
                                     .deadline = 5s};
        co_await m_deps.server.send(options);
    }

    // A provider sign-out error, or no provider at all, is only logged; the local sign-out goes
    // on.
    if (signIn) {
        const QString error = co_await signIn->signOut();
        if (!error.isEmpty())
            qDebug().noquote() << "[OAuthService] ProviderSignIn.signOut error (ignored):" << error;
    } else {
        qDebug().noquote() << "[OAuthService] ProviderSignIn.signOut error (ignored):" << missingProvider();
    }

    // SignOut removes only the session keys and drafts, so the device id survives for the next
    // sign-in.
    co_await session.endSession(LocalSession::Ending::SignOut);
    qDebug() << "[OAuthService] signOut done, prefs cleared";
}
