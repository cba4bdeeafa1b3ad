/*
 * Checks HomeFormat's pure rules against a fixed day, time and place: which events the feed shows
 * and how they are tagged and ordered, event grid column widths, how full a check-in's glass is,
 * distance texts, which venue is named within reach, place and drink labels, which gatherings are
 * shown and which active drinker a streamer maps to. The helpers in the anonymous namespace build
 * events, band lists, check-ins and positions a given distance and bearing away. The tests then
 * compare HomeFormat's results with hand-worked expectations. initTestCase sets the process time
 * zone so that day boundaries computed from local time are the same on every machine.
 */
#include "screens/home/home_format.h"
#include "utils/event_days.h"
#include "utils/geo_distance.h"

#include <QTest>

#include <cmath>
#include <ctime>

using Text = std::optional<QString>;

namespace {

// Monday 2030-06-10, 18:00 local.
const QDate monday(2030, 6, 10);
// Reference "now" for the check-in tests. Each check-in timestamp is this value minus an age in
// seconds, so only the differences from it matter.
const qint64 nowSeconds = QDateTime(monday, QTime(18, 0)).toSecsSinceEpoch();
// Reference user position: north() offsets from it, and most distance and venue tests measure to
// it.
const Geolocation::Position home{51.5, 7.5};
// Qt Positioning's mean Earth radius: along a meridian a degree is this many metres.
constexpr double metresPerDegree = 6371007.2 * M_PI / 180;

// Uses the title as the id too. The end date is set only when one is given, so a single-day event
// keeps endDate unset.
Event makeEvent(const QString &title, const QString &start, const QString &end = {})
{
    // Designated initialisers leave every other Event field at its default.
    Event made{.id = title, .title = title};
    made.date = EventDate::parse(start);
    if (!end.isEmpty())
        made.endDate = EventDate::parse(end);
    return made;
}

// Adds bands whose names total `characters` letters, at most 30 per band. For example, 270 gives
// nine names of 30, and 162 gives five of 30 plus one of 12. Each band's id is the count still
// left when it was made. The date is the day after `monday`, so upcomingEvents keeps it.
Event eventWithBands(int characters)
{
    Event made = makeEvent(QStringLiteral("bands"), QStringLiteral("2030-06-11"));
    for (int left = characters; left > 0; left -= 30)
        made.bands.append(EventBand{.id = QString::number(left), .name = QString(std::min(left, 30), u'x')});
    return made;
}

// The point `metres` north of `home`.
Geolocation::Position north(double metres)
{
    // Moves along the meridian only. For example, 2500 m / 111195 m per degree is about 0.0225
    // degrees of latitude.
    return {home.latitude + metres / metresPerDegree, home.longitude};
}

// The point `metres` from `from` in the direction `bearing` (degrees clockwise from north).
Geolocation::Position towards(const Geolocation::Position &from, double metres, double bearing)
{
    // Factor from degrees to radians; the division at the end turns the results back into degrees.
    const double radians = M_PI / 180;
    // Angular distance on the sphere: metres over the same mean radius that metresPerDegree uses.
    const double arc = metres / metresPerDegree * radians;
    const double latitude = from.latitude * radians;
    const double heading = bearing * radians;
    // Spherical destination formula: the start latitude, arc and heading give the end latitude,
    // and the atan2 term gives the longitude change.
    const double toLatitude = std::asin(std::sin(latitude) * std::cos(arc) +
                                        std::cos(latitude) * std::sin(arc) * std::cos(heading));
    const double toLongitude =
        from.longitude * radians + std::atan2(std::sin(heading) * std::sin(arc) * std::cos(latitude),
                                              std::cos(arc) - std::sin(latitude) * std::sin(toLatitude));
    // std::remainder wraps the longitude into [-180, 180]. An eastward step from 179.999 therefore
    // comes out as a negative longitude instead of one past 180.
    return {toLatitude / radians, std::remainder(toLongitude / radians, 360.0)};
}

// Only the client id and position are set; atHome and the other fields keep their defaults.
BeerCheckin checkinAt(const Geolocation::Position &point)
{
    return BeerCheckin{.clientId = QStringLiteral("c"), .lat = point.latitude, .lng = point.longitude};
}

// Reduces a result list to its titles so that QCOMPARE can check the order directly.
QStringList titles(const QList<HomeFormat::DatedEvent> &events)
{
    QStringList list;
    for (const HomeFormat::DatedEvent &made : events)
        list.append(made.event.title);
    return list;
}

} // namespace

