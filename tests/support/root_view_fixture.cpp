/*
 * Wires a RootViewState to in-memory preferences, a fake provider sign-in and an AppServer pointed
 * at the given address, so a test can show the app's main QML with the desktop shell on top. The
 * constructor builds the chat service, a local session whose stores do nothing except reset the
 * queued-text count, and OAuth, all in member-initializer order. It then overrides three container
 * providers and gives the root state a factory for the shell. signIn only stores the token and
 * sets the auth flag. The destructor closes any open profile sheet and drains posted events before
 * the members go.
 */
#include "root_view_fixture.h"

#include "api/events_api.h"
#include "app/app_context.h"
#include "app/desktop_shell_state.h"
#include "platform/session_keys.h"
#include "providers/app_providers.h"
#include "providers/rsvp_notifier.h"
#include "qml_test_setup.h"

namespace {

// Stands in for a store step that has nothing to purge, so it reports success without doing
// anything.
QCoro::Task<bool> nothingToPurge()
{
    co_return true;
}

QCoro::Task<> nothingToPurgeHere()
{
    co_return;
}

} // namespace

// Members are initialised in declaration order. Each object named here is only handed members
// declared above it in the class, so moving a declaration below its user would give it an
// unconstructed object.
RootViewFixture::RootViewFixture(const QString &serverBaseUrl, RootViewState::Timing timing,
                                 OngoingVoiceCallSession *callSession,
                                 std::unique_ptr<OneShotTimer> splashTimer)
    : serverUrl(serverBaseUrl), server(AppContext::network(), &preferences, serverBaseUrl, &refusal),
      travel(server), chat(&preferences, nullptr, serverBaseUrl, ChatService::Timing{}, {.server = server}),
      session({.chat = chat,
               .auth = auth,
               .preferences = &preferences,
               .stores = {.initMessageCache = [] { return nothingToPurge(); },
                          .purgeMessageCache = [] { return nothingToPurge(); },
                          .purgeOfflineQueue =
                              [this] {
                                  // The offline-queue purge is the only store step with an effect:
                                  // it zeroes the count the shell reads, so a test can see that
                                  // sign-out reached it.
                                  queuedTexts = 0;
                                  return nothingToPurge();
                              },
                          .purgeAvatars = [] { return nothingToPurgeHere(); }},
               .refusal = &refusal}),
      oauth({.server = server, .session = session, .provider = &providerSignIn})
{
    // These overrides are registered before the root state and its shell exist. The first read of
    // each provider, from a page or the shell, therefore builds it on this fixture's server and
    // preferences.
    container.overrideWith(rsvpProvider, [this](ProviderContainer &) {
        return std::make_unique<RsvpNotifier>(server, &preferences);
    });
    container.overrideWith(eventsApiProvider,
                           [this](ProviderContainer &) { return std::make_unique<EventsApi>(server); });
    // The catalog value fetches through this fixture's chat service for every streamer, and it
    // ignores the cancellation it is given.
    container.overrideWith(streamerCatalogProvider, [this](ProviderContainer &) {
        return std::make_unique<AsyncValue<StreamerCatalog>>(
            [this](RequestCancellation) { return fetchStreamerCatalog(&chat, StreamerSelection::Every); });
    });
    // The root state calls this factory itself, so the shell gets that state's dialogs, snack bars
    // and call-page opener. queuedTexts is read through a lambda, so the shell sees the current
    // count, including the zero left by a purge.
    auto makeShell = [this](RootViewState &rootState) {
        return new DesktopShellState({.router = router,
                                      .dialogs = *rootState.dialogs(),
                                      .snackBars = *rootState.snackBars(),
                                      .auth = auth,
                                      .preferences = &preferences,
                                      .container = container,
                                      .chat = chat,
                                      .oauth = oauth,
                                      .openCallPage = rootState.callPageOpener(),
                                      .showProfileSheet =
                                          [this](ProfileSheetRequest request) {
                                              profileSheets.showUserProfileSheet(std::move(request));
                                          },
                                      .session = &session,
                                      .queuedTexts = [this] { return queuedTexts; }});
    };
    // The root is built last, once every service it takes by reference exists.
    root =
        std::make_unique<RootViewState>(RootViewState::Dependencies{.router = router,
                                                                    .windowFrame = windowFrame,
                                                                    .dialogs = dialogs,
                                                                    .snackBars = snackBars,
                                                                    .profileSheets = profileSheets,
                                                                    .travel = travel,
                                                                    .notifications = notifications,
                                                                    .callSession = callSession,
                                                                    .makeShell = makeShell,
                                                                    .timing = timing,
                                                                    .splashTimer = std::move(splashTimer)});
}

RootViewFixture::~RootViewFixture()
{
    // A sheet still open closes as the window would close it; whoever waits for it resumes
    // through the event queue, so that runs before the host goes.
    profileSheets.sheetClosed();
    // Flushing posted events here lets the resumed waiter finish while root, profileSheets and the
    // services still exist, because members are destroyed only after this body returns.
    QCoreApplication::sendPostedEvents();
}

// The token is written before the flag is raised, so anything reacting to the signed-in change
// already finds it stored.
void RootViewFixture::signIn(const QString &token)
{
    preferences.setString(SessionKeys::token, token);
    auth.setLoggedIn(true);
}

bool RootViewFixture::show(QQuickView &view)
{
    // Hands the root state to Main.qml under the name "app" at 1280 by 720 and returns whether
    // showView succeeded.
    return showView(view, QStringLiteral("app/Main.qml"),
                    {{QStringLiteral("app"), QVariant::fromValue(root.get())}}, {1280, 720});
}
