#pragma once

#include "utils/event_date.h"

#include <QDate>

#include <optional>

// Day tests on an event's start and end, in local calendar days.
namespace EventDays {

// The day of `end`, else of `start`, else `today`.
QDate endDay(const std::optional<EventDate> &start, const std::optional<EventDate> &end, QDate today);
// False without a start; the end defaults to the start day.
bool isRunningToday(const std::optional<EventDate> &start, const std::optional<EventDate> &end, QDate today);
// False without a start or once ended; true when it starts by this Sunday.
bool isWithinCurrentWeek(const std::optional<EventDate> &start, const std::optional<EventDate> &end,
                         QDate today);

} // namespace EventDays