// The home feed's rules with a fixed clock: day tests, order, grid widths, fill levels, labels.
class TestHomeFormat : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before all tests. Setting TZ and calling tzset makes the C library's local-time
    // conversions use one fixed zone instead of the machine's.
    void initTestCase()
    {
        qputenv("TZ", "Europe/Berlin");
        tzset();
    }

    // Each row gives an event, the day treated as today, the tag eventTag should give (empty for
    // none) and whether upcomingEvents keeps the event.
    void eventTags_data()
    {
        QTest::addColumn<Event>("event");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<bool>("shown");

        // A multi-day event that began six days earlier and ends tomorrow covers `monday`, so it
        // counts as running today.
        QTest::newRow("six days ago to tomorrow")
            << makeEvent(QStringLiteral("a"), QStringLiteral("2030-06-04"), QStringLiteral("2030-06-11"))
            << monday << QStringLiteral("Today") << true;
        // The end date is the Sunday before `monday`, so the event is past: no tag and not shown.
        QTest::newRow("ended yesterday")
            << makeEvent(QStringLiteral("a"), QStringLiteral("2030-06-07"), QStringLiteral("2030-06-09"))
            << monday << QString() << false;
        // Without a start date there is no span, so eventTags expects the empty tag through its
        // fallback branch.
        QTest::newRow("no date") << Event{.id = QStringLiteral("a")} << monday << QString() << false;
        // The Sunday six days after this Monday still falls in the same week, so it gets the week
        // tag rather than none.
        QTest::newRow("next Sunday on a Monday")
            << makeEvent(QStringLiteral("a"), QStringLiteral("2030-06-16T20:00:00")) << monday
            << QStringLiteral("This week") << true;
        // Seen from Sunday, the next day's event lies in the following week: it is still shown,
        // but with no tag.
        QTest::newRow("next Monday on a Sunday")
            << makeEvent(QStringLiteral("a"), QStringLiteral("2030-06-17")) << QDate(2030, 6, 16) << QString()
            << true;
        // A start at 23:30 is still on `monday`'s date, so the tag stays "Today".
        QTest::newRow("late tonight") << makeEvent(QStringLiteral("a"), QStringLiteral("2030-06-10T23:30:00"))
                                      << monday << QStringLiteral("Today") << true;
    }

    void eventTags()
    {
        QFETCH(Event, event);
        QFETCH(QDate, today);
        // span needs a start date; when it returns nothing, the test compares against an empty tag
        // instead of calling eventTag.
        const std::optional<EventDays::Span> days = EventDays::span(event.date, event.endDate);
        QTEST(days ? HomeFormat::eventTag(*days, today) : QString(), "tag");
        // A single-event list tests the show/hide rule in isolation: a non-empty result means the
        // event is shown.
        QTEST(!HomeFormat::upcomingEvents({event}, today).isEmpty(), "shown");
    }

    void noStartNoDays()
    {
        // An end date alone gives no span.
        QVERIFY(!EventDays::span(std::nullopt, EventDate::parse(QStringLiteral("2030-06-11"))));
        // With neither date, the event is never running on any day.
        QVERIFY(!EventDays::isRunningToday(std::nullopt, std::nullopt, monday));
    }

    // Sort order: first by day, then by count (higher first), then by title. "Early" leads
    // although it has no count, because its day is earlier. Among the 12 June events, "Beta" (12)
    // comes before "Alpha" and "Zeta" (5 each), and that tie is broken alphabetically.
    void eventsOrderByDayCountTitle()
    {
        const QList<Event> events{makeEvent(QStringLiteral("Zeta"), QStringLiteral("2030-06-12")),
                                  makeEvent(QStringLiteral("Beta"), QStringLiteral("2030-06-12")),
                                  makeEvent(QStringLiteral("Alpha"), QStringLiteral("2030-06-12")),
                                  makeEvent(QStringLiteral("Early"), QStringLiteral("2030-06-11"))};
        const QHash<QString, int> counts{
            {QStringLiteral("Zeta"), 5}, {QStringLiteral("Beta"), 12}, {QStringLiteral("Alpha"), 5}};
        QCOMPARE(titles(HomeFormat::sortedEvents(HomeFormat::upcomingEvents(events, monday), counts)),
                 QStringList({QStringLiteral("Early"), QStringLiteral("Beta"), QStringLiteral("Alpha"),
                              QStringLiteral("Zeta")}));
    }

    void eventsFilterSpansAWeekBackAndAYearAhead()
    {
        // The filter bounds are ISO date strings: seven days before `monday` (3 June) and the same
        // date a year later (10 June 2031).
        const EventsFilter filter = HomeFormat::eventsFilter(monday);
        QCOMPARE(filter.from, QStringLiteral("2030-06-03"));
        QCOMPARE(filter.to, QStringLiteral("2031-06-10"));
    }

    // Each row gives events, the base column width and the expected width of each column. Seven
    // events give three columns and four give two, which fits three events per column.
    void columnWidths_data()
    {
        QTest::addColumn<QList<Event>>("events");
        QTest::addColumn<double>("base");
        QTest::addColumn<QList<double>>("widths");

        const QList<Event> seven(7, makeEvent(QStringLiteral("a"), QStringLiteral("2030-06-11")));
        // Events without bands never widen their column beyond the base width.
        QTest::newRow("seven events") << seven << 300.0 << QList<double>{300, 300, 300};
        // 270 band characters widen the column from 300 to 380, while 162 characters leave it at
        // the base.
        QTest::newRow("270 band characters")
            << QList<Event>{eventWithBands(270)} << 300.0 << QList<double>{380};
        QTest::newRow("162 band characters")
            << QList<Event>{eventWithBands(162)} << 300.0 << QList<double>{300};
        // Rows at two bases: at base 340, 600 characters stop at 540; at base 500, 270 characters
        // reach 560.
        QTest::newRow("capped") << QList<Event>{eventWithBands(600)} << 340.0 << QList<double>{540};
        QTest::newRow("cap 560") << QList<Event>{eventWithBands(270)} << 500.0 << QList<double>{560};
        // Only the column holding the 270-character event widens. The second column holds one
        // narrow event and stays at 300.
        QTest::newRow("widest of the column")
            << QList<Event>{eventWithBands(10), eventWithBands(270), eventWithBands(10), eventWithBands(10)}
            << 300.0 << QList<double>{380, 300};
    }

    void columnWidths()
    {
        QFETCH(QList<Event>, events);
        QFETCH(double, base);
        // Widths are computed on upcomingEvents' result, so the rows' events must be on or after
        // `monday`.
        QTEST(HomeFormat::eventColumnWidths(HomeFormat::upcomingEvents(events, monday), base), "widths");
    }

    void baseWidth()
    {
        // A 400-wide layout gives base 280 and a 1000-wide one gives 340.
        QCOMPARE(HomeFormat::eventBaseWidth(400), 280.0);
        QCOMPARE(HomeFormat::eventBaseWidth(1000), 340.0);
    }

    // The rows fit a glass that empties linearly over one hour: 30 min is half full and 45 min a
    // quarter. From 60 min on it is empty and the session is no longer active. A timestamp after
    // now reads as full.
    void fillLevels_data()
    {
        QTest::addColumn<qint64>("age");
        QTest::addColumn<double>("fill");
        QTest::addColumn<bool>("active");

        QTest::newRow("45 min") << qint64(45 * 60) << 0.25 << true;
        QTest::newRow("30 min") << qint64(30 * 60) << 0.5 << true;
        QTest::newRow("61 min") << qint64(61 * 60) << 0.0 << false;
        QTest::newRow("one hour") << qint64(3600) << 0.0 << false;
        QTest::newRow("in the future") << qint64(-60) << 1.0 << true;
    }

    void fillLevels()
    {
        QFETCH(qint64, age);
        // Only the timestamp matters for the fill level; ts lies `age` seconds before nowSeconds.
        const BeerCheckin checkin{.clientId = QStringLiteral("c"), .ts = nowSeconds - age};
        QTEST(HomeFormat::fillLevel(checkin, nowSeconds), "fill");
        QTEST(HomeFormat::isActiveSession(checkin, nowSeconds), "active");
    }

    // The 4000-second-old check-in is past the hour and dropped. The other two come back newest
    // first, whatever their order in the input.
    void activeCheckinsNewestFirst()
    {
        const QList<BeerCheckin> checkins{
            {.clientId = QStringLiteral("old"), .ts = nowSeconds - 2000},
            {.clientId = QStringLiteral("gone"), .ts = nowSeconds - 4000},
            {.clientId = QStringLiteral("new"), .ts = nowSeconds - 10},
        };
        const QList<BeerCheckin> active = HomeFormat::activeCheckins(checkins, nowSeconds);
        QCOMPARE(active.size(), 2);
        QCOMPARE(active[0].clientId, QStringLiteral("new"));
        QCOMPARE(active[1].clientId, QStringLiteral("old"));
    }

    // Check-in texts: whole metres below 1000, one decimal from 1 km to under 10 km, and whole
    // kilometres from 10 km. Gathering texts keep one decimal from 1 km up. Rounding happens
    // inside each branch, so 999.6 m reads "1000 m" and 9960 m reads "10.0 km".
    void distances_data()
    {
        QTest::addColumn<double>("metres");
        QTest::addColumn<QString>("checkin");
        QTest::addColumn<QString>("gathering");

        QTest::newRow("999.6") << 999.6 << QStringLiteral("1000 m") << QStringLiteral("1000 m");
        QTest::newRow("1000") << 1000.0 << QStringLiteral("1.0 km") << QStringLiteral("1.0 km");
        QTest::newRow("9949") << 9949.0 << QStringLiteral("9.9 km") << QStringLiteral("9.9 km");
        QTest::newRow("9960") << 9960.0 << QStringLiteral("10.0 km") << QStringLiteral("10.0 km");
        QTest::newRow("10000") << 10000.0 << QStringLiteral("10 km") << QStringLiteral("10.0 km");
        QTest::newRow("15400") << 15400.0 << QStringLiteral("15 km") << QStringLiteral("15.4 km");
    }

    void distances()
    {
        QFETCH(double, metres);
        QTEST(HomeFormat::checkinDistanceText(metres), "checkin");
        QTEST(HomeFormat::gatheringDistanceText(metres), "gathering");
    }

    // checkinDistance gives a text only when both positions are real. Without the user's position,
    // for an at-home check-in, or for a check-in at (0, 0) it gives nothing.
    void checkinDistanceNeedsBothPositions()
    {
        const BeerCheckin there = checkinAt(north(2500));
        QCOMPARE(HomeFormat::checkinDistance(there, home), Text(QStringLiteral("2.5 km")));
        QCOMPARE(HomeFormat::checkinDistance(there, std::nullopt), std::nullopt);
        BeerCheckin atHome = there;
        atHome.atHome = true;
        QCOMPARE(HomeFormat::checkinDistance(atHome, home), std::nullopt);
        QCOMPARE(HomeFormat::checkinDistance(checkinAt({0, 0}), home), std::nullopt);
        // A gathering whose distance cannot be measured shows a dash instead of an empty text.
        QCOMPARE(HomeFormat::gatheringDistance(Gathering{}, std::nullopt), QStringLiteral("—"));
    }

    // A venue 500 m away is named on a gathering, not on a check-in.
    void venueReach_data()
    {
        QTest::addColumn<double>("metres");
        QTest::addColumn<bool>("checkin");
        QTest::addColumn<bool>("gathering");

        // At exactly 500 m the gathering rule still names the venue but the check-in rule does
        // not; just past 500 m neither does.
        QTest::newRow("499.9") << 499.9 << true << true;
        QTest::newRow("500") << 500.0 << false << true;
        QTest::newRow("500.1") << 500.1 << false << false;
    }

    void venueReach()
    {
        QFETCH(double, metres);
        QTEST(HomeFormat::namesVenueOfCheckin(metres), "checkin");
        QTEST(HomeFormat::namesVenueOfGathering(metres), "gathering");
    }

    // The check-in is 100 m north of home. "Keller" is 200 m from it and "Fern" 350 m. Both are
    // within reach, and the nearer one is named.
    void nearestVenueIsNamed()
    {
        const Geolocation::Position near = north(300);
        const QList<EventLocation> venues{
            {.name = QStringLiteral("Fern"), .latitude = north(450).latitude, .longitude = home.longitude},
            {.name = QStringLiteral("Keller"), .latitude = near.latitude, .longitude = near.longitude}};
        const BeerCheckin checkin = checkinAt(north(100));
        QCOMPARE(HomeFormat::checkinVenue(checkin, venues), Text(QStringLiteral("Keller")));
        const Gathering gathering{.lat = checkin.lat, .lng = checkin.lng};
        QCOMPARE(HomeFormat::gatheringVenue(gathering, venues), QStringLiteral("Keller"));
        // From 2000 m north both venues are over 500 m away. checkinVenue then gives nothing,
        // while gatheringVenue gives an empty string.
        QCOMPARE(HomeFormat::checkinVenue(checkinAt(north(2000)), venues), std::nullopt);
        QCOMPARE(
            HomeFormat::gatheringVenue(Gathering{.lat = north(2000).latitude, .lng = home.longitude}, venues),
            QString());
    }

    // The venue search skips venues by degrees before it measures: one just inside the reach is
    // still named, whatever the direction, near a pole or across the date line.
    void venueJustWithinReach_data()
    {
        QTest::addColumn<double>("latitude");
        QTest::addColumn<double>("longitude");

        QTest::newRow("equator") << 0.0 << 10.0;
        QTest::newRow("Ruhr") << 51.5 << 7.5;
        QTest::newRow("far south") << -60.0 << -70.0;
        // 0.003 degrees is about 334 m, so venues 499.5 m to the north lie past the pole, on its
        // far side in longitude.
        QTest::newRow("near the pole") << 89.997 << 20.0;
        // Eastward venues cross 180 degrees and come back from towards() with negative longitudes.
        QTest::newRow("date line") << 65.0 << 179.999;
    }

    void venueJustWithinReach()
    {
        QFETCH(double, latitude);
        QFETCH(double, longitude);
        const Geolocation::Position from{latitude, longitude};
        // 24 bearings, every 15 degrees. At 499.5 m the venue sits just inside the 500 m reach.
        for (int bearing = 0; bearing < 360; bearing += 15) {
            const Geolocation::Position venue = towards(from, 499.5, bearing);
            const QList<EventLocation> venues{
                {.name = QStringLiteral("Keller"), .latitude = venue.latitude, .longitude = venue.longitude}};
            QCOMPARE(HomeFormat::checkinVenue(checkinAt(from), venues), Text(QStringLiteral("Keller")));
            // Straight along a meridian or a parallel, one 600 m away is skipped (but by a pole,
            // where a degree of longitude spans next to nothing).
            const Geolocation::Position beyond = towards(from, 600, bearing);
            // The latitude limit excludes only the near-pole row.
            if (bearing % 90 == 0 && std::abs(latitude) < 89)
                QVERIFY(
                    !GeoDistance::mayBeWithin(latitude, longitude, beyond.latitude, beyond.longitude, 500));
        }
    }

    void atHomeReadsZuHause()
    {
        BeerCheckin atHome = checkinAt(home);
        atHome.atHome = true;
        // The atHome flag alone names home, even without any venues.
        QCOMPARE(HomeFormat::checkinVenue(atHome, {}), Text(QStringLiteral("Zu Hause")));
        // A check-in at (0, 0) also reads as home.
        QCOMPARE(HomeFormat::checkinVenue(checkinAt({0, 0}), {}), Text(QStringLiteral("Zu Hause")));
        // A real position with no venue in reach gives no name at all.
        QCOMPARE(HomeFormat::checkinVenue(checkinAt(home), {}), std::nullopt);
    }

    void labels_data()
    {
        QTest::addColumn<QString>("placeType");
        QTest::addColumn<QString>("emoji");
        QTest::addColumn<QString>("label");

        // Known place types map to their own emoji and a capitalised label. An unknown type gets
        // the beer emoji and keeps its raw text as the label.
        QTest::newRow("park") << QStringLiteral("park") << QStringLiteral("🌳") << QStringLiteral("Park");
        QTest::newRow("city") << QStringLiteral("city") << QStringLiteral("🏙️")
                              << QStringLiteral("City");
        QTest::newRow("unknown") << QStringLiteral("dach") << QStringLiteral("🍻") << QStringLiteral("dach");
    }

    void labels()
    {
        QFETCH(QString, placeType);
        QTEST(HomeFormat::placeEmoji(placeType), "emoji");
        QTEST(HomeFormat::placeLabel(placeType), "label");
    }

    // The parts are joined with " · ": the place label, the inventory items joined by ", ", then
    // the venue if one is in reach. Known items get display names ("musiklautsprecher" becomes
    // "Musikbox"), and an unknown item ("sofa") stays as it is.
    void gatheringDetails()
    {
        Gathering gathering{.lat = home.latitude, .lng = home.longitude, .placeType = QStringLiteral("park")};
        gathering.inventory = {QStringLiteral("bier"), QStringLiteral("grill"),
                               QStringLiteral("musiklautsprecher"), QStringLiteral("sofa")};
        const QList<EventLocation> near{
            {.name = QStringLiteral("Keller"), .latitude = home.latitude, .longitude = home.longitude}};
        QCOMPARE(HomeFormat::gatheringDetails(gathering, near),
                 QStringLiteral("Park · Bier, Grill, Musikbox, sofa · Keller"));
        gathering.inventory.clear();
        // With no inventory and no venues, only the place label remains, with no separators.
        QCOMPARE(HomeFormat::gatheringDetails(gathering, {}), QStringLiteral("Park"));
    }

    void drinkColorsAndLabels()
    {
        QCOMPARE(HomeFormat::drinkColor(QStringLiteral("tea")), QColor(0x7B, 0x4A, 0x2D));
        QCOMPARE(HomeFormat::drinkColor(QStringLiteral("cola")), QColor(0xF5, 0xA6, 0x23));
        BeerCheckin checkin = checkinAt(home);
        checkin.drink = QStringLiteral("coffee");
        // Without a subtype, the drink key alone is translated.
        QCOMPARE(HomeFormat::drinkLabel(checkin), QStringLiteral("Kaffee"));
        checkin.drinkSubtype = QStringLiteral("latte");
        // With a subtype, the line shows the subtype's label. The empty venue list means no venue
        // part is added.
        QCOMPARE(HomeFormat::checkinLine(checkin, {}), QStringLiteral("Latte Macchiato"));
    }

    // Gathering i lies 1000·(14−i) m north and has 2+i participants, so "13" is both the nearest
    // (1 km) and the largest (15). "alone" has a single participant, and "pending" has a non-open
    // status despite 30 participants.
    void gatheringsShown()
    {
        QList<Gathering> gatherings;
        for (int index = 0; index < 14; ++index) {
            const Geolocation::Position point = north(1000.0 * (14 - index));
            gatherings.append(Gathering{.id = QString::number(index),
                                        .lat = point.latitude,
                                        .lng = point.longitude,
                                        .participantCount = 2 + index});
        }
        gatherings.append(Gathering{.id = QStringLiteral("alone"), .participantCount = 1});
        gatherings.append(Gathering{
            .id = QStringLiteral("pending"), .status = QStringLiteral("pending"), .participantCount = 30});
        const QList<Gathering> nearest = HomeFormat::shownGatherings(gatherings, home);
        // Twelve are shown, nearest first: "13" at 1 km through "2" at 12 km. "0", "1", "alone"
        // and "pending" are left out.
        QCOMPARE(nearest.size(), 12);
        QCOMPARE(nearest.first().id, QStringLiteral("13"));
        QCOMPARE(nearest.last().id, QStringLiteral("2"));
        const QList<Gathering> biggest = HomeFormat::shownGatherings(gatherings, std::nullopt);
        // Without a position, "13" still leads, although "pending" has more participants, so the
        // pending gathering is not ranked.
        QCOMPARE(biggest.first().id, QStringLiteral("13"));
        QCOMPARE(biggest.size(), 12);
    }

    // The first active drinker's name differs from the stream name only in case and surrounding
    // spaces. The second one's client id equals the streamer's linked user id.
    void linkedDrinker()
    {
        const QList<BeerCheckin> active{
            {.clientId = QStringLiteral("other"), .displayName = QStringLiteral(" dj testpogo ")},
            {.clientId = QStringLiteral("user-kalle"), .displayName = QStringLiteral("Kalle")},
        };
        StreamerInfo streamer;
        streamer.linkedUserId = QStringLiteral("user-kalle");
        // A linked user id picks that client id, even though the stream name matches the other
        // drinker.
        QCOMPARE(HomeFormat::linkedDrinker(streamer, QStringLiteral("DJ Testpogo"), active)->clientId,
                 QStringLiteral("user-kalle"));
        // Without streamer info, the stream name is matched against display names, ignoring case
        // and surrounding blanks.
        QCOMPARE(HomeFormat::linkedDrinker(std::nullopt, QStringLiteral("DJ Testpogo"), active)->clientId,
                 QStringLiteral("other"));
        // Once the id is cleared, the linked display name is matched, again ignoring case.
        streamer.linkedUserId.reset();
        streamer.linkedDisplayName = QStringLiteral("KALLE");
        QCOMPARE(HomeFormat::linkedDrinker(streamer, QString(), active)->clientId,
                 QStringLiteral("user-kalle"));
        // A blank name with no streamer matches no one.
        QCOMPARE(HomeFormat::linkedDrinker(std::nullopt, QStringLiteral("  "), active), std::nullopt);
        // With no active check-ins there is nothing to link, even when a name would match.
        QCOMPARE(HomeFormat::linkedDrinker(streamer, QStringLiteral("Kalle"), {}), std::nullopt);
    }
};

// Creates the application object and runs every private slot above as a test, in order.
QTEST_MAIN(TestHomeFormat)
#include "tst_home_format.moc"
