#pragma once

#include "api/api_result.h"
#include "platform/geolocation.h"
#include "providers/async_value.h"

#include <QCoroTask>
#include <QPointer>

#include <chrono>
#include <optional>

using UserPosition = std::optional<Geolocation::Position>;
using UserPositionHolder = AsyncValue<UserPosition>;

inline constexpr std::chrono::milliseconds userPositionTimeout{6000};

// A fresh coarse position, else the last known one, else none; never fails.
QCoro::Task<ApiResult<UserPosition>> fetchUserPosition(QPointer<Geolocation> geolocation);
