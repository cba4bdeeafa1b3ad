/*
 * Collects the attendee counts of several events through the shared count cache, starting every
 * request before awaiting any.
 */
#include "providers/home_event_counts.h"

#include "providers/event_rsvp_counts.h"

#include <QSet>

#include <utility>
#include <vector>

QCoro::Task<ApiResult<EventCounts>> fetchHomeEventCounts(QPointer<EventRsvpCounts> cache,
                                                         QStringList eventIds)
{
    // Ids are deduplicated in first-seen order and blank ones skipped: ["a", " ", "a", "b"] gives
    // ["a", "b"]; the check is on the untrimmed id, so " a" and "a" both stay.
    QStringList ids;
    QSet<QString> seen;
    for (const QString &id : std::as_const(eventIds)) {
        if (id.trimmed().isEmpty() || seen.contains(id))
            continue;
        seen.insert(id);
        ids.append(id);
    }
    EventCounts counts;
    // No cache or no ids gives an empty success, not a failure.
    if (!cache || ids.isEmpty())
        co_return ApiResult<EventCounts>::success(counts);
    // Tasks start at once: every missing count is asked for before the first is awaited.
    std::vector<QCoro::Task<int>> asked;
    asked.reserve(size_t(ids.size()));
    for (const QString &id : std::as_const(ids))
        asked.push_back(cache->count(id));
    // Awaited in `ids` order; the map ends with one entry per distinct id.
    for (qsizetype index = 0; index < ids.size(); ++index)
        counts.insert(ids[index], co_await asked[size_t(index)]);
    co_return ApiResult<EventCounts>::success(counts);
}
