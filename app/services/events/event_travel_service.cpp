/*
 * Forwards both calls to `EventsApi`, moving the arguments in; the empty list or false on failure
 * comes from there.
 */
#include "services/events/event_travel_service.h"

EventTravelService::EventTravelService(const AppServer &server) : m_api(server) {}

QCoro::Task<QList<EventTravelStatus>> EventTravelService::fetchPendingToday() const
{
    co_return co_await m_api.pendingDepartures();
}

QCoro::Task<bool> EventTravelService::departureAction(QString eventId, QString action,
                                                      std::optional<int> minutes) const
{
    co_return co_await m_api.departureAction(std::move(eventId), std::move(action), minutes);
}
