#pragma once

#include "models/event.h"

#include <QJsonObject>
#include <QString>

// Asking a seller for tickets, with the event as the request card shows it.
struct TicketRequest
{
    QString sellerUserId;
    int ticketCount = 1;
    Event event;

    // Missing event fields are sent as empty texts.
    QJsonObject toJson() const;
};
