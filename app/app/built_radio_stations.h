#pragma once

#include "models/radio_station.h"

// The station table with the addresses this build was configured with. Defined in
// app/app/app_wiring.cpp.
RadioStationTable builtRadioStations();
