/*
 * Drives the root view. A one-shot timer ends the splash, notification taps become router moves,
 * and a repeating timer plus the first frame start the departure check. A router change makes or
 * retires the shell state. The departure check asks the travel service for today's pending
 * departures and shows them one dialog at a time, each one exposed through departureDialog until
 * it finishes. The shell is made by the injected factory and reparented here; leaving shell pages
 * clears it from the view before its deletion is queued.
 */
#include "app/root_view_state.h"

#include "app/desktop_shell_state.h"
#include "navigation/app_locations.h"
#include "navigation/router.h"
#include "services/events/event_travel_service.h"
#include "services/notification_service.h"
#include "utils/event_loop_timer.h"
#include "utils/signal_awaiter.h"
#include "widgets/departure_dialog.h"

RootViewState::RootViewState(Dependencies dependencies, QObject *parent)
    : QObject(parent), m_deps(std::move(dependencies))
{
    // With no injected timer, one on the event loop ends the splash.
    if (!m_deps.splashTimer)
        m_deps.splashTimer = std::make_unique<EventLoopTimer>();
    connect(m_deps.splashTimer.get(), &OneShotTimer::timeout, this, [this] {
        m_splashShown = false;
        emit splashShownChanged();
    });
    m_deps.splashTimer->start(m_deps.timing.splash);

    connect(&m_deps.notifications, &NotificationService::onTap, this, &RootViewState::handleNotifTap);

    connect(&m_departureTimer, &QTimer::timeout, this, [this] { checkPendingDepartures(); });
    m_departureTimer.start(m_deps.timing.departureInterval);

    connect(&m_deps.router, &Router::changed, this, &RootViewState::followShell);
    // Called once here, so a router that is already on a shell page gets its shell at start.
    followShell();
}

RootViewState::~RootViewState()
{
    delete m_shell;
}

void RootViewState::afterFirstFrame()
{
    checkPendingDepartures();
}

// Shell pages bring a shell with a fresh set-up; leaving them for a full-window location ends it.
void RootViewState::followShell()
{
    const bool active = m_deps.router.shellActive();
    // Nothing to do when the shell's presence already matches the router.
    if (active == bool(m_shell))
        return;
    if (active) {
        m_shell = m_deps.makeShell(*this);
        // Reparented here; the destructor deletes a shell still held.
        m_shell->setParent(this);
        emit shellChanged();
        return;
    }
    // The view lets go of the shell first; its state goes after it, so no binding reads a
    // state that is already gone. The view's items are deleted later themselves: the state
    // waits one more turn of the event loop.
    DesktopShellState *old = m_shell;
    m_shell = nullptr;
    emit shellChanged();
    QMetaObject::invokeMethod(old, &QObject::deleteLater, Qt::QueuedConnection);
}

void RootViewState::handleNotifTap(const QVariantMap &data)
{
    const QString action = data.value(QStringLiteral("action")).toString();
    // Unknown actions change nothing.
    if (action == QLatin1StringView("beer_map")) {
        m_deps.router.go(AppLocations::locations);
    } else if (action == QLatin1StringView("beer_friends") || action == QLatin1StringView("friends")) {
        m_deps.router.go(AppLocations::home);
    } else if (action == QLatin1StringView("streamer_live")) {
        m_deps.router.push(AppLocations::streamers);
    } else if (action == QLatin1StringView("chat")) {
        const QString chatId = data.value(QStringLiteral("chatId")).toString();
        if (chatId.isEmpty()) {
            m_deps.router.go(AppLocations::chats);
            return;
        }
        // Example: a tap with a chatId but no chatType or chatName opens that chat with chatType
        // direct and returnTo set to the chats location, without a title.
        const QString chatType = data.value(QStringLiteral("chatType"), QStringLiteral("direct")).toString();
        const QString chatName = data.value(QStringLiteral("chatName")).toString();
        AppLocations::Query query{{QLatin1StringView("chatType"), chatType}};
        if (!chatName.isEmpty())
            query.append({QLatin1StringView("title"), chatName});
        query.append({QLatin1StringView("returnTo"), AppLocations::chats});
        m_deps.router.go(AppLocations::chat(chatId, query));
    }
}

QCoro::Task<> RootViewState::checkPendingDepartures()
{
    // One check at a time, from the question to the server until its last dialog has closed.
    if (m_departureCheckRunning)
        co_return;
    QPointer<RootViewState> self(this);
    m_departureCheckRunning = true;
    const QList<EventTravelStatus> pending = co_await m_deps.travel.fetchPendingToday();
    // The root may be gone after the await; the guard stops before any member is touched.
    if (!self)
        co_return;
    for (const EventTravelStatus &status : pending) {
        co_await showPendingDepartureDialog(status);
        if (!self)
            co_return;
    }
    // Only reached after every dialog has finished, so timer ticks in the meantime return at once.
    m_departureCheckRunning = false;
}

QCoro::Task<> RootViewState::showPendingDepartureDialog(EventTravelStatus status)
{
    QPointer<RootViewState> self(this);
    QPointer<DepartureDialogState> dialog = new DepartureDialogState(std::move(status), m_deps.travel, this);
    m_departureDialog = dialog;
    emit departureDialogChanged();
    // Completes when the dialog emits finished; the view lets go of the dialog before it is
    // deleted.
    co_await awaitSignal(dialog.data(), &DepartureDialogState::finished);
    if (!self)
        co_return;
    m_departureDialog = nullptr;
    emit departureDialogChanged();
    dialog->deleteLater();
}
