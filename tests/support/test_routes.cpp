/*
 * Builds route tables for tests. One is the program's own table wired to a test server, with the
 * home page swapped for a placeholder. The other is a single still route for tests that only need
 * somewhere to be.
 */
#include "test_routes.h"

#include "api/api_client.h"
#include "navigation/app_locations.h"
#include "navigation/placeholder_screen.h"
#include "platform/preferences.h"
#include "providers/app_providers.h"

RouteTable testAppRoutes(ProviderContainer &container, const AppServer &server,
                         QPointer<Preferences> preferences, const QString &serverUrl)
{
    // The API client is overridden before the routes are built, so every route state made later
    // gets a client on this server. The lambda holds a reference, so the server has to outlive the
    // container's use of it.
    container.overrideWith(apiClientProvider,
                           [&server](ProviderContainer &) { return std::make_unique<ApiClient>(server); });
    QList<RouteDefinition> routes =
        appRoutes(ProgramServices::program(container, server, std::move(preferences),
                                           serverUrl + QStringLiteral("/site")))
            .routes();
    // Only the route whose pattern equals AppLocations::home is changed. Every other route keeps
    // its own view and state factory.
    for (RouteDefinition &route : routes) {
        if (route.pattern != AppLocations::home)
            continue;
        route.view = QUrl(QStringLiteral("qrc:/Lumtra/navigation/PlaceholderScreen.qml"));
        route.makeState = [](const QVariantMap &, Router &router, const PagePresenters &) -> QObject * {
            return new PlaceholderScreenState({.name = QStringLiteral("HomeScreen")}, router);
        };
    }
    return RouteTable(routes);
}

RouteDefinition stillRoute(const QString &pattern, RouteKind kind)
{
    return {.pattern = pattern,
            .kind = kind,
            .isPublic = true,
            .view = QUrl(QStringLiteral("qrc:/Lumtra/navigation/PlaceholderScreen.qml")),
            .inputs = [](const RouteParams &) { return QVariantMap(); },
            .makeState = [kind](const QVariantMap &, Router &router, const PagePresenters &) -> QObject * {
                // The placeholder counts as top-level only when the route kind is
                // RouteKind::TopLevel.
                return new PlaceholderScreenState({.topLevel = kind == RouteKind::TopLevel}, router);
            }};
}
