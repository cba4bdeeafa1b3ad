#include "utils/event_days.h"

namespace {

QDate dayOf(const EventDate &date)
{
    return date.toLocalTime().date();
}

QDate lastDay(const EventDate &start, const std::optional<EventDate> &end)
{
    return end ? dayOf(*end) : dayOf(start);
}

} // namespace

namespace EventDays {

QDate endDay(const std::optional<EventDate> &start, const std::optional<EventDate> &end, QDate today)
{
    if (end)
        return dayOf(*end);
    return start ? dayOf(*start) : today;
}

bool isRunningToday(const std::optional<EventDate> &start, const std::optional<EventDate> &end, QDate today)
{
    if (!start)
        return false;
    return dayOf(*start) <= today && today <= lastDay(*start, end);
}

bool isWithinCurrentWeek(const std::optional<EventDate> &start, const std::optional<EventDate> &end,
                         QDate today)
{
    if (!start || lastDay(*start, end) < today)
        return false;
    const QDate sunday = today.addDays(7 - today.dayOfWeek());
    return dayOf(*start) <= sunday;
}

bool startsLater(const std::optional<EventDate> &a, const std::optional<EventDate> &b)
{
    if (!a || !b)
        return a.has_value() && !b.has_value();
    return b->moment() < a->moment();
}

bool isUpcoming(const std::optional<EventDate> &start, QDate today)
{
    return start && dayOf(*start) >= today;
}

} // namespace EventDays
