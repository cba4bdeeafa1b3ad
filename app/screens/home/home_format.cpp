/*
 * Turns check-ins, gatherings, events and streamers' linked accounts into the rules and texts of
 * the home feed: which items count as active or shown, how they sort, and the drink, place, venue
 * and distance strings their cards show. Private helpers resolve place types, treat 0/0
 * coordinates as no position, and find the nearest venue within a fixed radius. The public
 * functions build on these helpers, so checkinLine goes through checkinVenue and nearestVenue, and
 * gatheringDetails joins placeLabel, itemLabel and gatheringVenue. No function reads the clock:
 * callers pass the current seconds or day, so a given input always gives the same result.
 */
#include "screens/home/home_format.h"

#include "data/drink_catalog.h"
#include "theme/app_theme.h"
#include "utils/geo_distance.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// In metres, since it is compared with GeoDistance::metres results; the same radius bounds the
// venue search and both naming rules, which differ only at exactly 500.
constexpr double venueRadius = 500;

// Emoji and label are UTF-8 literals; callers convert them with QString::fromUtf8 where they are
// used.
struct Place
{
    const char *emoji;
    const char *label;
};

// Looks up a place type by exact, case-sensitive key; an unknown type gives nullopt so callers can
// fall back to a generic emoji or the raw type.
std::optional<Place> place(const QString &placeType)
{
    static const QHash<QString, Place> places{
        {QStringLiteral("park"), {"🌳", "Park"}},
        {QStringLiteral("supermarkt"), {"🛒", "Supermarkt"}},
        {QStringLiteral("bahnhofsvorplatz"), {"🚉", "Bahnhofsvorplatz"}},
        {QStringLiteral("city"), {"🏙️", "City"}},
        {QStringLiteral("bar"), {"🍸", "Bar"}},
    };
    const auto found = places.constFind(placeType);
    return found != places.constEnd() ? std::optional<Place>(*found) : std::nullopt;
}

// Coordinates of exactly 0/0 mean no position was recorded, so such a check-in is treated like one
// at home and gets no distance.
bool hasPosition(double lat, double lng)
{
    return !(lat == 0 && lng == 0);
}

// The venue nearest to the point (the first on a tie) with its distance, when one may lie within
// the venue radius. Venues surely beyond it are skipped unmeasured: only a venue within the
// radius is ever named, and it is the nearest of all whenever there is one.
std::optional<std::pair<QString, double>> nearestVenue(double latitude, double longitude,
                                                       const QList<EventLocation> &venues)
{
    std::optional<std::pair<QString, double>> nearest;
    for (const EventLocation &venue : venues) {
        if (!GeoDistance::mayBeWithin(latitude, longitude, venue.latitude, venue.longitude, venueRadius))
            continue;
        const double distance = GeoDistance::metres(latitude, longitude, venue.latitude, venue.longitude);
        if (!nearest || distance < nearest->second)
            nearest = std::pair(venue.name, distance);
    }
    return nearest;
}

// Total characters of all band names of an event, which eventColumnWidths uses to widen a column
// for long lineups.
int bandCharacters(const Event &event)
{
    int sum = 0;
    for (const EventBand &band : event.bands)
        sum += int(band.name.size());
    return sum;
}

// Missing, blank and differently cased names compare equal after this: " Max " and "max" both give
// "max", and nullopt gives the empty text, which callers skip.
QString normalizedName(const std::optional<QString> &name)
{
    return name.value_or(QString()).trimmed().toLower();
}

} // namespace

