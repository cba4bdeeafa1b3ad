#pragma once

#include "models/event.h"

#include <QByteArray>
#include <QString>

#include <optional>

// A ride or host request to another attendee, with the event as the request cards show it.
struct TravelRequest
{
    QString targetUserId;
    // "sleep" or "couch" for a host request; none for a ride.
    std::optional<QString> hostKind;
    Event event;

    // The target, the host kind, then the event's fields; the flyer as the event holds it, not
    // the full address.
    QByteArray toJson() const;
};
