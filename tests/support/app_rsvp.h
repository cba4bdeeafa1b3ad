#pragma once

#include "api/app_server.h"
#include "platform/preferences.h"

#include <QPointer>

// Event cards' singletons read the RSVP holders of the app-wide container: points both at
// `server`, which must outlive every card of the test.
void installAppRsvp(const AppServer &server, QPointer<Preferences> preferences);
