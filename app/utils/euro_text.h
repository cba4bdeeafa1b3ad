#pragma once

#include <QString>

// An amount in euros with two decimals and a decimal comma: 12.5 gives "12,50 EUR".
QString euroText(double amount);

// The price of one ticket: "12,50 EUR pro Ticket", or "zu verschenken" when it is 0 or less.
QString ticketPriceText(double pricePerTicket);
