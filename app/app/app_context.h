#pragma once

#include "platform/platform_registry.h"

#include <QNetworkAccessManager>

// What the exported entry received from the host, for the `instance()` accessors at the wiring
// edge. Classes below that edge take their dependencies as constructor arguments instead.
class AppContext
{
public:
    static void install(PlatformRegistry *registry);
    static PlatformRegistry &registry();
    // The UI thread's one network access manager.
    static QNetworkAccessManager &network();
};