namespace HomeFormat {

// Linear drain over activeSeconds: a check-in 900 s old gives 1 - 900/3600 = 0.75; one dated in
// the future has a negative elapsed time and clamps to 1, and one 3600 s or older clamps to 0.
double fillLevel(const BeerCheckin &checkin, qint64 nowSeconds)
{
    const double elapsed = double(nowSeconds - checkin.ts);
    return std::clamp(1 - elapsed / double(activeSeconds), 0.0, 1.0);
}

bool isActiveSession(const BeerCheckin &checkin, qint64 nowSeconds)
{
    return fillLevel(checkin, nowSeconds) > 0;
}

QList<BeerCheckin> activeCheckins(const QList<BeerCheckin> &checkins, qint64 nowSeconds)
{
    QList<BeerCheckin> active;
    std::copy_if(checkins.begin(), checkins.end(), std::back_inserter(active),
                 [&](const BeerCheckin &checkin) { return isActiveSession(checkin, nowSeconds); });
    // Stable, so check-ins with the same timestamp keep their input order.
    std::stable_sort(active.begin(), active.end(),
                     [](const BeerCheckin &a, const BeerCheckin &b) { return a.ts > b.ts; });
    return active;
}

QColor drinkColor(const QString &drink)
{
    // Coffee and tea share one colour; any drink not listed here falls back to drinkDefault.
    static const QHash<QString, QRgb> colors{
        {QStringLiteral("coffee"), ThemeValues::drinkCoffeeTea},
        {QStringLiteral("tea"), ThemeValues::drinkCoffeeTea},
        {QStringLiteral("wine"), ThemeValues::drinkWine},
        {QStringLiteral("softdrink"), ThemeValues::drinkSoftdrink},
        {QStringLiteral("spirits"), ThemeValues::drinkSpirits},
        {QStringLiteral("liqueur"), ThemeValues::drinkLiqueur},
        {QStringLiteral("longdrink"), ThemeValues::drinkLongdrink},
    };
    return QColor::fromRgba(colors.value(drink, ThemeValues::drinkDefault));
}

QString drinkLabel(const BeerCheckin &checkin)
{
    // An empty subtype counts as none, so the kind's label is used instead of a lookup with an
    // empty subtype.
    if (checkin.drinkSubtype && !checkin.drinkSubtype->isEmpty())
        return DrinkCatalog::subtypeLabel(checkin.drink, *checkin.drinkSubtype);
    return DrinkCatalog::drinkLabel(checkin.drink);
}

QString placeEmoji(const QString &placeType)
{
    const std::optional<Place> known = place(placeType);
    // An unknown place type gets the generic emoji rather than none.
    return QString::fromUtf8(known ? known->emoji : "🍻");
}

QString placeLabel(const QString &placeType)
{
    const std::optional<Place> known = place(placeType);
    return known ? QString::fromUtf8(known->label) : placeType;
}

QString itemLabel(const QString &key)
{
    static const QHash<QString, QString> items{
        {QStringLiteral("bier"), QStringLiteral("Bier")},
        {QStringLiteral("kiste_bier"), QStringLiteral("Kiste Bier")},
        {QStringLiteral("flasche_pfeffi"), QStringLiteral("Flasche Pfeffi")},
        {QStringLiteral("kirsch"), QStringLiteral("Kirsch")},
        {QStringLiteral("korn"), QStringLiteral("Korn")},
        {QStringLiteral("grill"), QStringLiteral("Grill")},
        {QStringLiteral("musiklautsprecher"), QStringLiteral("Musikbox")},
        {QStringLiteral("hunde"), QStringLiteral("Hunde")},
        {QStringLiteral("ratten"), QStringLiteral("Ratten")},
    };
    // An unknown key is returned unchanged, so a new inventory key still shows as its raw text.
    return items.value(key, key);
}

// Strictly under the radius: a check-in exactly 500 m from a venue gets no venue name, while a
// gathering at that distance does.
bool namesVenueOfCheckin(double metres)
{
    return metres < venueRadius;
}

bool namesVenueOfGathering(double metres)
{
    return metres <= venueRadius;
}

std::optional<QString> checkinVenue(const BeerCheckin &checkin, const QList<EventLocation> &venues)
{
    // At-home check-ins and check-ins without coordinates both read as home, before any venue
    // search.
    if (checkin.atHome.value_or(false) || !hasPosition(checkin.lat, checkin.lng))
        return QStringLiteral("Zu Hause");
    const auto nearest = nearestVenue(checkin.lat, checkin.lng, venues);
    // No venue in range, or a nearest venue at exactly the radius, leaves the check-in without a
    // venue.
    if (!nearest || !namesVenueOfCheckin(nearest->second))
        return std::nullopt;
    return nearest->first;
}

std::optional<QString> checkinDistance(const BeerCheckin &checkin, const Position &position)
{
    // No distance without the user's position, for at-home check-ins, or when the check-in has 0/0
    // coordinates.
    if (!position || checkin.atHome.value_or(false) || !hasPosition(checkin.lat, checkin.lng))
        return std::nullopt;
    return checkinDistanceText(
        GeoDistance::metres(position->latitude, position->longitude, checkin.lat, checkin.lng));
}

QString checkinDistanceText(double metres)
{
    // Worked: 850.4 gives "850 m", 2345 gives "2.3 km", 12600 gives "13 km". The 1000 m boundary
    // is tested before rounding, so 999.6 reads "1000 m".
    if (metres < 1000)
        return QString::number(std::llround(metres)) + QStringLiteral(" m");
    const double kilometres = metres / 1000;
    if (kilometres < 10)
        return QString::number(kilometres, 'f', 1) + QStringLiteral(" km");
    return QString::number(std::llround(kilometres)) + QStringLiteral(" km");
}

QString checkinLine(const BeerCheckin &checkin, const QList<EventLocation> &venues)
{
    const std::optional<QString> venue = checkinVenue(checkin, venues);
    // The venue, which may be "Zu Hause", is appended only when checkinVenue gives one.
    return venue ? drinkLabel(checkin) + QStringLiteral(" · ") + *venue : drinkLabel(checkin);
}

QString gatheringVenue(const Gathering &gathering, const QList<EventLocation> &venues)
{
    const auto nearest = nearestVenue(gathering.lat, gathering.lng, venues);
    return nearest && namesVenueOfGathering(nearest->second) ? nearest->first : QString();
}

QString gatheringDistance(const Gathering &gathering, const Position &position)
{
    // An em dash keeps the distance slot filled when the user's position is unknown.
    if (!position)
        return QStringLiteral("—");
    return gatheringDistanceText(
        GeoDistance::metres(position->latitude, position->longitude, gathering.lat, gathering.lng));
}

QString gatheringDistanceText(double metres)
{
    // Unlike check-ins there is no whole-kilometre step: 12600 gives "12.6 km".
    if (metres >= 1000)
        return QString::number(metres / 1000, 'f', 1) + QStringLiteral(" km");
    return QString::number(std::llround(metres)) + QStringLiteral(" m");
}

QString gatheringDetails(const Gathering &gathering, const QList<EventLocation> &venues)
{
    // Example: a park with inventory ["bier", "grill"] near a named venue reads "Park · Bier,
    // Grill · <venue>"; without inventory or venue those parts and their separators are left out.
    QString details = placeLabel(gathering.placeType);
    if (!gathering.inventory.isEmpty()) {
        QStringList items;
        for (const QString &key : gathering.inventory)
            items.append(itemLabel(key));
        details += QStringLiteral(" · ") + items.join(QStringLiteral(", "));
    }
    const QString venue = gatheringVenue(gathering, venues);
    if (!venue.isEmpty())
        details += QStringLiteral(" · ") + venue;
    return details;
}

QList<Gathering> shownGatherings(QList<Gathering> gatherings, const Position &position)
{
    // Drops every gathering whose status is not exactly "active" or that has fewer than two
    // participants.
    gatherings.removeIf([](const Gathering &gathering) {
        return gathering.status != QLatin1StringView("active") || gathering.participantCount < 2;
    });
    if (position) {
        // Each distance is computed once and paired with its gathering, so the sort compares
        // stored values instead of measuring again.
        QList<std::pair<double, Gathering>> byDistance;
        for (const Gathering &gathering : gatherings)
            byDistance.append(
                {GeoDistance::metres(position->latitude, position->longitude, gathering.lat, gathering.lng),
                 gathering});
        std::stable_sort(byDistance.begin(), byDistance.end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
        gatherings.clear();
        for (qsizetype index = 0; index < std::min<qsizetype>(byDistance.size(), maxGatherings); ++index)
            gatherings.append(byDistance[index].second);
    } else {
        // Without a position, most participants first; stable, so ties keep input order.
        std::stable_sort(gatherings.begin(), gatherings.end(), [](const Gathering &a, const Gathering &b) {
            return a.participantCount > b.participantCount;
        });
    }
    // At most maxGatherings (12) are returned in either branch.
    return gatherings.mid(0, maxGatherings);
}

std::optional<BeerCheckin> linkedDrinker(const std::optional<StreamerInfo> &streamer,
                                         const QString &streamerName,
                                         const QList<BeerCheckin> &activeCheckins)
{
    // With no active check-ins there is nothing to link, even when the streamer has a linked user
    // id.
    if (activeCheckins.isEmpty())
        return std::nullopt;
    const QString linkedUserId = streamer ? streamer->linkedUserId.value_or(QString()) : QString();
    // A linked user id wins over any name match; the first check-in in list order with that client
    // id is taken.
    if (!linkedUserId.isEmpty()) {
        for (const BeerCheckin &checkin : activeCheckins) {
            if (checkin.clientId == linkedUserId)
                return checkin;
        }
    }
    QStringList wanted;
    // Both the linked display name and the stream's name are tried; blank ones are left out so an
    // empty name never matches a check-in without a name.
    for (const QString &name : {normalizedName(streamer ? streamer->linkedDisplayName : std::nullopt),
                                normalizedName(streamerName)}) {
        if (!name.isEmpty())
            wanted.append(name);
    }
    if (wanted.isEmpty())
        return std::nullopt;
    // The first check-in in list order whose normalized name is wanted; with the list from
    // activeCheckins that is the newest.
    for (const BeerCheckin &checkin : activeCheckins) {
        const QString name = normalizedName(checkin.displayName);
        if (!name.isEmpty() && wanted.contains(name))
            return checkin;
    }
    return std::nullopt;
}

EventsFilter eventsFilter(QDate today)
{
    const QString format = QStringLiteral("yyyy-MM-dd");
    // Seven days back to 365 days ahead, as yyyy-MM-dd strings for the events request.
    return EventsFilter{.from = today.addDays(-7).toString(format),
                        .to = today.addDays(365).toString(format)};
}

QList<DatedEvent> upcomingEvents(const QList<Event> &events, QDate today)
{
    QList<DatedEvent> upcoming;
    for (const Event &event : events) {
        const std::optional<EventDays::Span> days = EventDays::span(event.date, event.endDate);
        // Events whose days cannot be worked out are dropped; one whose last day was yesterday is
        // dropped, one ending today stays.
        if (days && days->last >= today)
            upcoming.append({event, *days});
    }
    return upcoming;
}

QList<DatedEvent> sortedEvents(QList<DatedEvent> events, const QHash<QString, int> &counts)
{
    // Sorted by key and index: an event is too large to move about while sorting.
    struct Keyed
    {
        QDate day;
        int count;
        qsizetype index;
    };
    std::vector<Keyed> keys;
    keys.reserve(size_t(events.size()));
    for (qsizetype index = 0; index < events.size(); ++index)
        keys.push_back({events.at(index).days.first, counts.value(events.at(index).event.id), index});
    std::stable_sort(keys.begin(), keys.end(), [&](const Keyed &a, const Keyed &b) {
        if (a.day != b.day)
            return a.day < b.day;
        if (a.count != b.count)
            return a.count > b.count;
        // QString's comparison is case-sensitive; stability only decides the order when day, count
        // and title are all equal.
        return events.at(a.index).event.title < events.at(b.index).event.title;
    });
    QList<DatedEvent> sorted;
    sorted.reserve(events.size());
    for (const Keyed &key : keys)
        sorted.append(std::move(events[key.index]));
    return sorted;
}

QString eventTag(const EventDays::Span &days, QDate today)
{
    // Running today takes precedence over the week tag.
    if (EventDays::isRunningToday(days, today))
        return QStringLiteral("Today");
    if (EventDays::isWithinCurrentWeek(days, today))
        return QStringLiteral("This week");
    return {};
}

double eventBaseWidth(double sectionWidth)
{
    // Example: a 400 px section gives 280, a 600 px section gives min(420, 340) = 340.
    return std::min(0.7 * sectionWidth, 340.0);
}

QList<double> eventColumnWidths(const QList<DatedEvent> &events, double base)
{
    constexpr double maxWidth = 560;
    QList<double> widths;
    // Columns of eventsPerColumn (3) events in order; a last, partial column still gets its own
    // width.
    for (qsizetype first = 0; first < events.size(); first += eventsPerColumn) {
        double width = base;
        for (qsizetype index = first; index < std::min(events.size(), first + eventsPerColumn); ++index) {
            // One step for every 54 band characters beyond three such blocks, up to five: 250
            // characters give ceil(4.63) = 5, minus 3 = 2 steps.
            const int extra =
                std::clamp(int(std::ceil(bandCharacters(events[index].event) / 54.0)) - 3, 0, 5);
            // The column takes the width of its widest event at 40 per step, capped at 560, so
            // base 340 with two steps gives 420; the width never drops below base.
            width = std::max(width, std::min(base + 40.0 * extra, maxWidth));
        }
        widths.append(width);
    }
    return widths;
}

} // namespace HomeFormat
