#pragma once

#include "widgets/map_geometry.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

// Places a free text on the map: the point found, or none.
using GeocodeFreeText = std::function<QCoro::Task<std::optional<MapPoint>>(QString text)>;
