/*
 * Fetches the home feed's live drink data through a DrinksApi built on the given server for each
 * call: beer check-ins and today's event locations are passed through as the API answers, and
 * gatherings are filtered to those the user may see.
 */
#include "providers/live_drink_data.h"

#include "api/drinks_api.h"
#include "platform/preferences.h"
#include "platform/session_keys.h"

#include <algorithm>

namespace LiveDrinkData {

QCoro::Task<ApiResult<QList<BeerCheckin>>> fetchBeerCheckins(const AppServer *server,
                                                             RequestCancellation cancellation)
{
    // `server` is dereferenced unchecked, so callers must pass a live one.
    const DrinksApi api(*server);
    co_return co_await api.beerCheckins(std::move(cancellation));
}

QCoro::Task<ApiResult<QList<EventLocation>>> fetchTodayEventLocations(const AppServer *server,
                                                                      RequestCancellation cancellation)
{
    const DrinksApi api(*server);
    co_return co_await api.todayEventLocations(std::move(cancellation));
}

QCoro::Task<ApiResult<QList<Gathering>>> fetchVisibleGatherings(const AppServer *server,
                                                                QPointer<Preferences> preferences,
                                                                RequestCancellation cancellation)
{
    // The user's own client id decides visibility; it is empty when the preferences are gone or
    // nothing is stored.
    const QString ownClientId =
        preferences ? preferences->getString(QString(SessionKeys::beerClientId)).value_or(QString()).trimmed()
                    : QString();
    const DrinksApi api(*server);
    const ApiResult<QList<Gathering>> all = co_await api.gatherings(std::move(cancellation));
    QList<Gathering> visible = all.value();
    // `removeIf` keeps the server's order of the gatherings that stay; each one is kept only when
    // `visibleTo` accepts the own client id.
    visible.removeIf([&](const Gathering &gathering) { return !gathering.visibleTo(ownClientId); });
    co_return ApiResult<QList<Gathering>>::success(visible);
}

} // namespace LiveDrinkData
