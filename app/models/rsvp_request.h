#pragma once

#include "models/rsvp_transport_payload.h"

#include <QByteArray>
#include <QString>

#include <optional>

// A join or a leave: the same request does both, a join carries a plan and a leave none.
struct RsvpRequest
{
    QString eventId;
    QString eventTitle;
    std::optional<QString> flyerUrl;
    // The event's start day, "yyyy-MM-dd"; a plan's travel day goes before it.
    std::optional<QString> eventDate;
    std::optional<RsvpTransportPayload> plan;

    // The keys in the order the server reads them.
    QByteArray toJson() const;
};
