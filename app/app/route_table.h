#pragma once

#include "app/program_services.h"
#include "navigation/routes.h"

// Every location of the program and the page each builds; its pages read through `services`.
RouteTable appRoutes(const ProgramServices &services);
