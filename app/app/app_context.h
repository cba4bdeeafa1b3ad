#pragma once

#include "platform/platform_registry.h"

#include <QNetworkAccessManager>

class ProviderContainer;

// What the exported entry received from the host, for the `instance()` accessors at the wiring
// edge. Classes below that edge take their dependencies as constructor arguments instead.
class AppContext
{
public:
    static void install(PlatformRegistry *registry);
    static PlatformRegistry &registry();
    // The UI thread's one network access manager.
    static QNetworkAccessManager &network();
    // The app-wide state container that the root view and the route table's pages share.
    static ProviderContainer &providers();
};
