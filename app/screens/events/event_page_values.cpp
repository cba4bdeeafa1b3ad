/*
 * Turns an event's raw fields into the strings and routes the event page shows. Each function
 * stands alone and keeps no state. A missing input gives std::nullopt rather than an empty string.
 * Dates are turned into local calendar days before they are formatted or compared.
 */
#include "screens/events/event_page_values.h"

#include "navigation/app_locations.h"
#include "utils/euro_text.h"

#include <QLocale>
#include <QStringList>

namespace {

// The location `build` makes of the first non-empty key; an empty segment matches no route.
std::optional<QString> locationOf(QString (*build)(const QString &),
                                  std::initializer_list<std::optional<QString>> keys)
{
    // Keys are tried in the order given, so a slug wins over an id; with slug "" and id "42" the
    // location is built from "42".
    for (const std::optional<QString> &key : keys) {
        if (key && !key->isEmpty())
            return build(*key);
    }
    return std::nullopt;
}

} // namespace

namespace EventPageValues {

std::optional<QString> stationUrl(const QString &baseUrl, const std::optional<QString> &path)
{
    if (!path)
        return std::nullopt;
    // The two are joined as they are, with no separator added, so any slash has to come from the
    // base or the path.
    return baseUrl + *path;
}

std::optional<QString> flyerUrl(const QString &baseUrl, const std::optional<QString> &flyerPath)
{
    // The "http" prefix also matches "https" addresses, which are returned unchanged.
    if (flyerPath && flyerPath->startsWith(u"http"))
        return *flyerPath;
    return stationUrl(baseUrl, flyerPath);
}

bool isPast(const Event &event, QDate today)
{
    // Only an earlier day counts, so an event that ends today, or starts today and has no end, is
    // not yet past.
    const std::optional<EventDate> &last = event.endDate ? event.endDate : event.date;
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

std::optional<QString> venueLine(const Event &event)
{
    if (!event.locationCity)
        return std::nullopt;
    QStringList parts;
    if (event.locationRoad)
        parts.append(*event.locationRoad);
    parts.append(*event.locationCity);
    return parts.join(QStringLiteral(", "));
}

std::optional<QString> venueLocation(const Event &event)
{
    return locationOf(&AppLocations::venue, {event.locationSlug, event.locationId});
}

std::optional<QString> bandLocation(const EventBand &band)
{
    return locationOf(&AppLocations::band, {band.slug, band.id});
}

QString participantsText(int count)
{
    return count == 0 ? QStringLiteral("Bisher keine Zusagen") : QStringLiteral("%1 Teilnehmer").arg(count);
}

std::optional<QString> priceText(const Event &event)
{
    // A price of 0 or below counts as no price here; flyerShareText turns that case into free
    // admission.
    if (!event.price || *event.price <= 0)
        return std::nullopt;
    return amountText(*event.price, event.currency.value_or(QStringLiteral("EUR")));
}

} // namespace EventPageValues
