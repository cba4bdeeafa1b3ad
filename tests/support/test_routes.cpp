#include "test_routes.h"

#include "api/api_client.h"
#include "platform/preferences.h"
#include "providers/app_providers.h"

RouteTable testAppRoutes(ProviderContainer &container, const AppServer &server,
                         QPointer<Preferences> preferences, const QString &serverUrl)
{
    container.overrideWith(apiClientProvider,
                           [&server](ProviderContainer &) { return std::make_unique<ApiClient>(server); });
    return RouteTable::appRoutes({.providers = container,
                                  .server = server,
                                  .preferences = std::move(preferences),
                                  .stationWebsiteUrl = serverUrl + QStringLiteral("/site")});
}
