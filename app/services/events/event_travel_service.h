#pragma once

#include "api/events_api.h"
#include "models/event_travel_status.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

class AppServer;

// Planned departures that wait for the user's confirmation, and the user's answer to one.
// Keeps no state; neither call ever fails.
class EventTravelService
{
public:
    explicit EventTravelService(const AppServer &server);

    // The one wired to the real platform; defined in app/app/app_wiring.cpp.
    static EventTravelService &instance();

    // Today's unconfirmed departures; empty without a stored token or on any failure.
    QCoro::Task<QList<EventTravelStatus>> fetchPendingToday() const;
    // "confirm", "cancel" or "snooze" (with minutes); true exactly when the server answered 200.
    QCoro::Task<bool> departureAction(QString eventId, QString action, std::optional<int> minutes = {}) const;

private:
    EventsApi m_api;
};
