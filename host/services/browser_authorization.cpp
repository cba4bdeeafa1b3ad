/*
 * Runs one sign-in attempt: a PKCE verifier and a state are made, a loopback listener bound to
 * that state is started, and the provider's page is opened through the opener. A redirect carrying
 * a code is exchanged at the token endpoint for the token fields. Every other path returns an
 * outcome with no tokens and an error that begins with a kind such as "cancelled" or "no-browser".
 * The listener is owned by the running attempt and observed through `m_listener`, so `cancel` can
 * end a wait.
 */
#include "services/browser_authorization.h"

#include "platform/url_opener.h"
#include "services/loopback_redirect_listener.h"
#include "services/sign_in_http.h"
#include "utils/signal_awaiter.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QRandomGenerator>

#include <array>
#include <memory>

namespace {

// 256 random bits in unreserved characters only (43 of them), as PKCE and state values must be.
QString randomToken()
{
    std::array<quint32, 8> words;
    // Fills the words from the operating system's random source, not a seeded generator, because
    // these values guard the sign-in.
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(words.data()), sizeof(words))
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString challengeFor(const QString &verifier)
{
    // The S256 challenge is base64url of SHA-256 over the verifier's bytes; `toLatin1` is exact
    // because the verifier holds only ASCII characters.
    return QString::fromLatin1(QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString value(const QUrlQuery &query, const QString &key)
{
    // Percent escapes are undone, so "access_denied" compares as plain text and the code is sent
    // on unescaped.
    return query.queryItemValue(key, QUrl::FullyDecoded);
}

BrowserAuthorization::Outcome failed(QString error)
{
    return {{}, {}, std::move(error)};
}

} // namespace

BrowserAuthorization::BrowserAuthorization(SignInHttp &http, QPointer<UrlOpener> opener,
                                           std::chrono::milliseconds redirectLimit, QObject *parent)
    : QObject(parent), m_http(http), m_opener(std::move(opener)), m_redirectLimit(redirectLimit)
{}

void BrowserAuthorization::cancel()
{
    // Stops a waiting listener, so the attempt awaiting it returns "cancelled".
    if (m_listener)
        m_listener->cancel();
}

QCoro::Task<BrowserAuthorization::Outcome> BrowserAuthorization::run(OAuthClient client)
{
    // An earlier attempt that is still waiting is ended first, so only one listener waits at a
    // time.
    cancel();
    // The object may be destroyed while the coroutine is suspended; `self` is checked after each
    // await.
    QPointer<BrowserAuthorization> self(this);
    QPointer<UrlOpener> opener = m_opener;
    if (!opener)
        co_return failed(QStringLiteral("no-browser: no service opens web addresses"));
    const QString verifier = randomToken();
    const QString state = randomToken();
    // The attempt's frame owns the listener; `m_listener` becomes null when the frame destroys it
    // at the end of the attempt.
    auto listener = std::make_unique<LoopbackRedirectListener>();
    // The state lets the listener take only this attempt's redirect.
    if (!listener->listen(m_redirectLimit, state))
        co_return failed(QStringLiteral("internal-error: no loopback port for the redirect"));
    m_listener = listener.get();

    // The same address goes into the authorization request and the token exchange, and the
    // provider expects the two to match.
    const QUrl redirectUri = listener->redirectUri();
    QUrl authorization = client.authorizationUrl;
    authorization.setQuery(formEncode({{QStringLiteral("client_id"), client.clientId},
                                       {QStringLiteral("redirect_uri"), redirectUri.toString()},
                                       {QStringLiteral("response_type"), QStringLiteral("code")},
                                       {QStringLiteral("scope"), client.scope},
                                       {QStringLiteral("state"), state},
                                       {QStringLiteral("code_challenge"), challengeFor(verifier)},
                                       {QStringLiteral("code_challenge_method"), QStringLiteral("S256")}}),
                           QUrl::StrictMode);
    const QString noBrowser = QStringLiteral("no-browser: the system browser could not be opened");
    // An opener that ends with an error opened no browser: no redirect will come.
    const auto openerFailed = std::make_shared<bool>(false);
    // If the listener is already gone, the callback only sets the flag.
    const auto stopWaiting = [openerFailed, waiting = QPointer(listener.get())] {
        *openerFailed = true;
        if (waiting)
            waiting->cancel();
    };
    // A false return means the opener failed at once; a later failure comes through `stopWaiting`
    // instead.
    if (!opener->openUrl(authorization, stopWaiting)) {
        qDebug().noquote() << "[ProviderSignIn]" << client.name << "sign-in: no browser could be opened";
        co_return failed(noBrowser);
    }
    qDebug().noquote() << "[ProviderSignIn]" << client.name
                       << "sign-in: waiting in the browser, redirect to port" << redirectUri.port();

    // Resumes from the event loop, never inside `cancel` or the listener's own signal.
    const std::optional<LoopbackRedirectListener::Result> redirect =
        co_await awaitSignal(listener.get(), &LoopbackRedirectListener::ended);
    if (!self)
        co_return failed(QStringLiteral("cancelled: the sign-in was shut down"));
    if (!redirect || redirect->ending != LoopbackRedirectListener::Ending::Redirected) {
        // A cancel caused by the opener's failure is told apart from a user cancel or a time-out.
        if (*openerFailed) {
            qDebug().noquote() << "[ProviderSignIn]" << client.name << "sign-in: the opener found no browser";
            co_return failed(noBrowser);
        }
        const bool timedOut = redirect && redirect->ending == LoopbackRedirectListener::Ending::TimedOut;
        qDebug().noquote() << "[ProviderSignIn]" << client.name << "sign-in"
                           << (timedOut ? "timed out without a redirect" : "cancelled");
        co_return failed(timedOut ? QStringLiteral("cancelled: no answer from the browser in time")
                                  : QStringLiteral("cancelled: ended before the browser came back"));
    }
    // The listener took only the redirect with this attempt's state.
    const QUrlQuery &answer = redirect->query;
    if (answer.hasQueryItem(QStringLiteral("error"))) {
        const QString error = value(answer, QStringLiteral("error"));
        qDebug().noquote() << "[ProviderSignIn]" << client.name << "sign-in: the provider answered" << error;
        // The member said no at the provider.
        if (error == QLatin1StringView("access_denied"))
            co_return failed(QStringLiteral("cancelled: consent was denied at the provider"));
        co_return failed(QStringLiteral("provider-error: ") + error);
    }
    const QString code = value(answer, QStringLiteral("code"));
    if (code.isEmpty())
        co_return failed(QStringLiteral("invalid-redirect: the redirect carries no code"));

    // The verifier proves that this client made the challenge sent with the authorization request.
    const FormFields exchange{{QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
                              {QStringLiteral("code"), code},
                              {QStringLiteral("redirect_uri"), redirectUri.toString()},
                              {QStringLiteral("client_id"), client.clientId},
                              {QStringLiteral("client_secret"), client.clientSecret},
                              {QStringLiteral("code_verifier"), verifier}};
    const SignInHttpAnswer tokens = co_await m_http.postForm(client.tokenUrl, exchange);
    if (!self)
        co_return failed(QStringLiteral("cancelled: the sign-in was shut down"));
    // No HTTP answer came, so the transport error goes back as it is.
    if (!tokens.answered())
        co_return failed(tokens.error);
    // Some providers answer a refusal with status 200 and an "error" field.
    const QString refusal = tokens.fields.value(QLatin1StringView("error")).toString();
    // A status 400 without an "error" field reads "(400)"; a status 200 with "invalid_grant" reads
    // "(invalid_grant)".
    if (!tokens.succeeded() || !refusal.isEmpty()) {
        qDebug().noquote() << "[ProviderSignIn]" << client.name
                           << "token endpoint refused the code:" << tokens.status << refusal;
        co_return failed(QStringLiteral("invalid-grant: the provider refused the code (%1)")
                             .arg(refusal.isEmpty() ? QString::number(tokens.status) : refusal));
    }
    // Success carries the full token answer and the redirect address; the error stays empty.
    co_return Outcome{tokens.fields, redirectUri, {}};
}
