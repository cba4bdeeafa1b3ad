/*
 * Copies the program's routes and swaps the home route's view and state factory for a placeholder
 * page named "HomeScreen", leaving every other route as it was.
 */
#include "quiet_routes.h"

#include "screens/placeholder_screen.h"
#include "utils/app_locations.h"

RouteTable quietAppRoutes()
{
    QList<RouteDefinition> routes = RouteTable::appRoutes().routes();
    for (RouteDefinition &route : routes) {
        if (route.pattern != AppLocations::home)
            continue;
        route.view = QUrl(QStringLiteral("qrc:/Lumtra/screens/PlaceholderScreen.qml"));
        route.makeState = [](const QVariantMap &, Router &router, const PagePresenters &) -> QObject * {
            return new PlaceholderScreenState({.name = QStringLiteral("HomeScreen")}, router);
        };
    }
    return RouteTable(routes);
}
