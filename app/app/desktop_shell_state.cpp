/*
 * Holds the desktop shell's state for its view: the rail's destinations and selected row, the
 * active chat shown by the chats and members panels, the left panel's chat or events list, the
 * full radio player, and the logout and sign-in-again flows. It follows the router: on each change
 * while the shell is active it reselects the rail row, sets the active chat, emits pathChanged and
 * swaps the left panel's list. Static helpers map a shell path to a rail index, a chat id, an
 * event slug and a right-panel mode. afterFirstFrame starts the chat service and loads RSVPs once
 * a stored token exists.
 */
#include "app/desktop_shell_state.h"

#include "app/built_radio_stations.h"
#include "navigation/app_locations.h"
#include "navigation/dialog_host.h"
#include "navigation/router.h"
#include "navigation/unsent_texts_warning.h"
#include "platform/preferences.h"
#include "platform/session_keys.h"
#include "providers/app_providers.h"
#include "providers/radio_notifier.h"
#include "providers/rsvp_notifier.h"
#include "screens/chat/chat_list_screen.h"
#include "screens/events/events_screen.h"
#include "services/chat/chat_service.h"
#include "services/session/desktop_auth.h"
#include "services/session/local_session.h"
#include "services/session/oauth_service.h"
#include "services/session/signed_in_account.h"
#include "theme/app_icons.h"
#include "widgets/radio_full_player.h"

#include <QDebug>

namespace {

// The rail, top to bottom.
QList<RailDestinationModel::Destination> railDestinations()
{
    return {
        {QStringLiteral("Home"), AppLocations::home, AppIcons::home(), {}},
        {QStringLiteral("Events"), AppLocations::events, AppIcons::calendar(), {}},
        {QStringLiteral("Orte"), AppLocations::locations, AppIcons::mapMarker(), {}},
        {QStringLiteral("Chats"), AppLocations::chats, AppIcons::message(), AppIcons::messageOutline()},
    };
}

} // namespace

// The chats state reads m_ownName through a lambda, so it sees the name that afterFirstFrame sets
// later.
DesktopShellState::DesktopShellState(Dependencies dependencies, QObject *parent)
    : QObject(parent), m_deps(std::move(dependencies)), m_chats({.chat = m_deps.chat,
                                                                 .ownName = [this] { return m_ownName; },
                                                                 .openCallPage = m_deps.openCallPage}),
      m_membersPanel({.chat = m_deps.chat, .showProfileSheet = m_deps.showProfileSheet})
{
    // The destinations come before the selected row, because setSelectedRow indexes into them.
    m_destinations.setDestinations(railDestinations());
    followActiveChat();
    m_destinations.setSelectedRow(selectedIndex());
    // The mini player's radio state: made with the shell, it starts the now-playing poll.
    m_deps.container.read(radioProvider);
    // Changes while the shell is not active are ignored, so the rail, the chat and the panels keep
    // what they showed last.
    connect(&m_deps.router, &Router::changed, this, [this] {
        if (!m_deps.router.shellActive())
            return;
        m_destinations.setSelectedRow(selectedIndex());
        followActiveChat();
        emit pathChanged();
        followLeftPanelMode();
    });
    // Called once at construction, so the left panel has its list before the first router change.
    followLeftPanelMode();
    // The session is optional; without it no refusal signal is connected and sessionRefused()
    // stays false.
    if (m_deps.session)
        connect(m_deps.session, &LocalSession::sessionRefusedChanged, this,
                &DesktopShellState::sessionRefusedChanged);
}

// Returns a row in railDestinations' order; an events or "/bands" path gives 1, and any path that
// matches nothing falls back to row 0, Home.
int DesktopShellState::selectedIndexFor(const QString &path)
{
    if (path.startsWith(AppLocations::events) || path.startsWith(QLatin1StringView("/bands")))
        return 1;
    if (path.startsWith(AppLocations::locations))
        return 2;
    if (path.startsWith(AppLocations::chats) || AppLocations::chatIdIn(path))
        return 3;
    return 0;
}

