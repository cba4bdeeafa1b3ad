#pragma once

#include "api/app_server.h"
#include "api/session_refusal.h"
#include "app/profile_sheet_host.h"
#include "app/root_view_state.h"
#include "app/window_frame.h"
#include "fake_provider_sign_in.h"
#include "fake_window_control.h"
#include "memory_preferences.h"
#include "navigation/router.h"
#include "providers/provider_container.h"
#include "services/chat/chat_service.h"
#include "services/events/event_travel_service.h"
#include "services/notification_service.h"
#include "services/session/desktop_auth.h"
#include "services/session/local_session.h"
#include "services/session/oauth_service.h"
#include "test_routes.h"

#include <memory>

class QQuickView;

// The root view's state wired to fakes and to an app server at `serverBaseUrl` (by default an
// address where nothing answers), with the card of `callSession` when one is given.
class RootViewFixture
{
public:
    // `splashTimer` ends the splash (a test's ManualTimer lets it end on cue); none: the event loop's.
    explicit RootViewFixture(const QString &serverBaseUrl = QStringLiteral("http://127.0.0.1:9"),
                             RootViewState::Timing timing = {},
                             OngoingVoiceCallSession *callSession = nullptr,
                             std::unique_ptr<OneShotTimer> splashTimer = nullptr);
    ~RootViewFixture();

    // Stores the token and sets the signed-in flag.
    void signIn(const QString &token);
    // Loads the root view into `view` (offscreen) and shows it.
    bool show(QQuickView &view);

    QString serverUrl;
    MemoryPreferences preferences;
    SessionRefusal refusal;
    AppServer server;
    ProviderContainer container;
    DesktopAuth auth{&preferences};
    DialogHost dialogs;
    SnackBarHost snackBars;
    Router router{
        testAppRoutes(container, server, &preferences, serverUrl),
        auth,
        {.dialogs = dialogs, .snackBars = snackBars, .showProfileSheet = [this](ProfileSheetRequest request) {
             profileSheets.showUserProfileSheet(std::move(request));
         }}};
    FakeWindowControl windowControl;
    WindowFrameState windowFrame{&windowControl};
    EventTravelService travel;
    NotificationService notifications;
    // Without a connectivity service the network counts as present.
    ChatService chat;
    ProfileSheetHost profileSheets{{.chat = chat, .router = router, .snackBars = snackBars}};
    // Sign-out with local stores that have nothing else to purge and a provider that signs out.
    LocalSession session;
    FakeProviderSignIn providerSignIn;
    OAuthService oauth;
    // What the shell reads as the offline queue's unsent texts; sign-out's purge empties it.
    qsizetype queuedTexts = 0;
    std::unique_ptr<RootViewState> root;
};
