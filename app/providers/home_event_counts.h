#pragma once

#include "api/api_result.h"
#include "providers/async_value.h"
#include "providers/provider_container.h"
#include "providers/provider_family.h"

#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QStringList>

class EventRsvpCounts;

using EventCounts = QHash<QString, int>;
using HomeEventCountsHolder = AsyncValue<EventCounts>;

// The attendee counts of the home feed's events: kept ones from `cache`, the others fetched all
// at once. A count the server did not deliver reads 0 and is asked again at the next run.
QCoro::Task<ApiResult<EventCounts>> fetchHomeEventCounts(QPointer<EventRsvpCounts> cache,
                                                         QStringList eventIds);

// The home feed's own counts, apart from the event tiles', kept for the whole run; defined, as
// the family, in app/app/app_wiring.cpp.
extern const Provider<EventRsvpCounts> homeEventCountCacheProvider;
// Keyed by the events' ids in order.
extern const ProviderFamily<HomeEventCountsHolder, QStringList> homeEventCountsProvider;