std::optional<QString> DesktopShellState::activeChatIdFromPath(const QString &path)
{
    // Decoded, as the conversation receives it.
    return AppLocations::chatIdIn(path);
}

bool DesktopShellState::showEventsListFor(const QString &path)
{
    return path.startsWith(AppLocations::events) || path.startsWith(QLatin1StringView("/bands"));
}

std::optional<QString> DesktopShellState::selectedEventSlugFor(const QString &path)
{
    return AppLocations::eventSlugIn(path);
}

DesktopShellState::RightPanelMode DesktopShellState::rightPanelModeFor(const QString &path)
{
    // A chat id in the path wins; home is an exact match, so a deeper path under home gets the
    // Context mode.
    if (activeChatIdFromPath(path))
        return RightPanelMode::ActiveChat;
    if (path == AppLocations::home)
        return RightPanelMode::RunningCalls;
    return RightPanelMode::Context;
}

QString DesktopShellState::path() const
{
    return m_deps.router.shellPath();
}

void DesktopShellState::selectDestination(int index)
{
    // An empty location, with no destination at that row, leaves the route unchanged.
    const QString location = m_destinations.location(index);
    if (!location.isEmpty())
        m_deps.router.go(location);
}

void DesktopShellState::openSettings()
{
    m_deps.router.push(AppLocations::settings);
}

void DesktopShellState::openChat(const OpenChatArgs &args)
{
    m_deps.router.go(AppLocations::chat(args));
}

void DesktopShellState::selectEvent(const QString &slugOrId)
{
    m_deps.router.go(AppLocations::event(slugOrId));
}

void DesktopShellState::confirmLogout()
{
    // The coroutine starts here and is not awaited; it runs on through its dialog on its own.
    runLogout();
}

QCoro::Task<> DesktopShellState::runLogout()
{
    // Checked after each await, since the shell may be destroyed while the dialog is open.
    QPointer<DesktopShellState> self(this);
    // A named local: g++ 12 mishandles temporaries inside a co_await expression.
    ConfirmDialog dialog =
        UnsentTextsWarning::addedTo({.title = QStringLiteral("Abmelden?"),
                                     .text = QStringLiteral("Von diesem Computer ausloggen?"),
                                     .cancelLabel = QStringLiteral("Abbrechen"),
                                     .confirmLabel = QStringLiteral("Abmelden"),
                                     .destructive = true},
                                    m_deps.queuedTexts ? m_deps.queuedTexts() : 0);
    const bool confirmed = co_await m_deps.dialogs.confirm(std::move(dialog));
    if (self && confirmed)
        co_await signOutToQrLogin();
}

bool DesktopShellState::sessionRefused() const
{
    return m_deps.session && m_deps.session->sessionRefused();
}

void DesktopShellState::signInAgain()
{
    runSignInAgain();
}

QCoro::Task<> DesktopShellState::runSignInAgain()
{
    QPointer<DesktopShellState> self(this);
    // A missing counter counts as no unsent texts, and then the sign-out starts without a dialog.
    const qsizetype unsent = m_deps.queuedTexts ? m_deps.queuedTexts() : 0;
    if (unsent > 0) {
        // Nothing queued is removed without this confirmation.
        ConfirmDialog dialog{.title = QStringLiteral("Neu anmelden"),
                             .text = UnsentTextsWarning::line(unsent),
                             .cancelLabel = QStringLiteral("Abbrechen"),
                             .confirmLabel = QStringLiteral("Trotzdem abmelden"),
                             .destructive = true};
        const bool confirmed = co_await m_deps.dialogs.confirm(std::move(dialog));
        if (!self || !confirmed)
            co_return;
    }
    co_await signOutToQrLogin();
}

QCoro::Task<> DesktopShellState::signOutToQrLogin()
{
    // Stops a second sign-out, from logout or from sign-in-again, while one is still running.
    if (m_signingOut)
        co_return;
    QPointer<DesktopShellState> self(this);
    m_signingOut = true;
    Router &router = m_deps.router;
    co_await m_deps.oauth.signOut();
    if (!self)
        co_return;
    m_signingOut = false;
    // Only after the sign-out completes does the route change to the QR login.
    router.go(AppLocations::qrLogin);
}

