#pragma once

#include "app/route_table.h"

// The program's route table with a still page at "/": the home feed would ask the program's own
// server (the build's address, the end-to-end port), which no unit test may reach.
RouteTable quietAppRoutes();
