#pragma once

#include "utils/event_date.h"

#include <QDate>
#include <QList>

#include <algorithm>
#include <optional>

// Day tests on an event's start and end, in local calendar days.
namespace EventDays {

// The local days an event runs. Each day costs a time-zone lookup: a list takes its days once
// and tests those.
struct Span
{
    QDate first;
    // The end's day, else the start's.
    QDate last;

    bool operator==(const Span &) const = default;
};

// None without a start.
std::optional<Span> span(const std::optional<EventDate> &start, const std::optional<EventDate> &end);

bool isRunningToday(const Span &days, QDate today);
// False once ended; true when it starts by this Sunday.
bool isWithinCurrentWeek(const Span &days, QDate today);
// False without a start; the end defaults to the start day.
bool isRunningToday(const std::optional<EventDate> &start, const std::optional<EventDate> &end, QDate today);

// Newest first by start; undated ones after all dated ones, in their given order.
bool startsLater(const std::optional<EventDate> &a, const std::optional<EventDate> &b);
// Has a start whose day is `today` or later.
bool isUpcoming(const std::optional<EventDate> &start, QDate today);

// A page's events parted at today.
template <typename Dated> struct Split
{
    // Oldest first.
    QList<Dated> upcoming;
    // Newest first, undated last; only the first `shownPastEvents`.
    QList<Dated> past;
};

inline constexpr qsizetype shownPastEvents = 30;

// Records with an optional `date` (their start), newest first, undated last.
template <typename Dated> QList<Dated> newestFirst(QList<Dated> events)
{
    std::stable_sort(events.begin(), events.end(),
                     [](const Dated &a, const Dated &b) { return startsLater(a.date, b.date); });
    return events;
}

// Parts records with an optional `date` at `today`.
template <typename Dated> Split<Dated> split(const QList<Dated> &events, QDate today)
{
    Split<Dated> parts;
    for (const Dated &event : newestFirst(events)) {
        if (isUpcoming(event.date, today))
            parts.upcoming.prepend(event);
        else if (parts.past.size() < shownPastEvents)
            parts.past.append(event);
    }
    return parts;
}

} // namespace EventDays