void DesktopShellState::openPlayer()
{
    // At most one full player exists; a second open does nothing.
    if (m_player)
        return;
    const ApiResult<RadioNotifier *> radio = m_deps.container.read(radioProvider);
    // Without a radio notifier the player still opens, with a null radio and the build's station
    // table.
    RadioNotifier *notifier = radio.ok() ? radio.value() : nullptr;
    QPointer<Router> router(&m_deps.router);
    m_player = new RadioFullPlayerState({.radio = notifier,
                                         .stations = notifier ? notifier->stations() : builtRadioStations(),
                                         .container = m_deps.container,
                                         .chat = m_deps.chat,
                                         .openLocation =
                                             [router](const QString &location) {
                                                 if (router)
                                                     router->push(location);
                                             }},
                                        this);
    connect(m_player, &RadioFullPlayerState::closed, this, &DesktopShellState::playerClosed);
    qDebug().noquote() << "[DesktopShell] opening the radio player";
    emit playerChanged();
}

void DesktopShellState::playerClosed()
{
    // A second close after the first does nothing.
    if (!m_player)
        return;
    // The view lets go first; the state goes once the event loop is back.
    RadioFullPlayerState *leaving = m_player;
    m_player = nullptr;
    emit playerChanged();
    leaving->deleteLater();
}

void DesktopShellState::afterFirstFrame()
{
    // Without preferences, neither the own name nor the chat service is set up.
    if (!m_deps.preferences)
        return;
    const std::optional<QString> token = m_deps.preferences->getString(SessionKeys::token);
    const QString displayName = SignedInAccount(m_deps.preferences).displayName();
    // Compared lowercased and trimmed, so " Bar Crew " becomes "bar crew" and ownNameChanged fires
    // only when that form changes.
    const QString ownName = displayName.toLower().trimmed();
    if (ownName != m_ownName) {
        m_ownName = ownName;
        emit ownNameChanged();
    }
    // No stored token keeps the chat service stopped; an empty token starts it but loads no RSVPs.
    if (!token)
        return;
    startChatService();
    if (token->isEmpty())
        return;
    // A failed read skips loading the RSVPs.
    if (const ApiResult<RsvpNotifier *> rsvp = m_deps.container.read(rsvpProvider); rsvp.ok())
        rsvp.value()->loadAll(*token);
}

void DesktopShellState::startChatService()
{
    // Not awaited: the connection comes up in the background and reports through its streams.
    m_deps.chat.init();
}

void DesktopShellState::followActiveChat()
{
    // Decoded once, by the path's parse: an id may itself hold "%41".
    const QString chatId = activeChatIdText();
    // Both panels get the same id, so the conversation and its member list always match.
    m_chats.setActiveChatId(chatId);
    m_membersPanel.setChatId(chatId);
}

void DesktopShellState::followLeftPanelMode()
{
    // After this call at most one of the two lists exists; each is made only when its factory was
    // given.
    const bool eventsMode = showEventsList();
    // The view lets go first; a state leaving goes once the event loop is back.
    if (!eventsMode && !m_chatList && m_deps.makeChatList) {
        // The chat list shares m_chatSplit with the shell, and the shell is its parent.
        m_chatList = m_deps.makeChatList(m_chatSplit, this);
        emit chatListChanged();
    } else if (eventsMode && m_chatList) {
        ChatListScreenState *leaving = m_chatList;
        m_chatList = nullptr;
        emit chatListChanged();
        leaving->deleteLater();
    }
    if (eventsMode && !m_eventsList && m_deps.makeEventsList) {
        m_eventsList = m_deps.makeEventsList(*this, this);
        emit eventsListChanged();
    } else if (!eventsMode && m_eventsList) {
        EventsScreenState *leaving = m_eventsList;
        m_eventsList = nullptr;
        emit eventsListChanged();
        leaving->deleteLater();
    }
}
