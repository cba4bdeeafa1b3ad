/*
 * Turns optional event dates into local calendar-day spans and day tests; the header's split and
 * newestFirst build on startsLater and isUpcoming.
 */
#include "utils/event_days.h"

namespace {

QDate dayOf(const EventDate &date)
{
    return date.toLocalTime().date();
}

} // namespace

namespace EventDays {

std::optional<Span> span(const std::optional<EventDate> &start, const std::optional<EventDate> &end)
{
    if (!start)
        return std::nullopt;
    const QDate first = dayOf(*start);
    // An event without an end runs on its start day only.
    return Span{.first = first, .last = end ? dayOf(*end) : first};
}

bool isRunningToday(const Span &days, QDate today)
{
    return days.first <= today && today <= days.last;
}

bool isWithinCurrentWeek(const Span &days, QDate today)
{
    if (days.last < today)
        return false;
    // Qt numbers Monday 1 to Sunday 7, so a Wednesday adds 4 days and a Sunday adds none.
    const QDate sunday = today.addDays(7 - today.dayOfWeek());
    return days.first <= sunday;
}

bool isRunningToday(const std::optional<EventDate> &start, const std::optional<EventDate> &end, QDate today)
{
    const std::optional<Span> days = span(start, end);
    return days && isRunningToday(*days, today);
}

bool startsLater(const std::optional<EventDate> &a, const std::optional<EventDate> &b)
{
    // Only dated-before-undated counts as later, so two undated events compare equal and a stable
    // sort keeps their given order.
    if (!a || !b)
        return a.has_value() && !b.has_value();
    // Compares moments rather than days, so two events on the same day still sort by their time.
    return b->moment() < a->moment();
}

bool isUpcoming(const std::optional<EventDate> &start, QDate today)
{
    return start && dayOf(*start) >= today;
}

} // namespace EventDays
