#include "utils/euro_text.h"

QString euroText(double amount)
{
    return QString::number(amount, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(',')) +
           QStringLiteral(" EUR");
}

QString ticketPriceText(double pricePerTicket)
{
    if (pricePerTicket <= 0)
        return QStringLiteral("zu verschenken");
    return euroText(pricePerTicket) + QStringLiteral(" pro Ticket");
}
