#pragma once

#include <QString>

// An amount with two decimals, a decimal comma and its currency: (3, "CHF") gives "3,00 CHF".
QString amountText(double amount, const QString &currency);

// An amount in euros: 12.5 gives "12,50 EUR".
QString euroText(double amount);

// The price of one ticket: "12,50 EUR pro Ticket", or "zu verschenken" when it is 0 or less.
QString ticketPriceText(double pricePerTicket);
