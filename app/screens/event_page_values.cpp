/*
 * Pure helpers that derive the event page's display values, reading dates in local time and
 * writing dates and prices in the German locale.
 */
#include "screens/event_page_values.h"

#include <QLocale>

namespace EventPageValues {

std::optional<QString> stationUrl(const QString &baseUrl, const std::optional<QString> &path)
{
    if (!path)
        return std::nullopt;
    return baseUrl + *path;
}

bool isPast(const Event &event, QDate today)
{
    // The end date wins when present, so a one-day event without an end is judged by its start.
    const std::optional<EventDate> &last = event.endDate ? event.endDate : event.date;
    // The comparison is strict, so an event ending today is not past until tomorrow.
    return last && last->toLocalTime().date() < today;
}

QString germanLongDate(const EventDate &date)
{
    return QLocale(QLocale::German, QLocale::Germany)
        .toString(date.toLocalTime().date(), QStringLiteral("dddd, d. MMMM yyyy"));
}

std::optional<QString> dateText(const Event &event)
{
    if (!event.date)
        return std::nullopt;
    return germanLongDate(*event.date);
}

std::optional<QString> priceText(const Event &event)
{
    // A price of zero or below reads as no price, and no text is shown.
    if (!event.price || *event.price <= 0)
        return std::nullopt;
    return priceWithCurrency(*event.price, event.currency);
}

QString priceWithCurrency(double price, const std::optional<QString> &currency)
{
    // With 'f' and 2 decimals the German locale writes a comma, so 12.5 without a currency becomes
    // "12,50 EUR".
    return QLocale(QLocale::German, QLocale::Germany).toString(price, 'f', 2) + QLatin1Char(' ') +
           currency.value_or(QStringLiteral("EUR"));
}

} // namespace EventPageValues
