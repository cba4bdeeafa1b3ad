/*
 * Builds the plain-text message that goes with a shared flyer: the title, then one "Label: value"
 * line for each field the event has. Dates and prices come from EventPageValues, so the share text
 * matches the event page. Empty strings count as absent through filled.
 */
#include "screens/events/event_share_text.h"

#include "screens/events/event_page_values.h"

#include <QStringList>

namespace EventShareText {

namespace {

bool filled(const std::optional<QString> &text)
{
    return text && !text->isEmpty();
}

std::optional<QString> timeLine(const Event &event)
{
    // Both times give "Uhrzeit: 19:00 – 23:00 Uhr"; only a start gives "Beginn: 19:00 Uhr"; only
    // an end gives "Ende: 23:00 Uhr".
    const bool start = filled(event.startTime);
    const bool end = filled(event.endTime);
    if (start && end)
        return QStringLiteral("Uhrzeit: ") + *event.startTime + QStringLiteral(" – ") + *event.endTime +
               QStringLiteral(" Uhr");
    if (start)
        return QStringLiteral("Beginn: ") + *event.startTime + QStringLiteral(" Uhr");
    if (end)
        return QStringLiteral("Ende: ") + *event.endTime + QStringLiteral(" Uhr");
    return std::nullopt;
}

} // namespace

QString formatDateRange(const Event &event)
{
    if (!event.date)
        return {};
    QString text = EventPageValues::germanLongDate(*event.date);
    // Local calendar days are compared, so an event that runs past midnight gets " bis " and the
    // end day, while one that ends on its start day shows only the start.
    if (event.endDate && event.endDate->toLocalTime().date() != event.date->toLocalTime().date())
        text += QStringLiteral(" bis ") + EventPageValues::germanLongDate(*event.endDate);
    return text;
}

QString flyerShareText(const Event &event, const QString &mapsSearchUrl)
{
    QStringList lines{event.title};
    if (event.date)
        lines.append(QStringLiteral("Datum: ") + formatDateRange(event));
    if (const std::optional<QString> time = timeLine(event))
        lines.append(*time);
    // A present price of 0 or below gives no priceText and is written as free admission; an absent
    // price writes no admission line at all.
    if (event.price) {
        const std::optional<QString> price = EventPageValues::priceText(event);
        lines.append(price ? QStringLiteral("Eintritt: ") + *price : QStringLiteral("Eintritt: kostenlos"));
    }
    // Road and city are added only when a venue name is filled; without a name the venue line is
    // left out, even when the city is known.
    if (filled(event.locationName)) {
        QStringList parts;
        for (const std::optional<QString> &part :
             {event.locationName, event.locationRoad, event.locationCity}) {
            if (filled(part))
                parts.append(*part);
        }
        lines.append(QStringLiteral("Ort: ") + parts.join(QStringLiteral(", ")));
    }
    if (filled(event.locationLat) && filled(event.locationLon))
        lines.append(QStringLiteral("Karte: ") + mapsSearchUrl + QStringLiteral("/?q=") + *event.locationLat +
                     QLatin1Char(',') + *event.locationLon);
    if (!event.bands.isEmpty()) {
        QStringList names;
        for (const EventBand &band : event.bands)
            names.append(band.name);
        lines.append(QStringLiteral("Bands: ") + names.join(QStringLiteral(", ")));
    }
    if (filled(event.ticketUrl))
        lines.append(QStringLiteral("Tickets: ") + *event.ticketUrl);
    return lines.join(QLatin1Char('\n'));
}

} // namespace EventShareText
