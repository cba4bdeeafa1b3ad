#pragma once

#include "models/event.h"
#include "providers/async_value.h"
#include "providers/provider_family.h"

#include <QHashFunctions>
#include <QList>
#include <QString>

#include <optional>

// The key of one event list: the first day ("yyyy-MM-dd") and, for a window, the last.
struct EventsFilter
{
    QString from;
    std::optional<QString> to;

    bool operator==(const EventsFilter &) const = default;
};

inline size_t qHash(const EventsFilter &filter, size_t seed = 0)
{
    return qHashMulti(seed, filter.from, filter.to.has_value(), filter.to.value_or(QString()));
}

using EventsHolder = AsyncValue<QList<Event>>;
using EventDetailHolder = AsyncValue<Event>;

// The events of a filter in the server's order; each member goes with the last page that watches it.
extern const ProviderFamily<EventsHolder, EventsFilter> eventsProvider;
// One event by its slug or id; released when unwatched.
extern const ProviderFamily<EventDetailHolder, QString> eventDetailProvider;
