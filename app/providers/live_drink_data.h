#pragma once

#include "api/api_result.h"
#include "api/request_cancellation.h"
#include "data/beer_checkin.h"
#include "data/event_location.h"
#include "data/gathering.h"
#include "providers/async_value.h"
#include "providers/provider_container.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>

#include <chrono>

class AppServer;
class Preferences;

// The live drink data as the home feed shows it. No fetch fails: every failure (no answer
// within the limit, another status than 200, a body of the wrong shape, one record that breaks
// the rules) gives the empty list.
namespace LiveDrinkData {

// Sent without the session token.
QCoro::Task<ApiResult<QList<BeerCheckin>>> fetchBeerCheckins(const AppServer *server,
                                                             RequestCancellation cancellation);
// Sent without the session token.
QCoro::Task<ApiResult<QList<EventLocation>>> fetchTodayEventLocations(const AppServer *server,
                                                                      RequestCancellation cancellation);
// The gatherings the user may see, in the server's order; without a stored token nothing is sent.
QCoro::Task<ApiResult<QList<Gathering>>> fetchVisibleGatherings(const AppServer *server,
                                                                QPointer<Preferences> preferences,
                                                                RequestCancellation cancellation);

} // namespace LiveDrinkData

using BeerCheckinsHolder = AsyncValue<QList<BeerCheckin>>;
using EventLocationsHolder = AsyncValue<QList<EventLocation>>;
using GatheringsHolder = AsyncValue<QList<Gathering>>;

// Released when no page watches them; defined in app/app/app_wiring.cpp.
extern const Provider<BeerCheckinsHolder> beerCheckinsProvider;
extern const Provider<EventLocationsHolder> todayEventLocationsProvider;
extern const Provider<GatheringsHolder> activeGatheringsProvider;
