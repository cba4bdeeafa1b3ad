#pragma once

#include <QString>

// What the offer sheet yields: how the tickets change hands, the price of one, how many.
struct TicketOfferInput
{
    QString transferMethod;
    // In euros, 0 or more.
    double pricePerTicket = 0;
    int ticketCount = 1;

    bool operator==(const TicketOfferInput &) const = default;
};
