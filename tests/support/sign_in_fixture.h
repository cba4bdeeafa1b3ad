#pragma once

#include "api/app_server.h"
#include "memory_preferences.h"
#include "navigation/dialog_host.h"
#include "navigation/router.h"
#include "navigation/snack_bar_host.h"
#include "providers/provider_container.h"
#include "services/chat/chat_service.h"
#include "services/session/desktop_auth.h"
#include "services/session/local_session.h"
#include "test_routes.h"

#include <QStringList>

#include <chrono>

// What a sign-in or sign-out works on, wired to the app server at `serverUrl`: preferences in
// memory, the road to the server, the signed-in flag, a router on the program's route table, a
// chat service, and local stores that write down each step they are asked for.
class SignInFixture
{
public:
    explicit SignInFixture(const QString &baseUrl);
    ~SignInFixture();

    // A previous member's session: "old-token", "old-user", both drink keys, an avatar URL, two
    // drafts, plus a device id, notification levels and a remembered avatar URL of a member.
    void seedPreviousSession();

    QString serverUrl;
    MemoryPreferences preferences;
    AppServer server;
    ProviderContainer container;
    DesktopAuth auth{&preferences};
    DialogHost dialogs;
    SnackBarHost snackBars;
    Router router{testAppRoutes(container, server, &preferences, serverUrl),
                  auth,
                  {.dialogs = dialogs, .snackBars = snackBars}};
    ChatService chat;
    // Each store step as "<step> token=<stored chat_jwt or ->", in the order asked.
    QStringList steps;
    // Holds the message cache purge this long, so a test can act in the middle of a hand-off.
    std::chrono::milliseconds purgeDelay{0};
    // False: the message cache does not open.
    bool cacheOpens = true;
    LocalSession session;
};
