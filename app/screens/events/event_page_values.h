#pragma once

#include "models/event.h"

#include <QDate>
#include <QString>

#include <optional>

// What the event page derives from an event at every build.
namespace EventPageValues {

// `baseUrl` followed directly by `path`, unresolved; none without a path.
std::optional<QString> stationUrl(const QString &baseUrl, const std::optional<QString> &path);
// The flyer's address: a path that is already a web address (begins with "http") as it is, any
// other as `stationUrl` joins it.
std::optional<QString> flyerUrl(const QString &baseUrl, const std::optional<QString> &flyerPath);
// The calendar day of the end, else of the start, lies before `today`; false without either.
bool isPast(const Event &event, QDate today);
// "Samstag, 3. Mai 2025".
QString germanLongDate(const EventDate &date);
// The start day written out; none without a start.
std::optional<QString> dateText(const Event &event);
// The venue card's second line: the road (when present) and the city joined by ", "; none
// without a city.
std::optional<QString> venueLine(const Event &event);
// "/locations/" and the venue's slug, else its id; none with neither.
std::optional<QString> venueLocation(const Event &event);
// "/bands/" and the band's slug, else its id; none with neither.
std::optional<QString> bandLocation(const EventBand &band);
// "3 Teilnehmer", or "Bisher keine Zusagen" for none.
QString participantsText(int count);
// The price with its currency ("12,50 EUR"; "EUR" when none) when it is above 0; none otherwise.
std::optional<QString> priceText(const Event &event);

} // namespace EventPageValues
