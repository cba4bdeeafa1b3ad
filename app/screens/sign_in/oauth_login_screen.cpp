/*
 * Runs provider sign-ins and e-mail-link sign-ins for one page. Every attempt goes through signIn,
 * which sets m_running (making busy() true), awaits the service's outcome, and then either records
 * an error text or navigates on. It navigates to the target directly, or to the pseudonym choice
 * first. Incoming links are checked with isEmailSignInLink; the address comes from the pending
 * preference, else from the fallback read at construction, else from a dialog that confirmEmail
 * answers. m_awaiting counts the actions still unanswered, so that closing the page can cancel
 * them.
 */
#include "screens/sign_in/oauth_login_screen.h"

#include "navigation/app_locations.h"
#include "navigation/in_app_location.h"
#include "navigation/router.h"
#include "platform/app_links.h"
#include "platform/preferences.h"

#include <QDebug>

OAuthLoginScreenState::OAuthLoginScreenState(Dependencies dependencies, std::optional<QString> next,
                                             QObject *parent)
    : QObject(parent), m_deps(std::move(dependencies)), m_next(std::move(next))
{
    // canGoBack reads router.canPop, so router changes are forwarded to let QML re-read it.
    connect(&m_deps.router, &Router::changed, this, &OAuthLoginScreenState::changed);
    // Read once here; handleLink reads the preference again for each link and falls back to this
    // value only when the preference is empty.
    if (m_deps.preferences)
        m_fallbackEmail = m_deps.preferences->getString(OAuthService::emailPendingKey).value_or(QString());
    if (!m_deps.links)
        return;
    // The link that launched the program is taken here, so it is handled once; later links arrive
    // through linkReceived.
    if (const std::optional<QString> link = m_deps.links->takeInitialLink())
        handleLink(*link);
    // Bound to this page: links that arrive after it closed reach nobody.
    connect(m_deps.links, &AppLinks::linkReceived, this, [this](const QString &link) { handleLink(link); });
}

OAuthLoginScreenState::~OAuthLoginScreenState()
{
    // A positive count means an action was still awaited when the page closed; signIn returns
    // without touching this object once it is gone.
    if (m_awaiting > 0)
        m_deps.oauth.cancelSignIn();
}

// Substring checks in a fixed order, so an error containing both "network" and "canceled" gets the
// network text.
QString OAuthLoginScreenState::errorTextFor(const QString &error)
{
    if (error.contains(QLatin1StringView("network")))
        return QStringLiteral("Keine Netzwerkverbindung.");
    if (error.contains(QLatin1StringView("canceled")) || error.contains(QLatin1StringView("cancelled")))
        return QStringLiteral("Anmeldung abgebrochen.");
    if (error.contains(QLatin1StringView("account-exists")))
        return QStringLiteral("Konto mit anderer Methode verknüpft.");
    if (error.contains(QLatin1StringView("popup_closed")))
        return QStringLiteral("Fenster geschlossen.");
    if (error.contains(QLatin1StringView("no-browser")))
        return QStringLiteral("Kein Browser gefunden.");
    return QStringLiteral("Anmeldung fehlgeschlagen. Bitte erneut versuchen.");
}

bool OAuthLoginScreenState::canGoBack() const
{
    return m_deps.router.canPop();
}

void OAuthLoginScreenState::signInWithGoogle()
{
    // The busy guard makes a second tap during a running sign-in do nothing.
    if (!busy())
        signIn(QStringLiteral("google"), [this] { return m_deps.oauth.signInWithGoogle(); });
}

void OAuthLoginScreenState::signInWithGitHub()
{
    if (!busy())
        signIn(QStringLiteral("github"), [this] { return m_deps.oauth.signInWithGitHub(); });
}

void OAuthLoginScreenState::signInWithApple()
{
    if (!busy())
        signIn(QStringLiteral("apple"), [this] { return m_deps.oauth.signInWithApple(); });
}

// No busy check here; both callers check busy() before calling. The lambda captures the service
// pointer and its own copies of the strings, not this.
void OAuthLoginScreenState::signInWithLink(const QString &address, const QString &link)
{
    OAuthService *oauth = &m_deps.oauth;
    signIn(QStringLiteral("emaillink"),
           [oauth, address, link] { return oauth->signInWithEmailLink(address, link); });
}

void OAuthLoginScreenState::confirmEmail(const QString &address)
{
    // The dialog closes first, so an empty or blank address only closes it.
    m_emailDialogOpen = false;
    emit changed();
    const QString trimmed = address.trimmed();
    if (!trimmed.isEmpty() && !busy())
        signInWithLink(trimmed, m_dialogLink);
}

void OAuthLoginScreenState::dismissEmailDialog()
{
    if (!m_emailDialogOpen)
        return;
    m_emailDialogOpen = false;
    emit changed();
}

void OAuthLoginScreenState::back()
{
    m_deps.router.back();
}

QCoro::Task<> OAuthLoginScreenState::signIn(QString provider,
                                            std::function<QCoro::Task<OAuthService::Outcome>()> action)
{
    // A non-empty provider makes busy() true, which blocks the buttons and incoming links until
    // this attempt ends.
    m_running = provider;
    m_error.clear();
    emit changed();
    // The page may be deleted while the action is awaited; self turns null then, and nothing of
    // this object is used after that.
    QPointer<OAuthLoginScreenState> self(this);
    Router &router = m_deps.router;
    ++m_awaiting;
    // The count rises before the await, so a destructor that runs during it sees a pending action
    // and cancels it.
    const OAuthService::Outcome outcome = co_await action();
    if (!self)
        co_return;
    --m_awaiting;
    // An ok outcome with no value counts as a cancel and gets the cancel text, not a provider
    // error.
    if (!outcome.ok() || !outcome.value()) {
        m_running.clear();
        m_error = outcome.ok() ? QStringLiteral("Anmeldung abgebrochen.") : errorTextFor(outcome.error());
        emit changed();
        co_return;
    }
    // The running mark stays while the page is replaced.
    const QString target = inAppLocation(m_next);
    // The pseudonym page gets the original target as its own next location.
    if (outcome.value()->needsPseudonym)
        router.go(AppLocations::choosePseudonym, target);
    else
        router.go(target);
}

QCoro::Task<> OAuthLoginScreenState::handleLink(QString link)
{
    // Any program can hand us a link: one that arrives while a sign-in runs must not start a
    // second one that replaces the session the member is signing in to. It is dropped; the member
    // can open it again afterwards.
    if (busy()) {
        qDebug() << "[OAuthLoginScreen] a sign-in runs: the incoming link is ignored";
        co_return;
    }
    QPointer<OAuthLoginScreenState> self(this);
    // After the await the page may be gone, or a button may have started a sign-in meanwhile; the
    // busy check is repeated for that reason.
    const bool emailLink = co_await m_deps.oauth.isEmailSignInLink(link);
    if (!self || !emailLink || self->busy())
        co_return;
    // Read now, so an address saved after the page opened takes precedence over the fallback.
    const QString pending =
        m_deps.preferences ? m_deps.preferences->getString(OAuthService::emailPendingKey).value_or(QString())
                           : QString();
    const QString address = pending.isEmpty() ? m_fallbackEmail : pending;
    if (!address.isEmpty()) {
        signInWithLink(address, link);
        co_return;
    }
    m_running.clear();
    // Kept for confirmEmail, which signs in with it once an address is typed.
    m_dialogLink = link;
    m_emailDialogOpen = true;
    emit changed();
}
