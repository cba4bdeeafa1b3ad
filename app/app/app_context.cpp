#include "app/app_context.h"

#include "providers/provider_container.h"

#include <QCoreApplication>

namespace {
PlatformRegistry *g_registry = nullptr;
} // namespace

void AppContext::install(PlatformRegistry *registry)
{
    g_registry = registry;
}

PlatformRegistry &AppContext::registry()
{
    // Without an entry call (tests, tools) the registry is simply empty: every lookup reports
    // the missing service instead of crashing.
    static PlatformRegistry empty;
    return g_registry ? *g_registry : empty;
}

QNetworkAccessManager &AppContext::network()
{
    static auto *manager = new QNetworkAccessManager(QCoreApplication::instance());
    return *manager;
}

ProviderContainer &AppContext::providers()
{
    static auto *container = new ProviderContainer(QCoreApplication::instance());
    return *container;
}
