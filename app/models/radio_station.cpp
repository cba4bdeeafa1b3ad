/*
 * Builds the fixed three-station table by joining each build-supplied origin with a fixed path.
 * Only the home station gets a stream URL; the partners' stay empty.
 */
#include "models/radio_station.h"

namespace {

QUrl below(const QString &origin, const char *path)
{
    QString base = origin;
    // Drops every trailing slash, so "host//" joined with "/api/nowplaying" gives
    // "host/api/nowplaying" with a single slash.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return QUrl(base + QLatin1StringView(path));
}

} // namespace

RadioStationTable radioStations(const RadioStationOrigins &origins)
{
    return {{
        {QStringLiteral("radio-kalvory"), QStringLiteral("RADIO-KALVORY"), QStringLiteral("Oi! Punk & Ska"),
         below(origins.home, "/api/nowplaying/radio-kalvory"),
         below(origins.home, "/listen/radio-kalvory/radio.mp3")},
        {QStringLiteral("kellerfunk"), QStringLiteral("Kellerfunk"),
         QStringLiteral("Punk · Hardcore · Metal"), below(origins.kellerfunk, "/api/nowplaying"), QUrl()},
        {QStringLiteral("bruchwelle"), QStringLiteral("Bruchwelle"), QStringLiteral("Oi! · Streetpunk"),
         below(origins.bruchwelle, "/api/nowplaying"), QUrl()},
    }};
}
