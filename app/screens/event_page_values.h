#pragma once

#include "models/event.h"

#include <QDate>
#include <QString>

#include <optional>

// What the event page derives from an event at every build.
namespace EventPageValues {

// `baseUrl` followed directly by `path`, unresolved; none without a path.
std::optional<QString> stationUrl(const QString &baseUrl, const std::optional<QString> &path);
// The calendar day of the end, else of the start, lies before `today`; false without either.
bool isPast(const Event &event, QDate today);
// "Samstag, 3. Mai 2025".
QString germanLongDate(const EventDate &date);
// The start day written out; none without a start.
std::optional<QString> dateText(const Event &event);
// "12,50 EUR" for a price above 0; none otherwise.
std::optional<QString> priceText(const Event &event);
// The price with two decimals and its currency ("EUR" when none).
QString priceWithCurrency(double price, const std::optional<QString> &currency);

} // namespace EventPageValues
