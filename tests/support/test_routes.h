#pragma once

#include "app/route_table.h"

// The program's route table for a test: its pages read through `server` and `preferences`,
// pictures come from the double at `serverUrl` + "/site", and `container`'s API client points
// at `server` too, so no page reaches the address the program is built for. "/" is a still page:
// the home feed would fill every shell test's requests with its own.
RouteTable testAppRoutes(ProviderContainer &container, const AppServer &server,
                         QPointer<Preferences> preferences, const QString &serverUrl);

// A page at `pattern` that shows nothing and asks nothing: for tests that only need somewhere to
// be or to go back to.
RouteDefinition stillRoute(const QString &pattern, RouteKind kind);
