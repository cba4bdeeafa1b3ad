/*
 * Builds price texts from one formatter that rounds to two fixed decimals, swaps the point for a
 * comma and appends a space and the currency. euroText and ticketPriceText reuse it.
 */
#include "utils/euro_text.h"

QString amountText(double amount, const QString &currency)
{
    return QString::number(amount, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(',')) + QLatin1Char(' ') +
           currency;
}

QString euroText(double amount)
{
    return amountText(amount, QStringLiteral("EUR"));
}

QString ticketPriceText(double pricePerTicket)
{
    // A negative price also counts as a giveaway, not only zero.
    if (pricePerTicket <= 0)
        return QStringLiteral("zu verschenken");
    return euroText(pricePerTicket) + QStringLiteral(" pro Ticket");
}
