/*
 * Tests TravelLines with Qt Test data-driven cases. The anonymous helpers turn short Person rows
 * into EventAttendee lists, and they turn built lines back into "lead+member" strings, so each
 * case reads as input and expected grouping. Qt Test feeds each row of a _data slot to the slot
 * with the same name, which reads it with QFETCH. The slots call TravelLines::build, title,
 * subtitle, transportLabel or actions and compare the results with literal German texts or id
 * lists. actions() patches seat and host counts in a fixed fixture and reads the current data tag
 * to change one case.
 */
#include "models/transport_mode.h"
#include "screens/events/travel_lines.h"

#include <QTest>

namespace {

// A literal row for people(). The id also becomes the display name after upper-casing, and a null
// driver means no ride driver is set.
struct Person
{
    const char *id;
    const char *mode;
    // Defaulting to nullptr lets rows leave out the third field for attendees who ride with
    // nobody.
    const char *driver = nullptr;
};

// Upper-cases the id into displayName, so expected titles and labels such as "RIDER absagen"
// follow from the ids alone. The mode and driver pass through unchanged, so std::nullopt leaves
// them unset.
EventAttendee person(const QString &id, const std::optional<QString> &mode,
                     const std::optional<QString> &driver = {})
{
    EventAttendee attendee;
    attendee.id = id;
    attendee.displayName = id.toUpper();
    attendee.transportMode = mode;
    attendee.rideDriverUserId = driver;
    return attendee;
}

QList<EventAttendee> people(std::initializer_list<Person> list)
{
    QList<EventAttendee> attendees;
    for (const Person &entry : list) {
        // The mode is always wrapped as a present QString here, so people() cannot express a
        // missing mode, and tests that need one call person() directly. A null driver becomes
        // std::nullopt, not an empty string.
        attendees.append(
            person(QString::fromLatin1(entry.id), QString::fromLatin1(entry.mode),
                   entry.driver ? std::optional<QString>(QString::fromLatin1(entry.driver)) : std::nullopt));
    }
    return attendees;
}

// "lead+member+member" per line.
QStringList shapes(const QList<TravelLine> &lines)
{
    QStringList result;
    for (const TravelLine &line : lines) {
        QStringList ids;
        for (const EventAttendee &member : line.members)
            ids.append(member.id);
        // For example, driver d with rider r gives "d+r", and a single attendee gives just "d".
        result.append(ids.join(QLatin1Char('+')));
    }
    return result;
}

} // namespace

// The attendee list's rows: how attendees group, what each row says and which actions the user
// gets on another attendee.
class TestTravelLines : public QObject
{
    Q_OBJECT

private slots:
    void grouping_data()
    {
        QTest::addColumn<QList<EventAttendee>>("attendees");
        QTest::addColumn<QStringList>("lines");

        // The rider names "nobody", who is not in the list, so r is expected to get a line of its
        // own.
        QTest::newRow("driver without riders and an orphan rider")
            << people({{"d", "car"}, {"r", "ride_with", "nobody"}}) << QStringList{"d", "r"};
        QTest::newRow("rider in the driver's line only once")
            << people({{"d", "car"}, {"r", "ride_with", "d"}}) << QStringList{"d+r"};
        // The driver comes third in the input, yet d+r comes first and the train traveller a after
        // it, so shared lines are expected before single ones whatever the input order.
        QTest::newRow("driver after the rider still leads, before single lines")
            << people({{"a", "train"}, {"r", "need_ride", "d"}, {"d", "car"}}) << QStringList{"d+r", "a"};
        // z has mode "none" but still joins d through its driver id, so a car driver takes riders
        // whatever mode the rider has.
        QTest::newRow("three riders")
            << people({{"d", "car"}, {"x", "ride_with", "d"}, {"y", "ride_with", "d"}, {"z", "none", "d"}})
            << QStringList{"d+x+y+z"};
        // r comes before the train driver d and joins him, but s, who also names d, gets its own
        // line. Only one ride_with rider is expected to join a driver whose mode is not car.
        QTest::newRow("ride_with joins a driver of another mode once")
            << people({{"r", "ride_with", "d"}, {"d", "train"}, {"s", "ride_with", "d"}})
            << QStringList{"d+r", "s"};
        // Unlike the row above, this train driver comes before his rider, and r stays out of his
        // line.
        QTest::newRow("a driver listed first has his own line")
            << people({{"d", "train"}, {"r", "ride_with", "d"}}) << QStringList{"d", "r"};
        QTest::newRow("nobody") << QList<EventAttendee>{} << QStringList{};
    }

    void grouping()
    {
        QFETCH(QList<EventAttendee>, attendees);
        QFETCH(QStringList, lines);
        // Only ids and their order are compared, not titles or subtitles.
        QCOMPARE(shapes(TravelLines::build(attendees)), lines);
    }

    // Lines come out as the shared d+r line, then n and o as singles. The unknown mode "boat" is
    // expected to show the same arrow emoji as a missing mode.
    void titles()
    {
        const QList<TravelLine> lines = TravelLines::build(
            people({{"d", "car"}, {"r", "ride_with", "d"}, {"n", "need_ride"}, {"o", "boat"}}));
        QCOMPARE(TravelLines::title(lines.at(0)), QStringLiteral("🚗 D • R"));
        QCOMPARE(TravelLines::subtitle(lines.at(0)), QStringLiteral("Gemeinsame Anreise"));
        QCOMPARE(TravelLines::title(lines.at(1)), QStringLiteral("🙋\u200d♂️ N"));
        QCOMPARE(TravelLines::title(lines.at(2)), QStringLiteral("➡️ O"));
        QCOMPARE(TravelLines::subtitle(lines.at(2)), QStringLiteral("Anreise noch nicht angegeben"));
        // A default TravelLine with no members gets the plain generic title.
        QCOMPARE(TravelLines::title(TravelLine{}), QStringLiteral("Anreise"));
        QCOMPARE(TransportMode::listEmojiOf(std::nullopt), QStringLiteral("➡️"));
    }

    // One EventAttendee per mode is changed between rows, so each row inherits every field set in
    // the rows before it.
    void labels_data()
    {
        QTest::addColumn<EventAttendee>("attendee");
        QTest::addColumn<QString>("label");

        EventAttendee car = person("d", QStringLiteral("car"));
        // With no seat counts set, the label still reads 0 free seats.
        QTest::newRow("car, nothing known") << car << QStringLiteral("Mit eigenem Auto (0 freie Plätze)");
        // The padded station is expected to be trimmed to "ab Leipzig", and the blank rider name
        // left out of the "Vergeben an" list.
        car.pickupStationName = QStringLiteral(" Leipzig ");
        car.carSeatsFree = 3;
        car.rideRiderNames = {QStringLiteral("Anna"), QStringLiteral(" "), QStringLiteral("Ben")};
        QTest::newRow("car, offered seats and riders")
            << car << QStringLiteral("Mit eigenem Auto ab Leipzig (3 freie Plätze) | Vergeben an: Anna, Ben");
        // carSeatsAvailable 0 with carSeatsFree still 3 gives 0 free seats, so the available count
        // wins. A rider list holding only a blank name removes the "Vergeben an" part.
        car.carSeatsAvailable = 0;
        car.rideRiderNames = {QStringLiteral("  ")};
        QTest::newRow("car, full") << car << QStringLiteral("Mit eigenem Auto ab Leipzig (0 freie Plätze)");

        EventAttendee train = person("t", QStringLiteral("train"));
        // A null station is expected to drop the parenthesis entirely, not print empty brackets.
        train.trainStationName = QString();
        QTest::newRow("train, empty station") << train << QStringLiteral("Mit dem Zug");
        train.trainStationName = QStringLiteral("Halle");
        QTest::newRow("train") << train << QStringLiteral("Mit dem Zug (Halle)");

        EventAttendee rider = person("r", QStringLiteral("ride_with"));
        QTest::newRow("ride_with") << rider << QStringLiteral("Ich werde mitgenommen");
        rider.rideDriverDisplayName = QStringLiteral("Bernd");
        QTest::newRow("ride_with a driver") << rider << QStringLiteral("Ich werde mitgenommen von Bernd");

        // Each seeker mode gives two rows, a plain one and one with " ab Halle" appended. The data
        // tag is formatted from the mode string.
        for (const auto &[mode, text] :
             {std::pair{"need_ride", "Braucht Mitfahrgelegenheit"},
              std::pair{"need_sleep", "Sucht Pennplatz"}, std::pair{"need_couch", "Sucht Saufcouch"}}) {
            EventAttendee seeker = person("s", QString::fromLatin1(mode));
            QTest::addRow("%s", mode) << seeker << QString::fromUtf8(text);
            seeker.pickupStationName = QStringLiteral("Halle");
            QTest::addRow("%s with a place", mode)
                << seeker << QString::fromUtf8(text) + QStringLiteral(" ab Halle");
        }

        EventAttendee local = person("l", QStringLiteral("local"));
        // Three sleep spots with 0 available show "Schlafplätze: 0". The couch shows 2 from
        // hostPartyCouchSpots, since no available couch count is set.
        local.hostSleepSpots = 3;
        local.hostSleepSpotsAvailable = 0;
        local.hostPartyCouchSpots = 2;
        QTest::newRow("local, none free, offered couch counts")
            << local << QStringLiteral("Wohnt vor Ort (Schlafplätze: 0, Saufcouch: 2)");
        // Guest names are expected as separate " | " sections, sleep guests first, then couch
        // guests.
        local.hostSleepGuestNames = {QStringLiteral("Anna")};
        local.hostCouchGuestNames = {QStringLiteral("Ben"), QStringLiteral("Cem")};
        QTest::newRow("local with guests")
            << local
            << QStringLiteral("Wohnt vor Ort (Schlafplätze: 0, Saufcouch: 2) | Schlafgäste: Anna | "
                              "Saufcouch-Gäste: Ben, Cem");
        QTest::newRow("none") << person("n", QStringLiteral("none")) << QStringLiteral("Keine Angabe");
    }

    void labels()
    {
        QFETCH(EventAttendee, attendee);
        QFETCH(QString, label);
        // transportLabel returns std::optional, so the expected text is wrapped in it for the
        // comparison.
        QCOMPARE(TravelLines::transportLabel(attendee), std::optional<QString>(label));
    }

    // An unknown mode and a missing mode must both yield an empty optional, not an empty string.
    void noLabelOutsideTheTable()
    {
        QVERIFY(!TravelLines::transportLabel(person("x", QStringLiteral("boat"))));
        QVERIFY(!TravelLines::transportLabel(person("x", std::nullopt)));
    }

    // me is the acting user's id and target the tapped attendee. The fixture built in actions()
    // decides who drives, rides and hosts.
    void actions_data()
    {
        QTest::addColumn<QString>("me");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QStringList>("labels");

        QTest::newRow("driver with seats takes a seeker") << "me"
                                                          << "seeker" << QStringList{"SEEKER mitnehmen"};
        QTest::newRow("driver taps another driver") << "me"
                                                    << "other" << QStringList{};
        QTest::newRow("driver drops his rider") << "me"
                                                << "rider" << QStringList{"RIDER mitnehmen", "RIDER absagen"};
        QTest::newRow("local with both") << "me"
                                         << "local"
                                         << QStringList{"LOCAL mitnehmen", "Schlafplatz bei LOCAL anfragen",
                                                        "Saufcouch bei LOCAL anfragen"};
        QTest::newRow("seeker asks a driver") << "seeker"
                                              << "other" << QStringList{"Bei OTHER mitfahren"};
        // This row depends on actions() leaving me's carSeatsAvailable at 0, so me counts as full
        // although carSeatsFree is 4.
        QTest::newRow("seeker taps a full driver") << "seeker"
                                                   << "me" << QStringList{};
        QTest::newRow("user taps himself") << "me"
                                           << "me" << QStringList{};
        // A user id that is in no attendee row gets no actions, even on a host with offers.
        QTest::newRow("user not attending") << "stranger"
                                            << "local" << QStringList{};
        // A blank user id likewise yields nothing.
        QTest::newRow("no user id") << " "
                                    << "local" << QStringList{};
    }

    void actions()
    {
        QFETCH(QString, me);
        QFETCH(QString, target);
        QFETCH(QStringList, labels);

        // me and other drive, seeker needs a ride, rider rides with me, and local lives on site.
        QList<EventAttendee> attendees{person("me", QStringLiteral("car")),
                                       person("other", QStringLiteral("car")),
                                       person("seeker", QStringLiteral("need_ride")),
                                       person("rider", QStringLiteral("ride_with"), QStringLiteral("me")),
                                       person("local", QStringLiteral("local"))};
        attendees[0].carSeatsAvailable = 0;
        attendees[0].carSeatsFree = 4;
        attendees[1].carSeatsAvailable = 2;
        // local gets one sleep spot and one available couch spot, which enables both request
        // actions in "local with both".
        attendees[4].hostSleepSpots = 1;
        attendees[4].hostPartyCouchSpotsAvailable = 1;
        // The user's free seats count from "car_seats_available" only.
        if (QLatin1StringView(QTest::currentDataTag()) != QLatin1StringView("seeker taps a full driver"))
            attendees[0].carSeatsAvailable = 1;

        // Every target in the rows names an attendee in the fixture, so find is expected to return
        // a value here.
        const EventAttendee tapped = *TravelLines::find(attendees, target);
        QStringList seen;
        for (const RideAction &action : TravelLines::actions(attendees, me, tapped)) {
            seen.append(action.label);
            // Every offered action must point at the tapped attendee's id.
            QCOMPARE(action.targetUserId, target);
        }
        QCOMPARE(seen, labels);
    }

    // Checks action types as well as labels. Here me has no seat counts set, so his own rider only
    // gets the RemoveRider action, without "mitnehmen".
    void actionKinds()
    {
        QList<EventAttendee> attendees{person("me", QStringLiteral("car")),
                                       person("rider", QStringLiteral("ride_with"), QStringLiteral("me")),
                                       person("local", QStringLiteral("local"))};
        attendees[2].hostSleepSpots = 1;
        attendees[2].hostPartyCouchSpots = 1;
        QCOMPARE(TravelLines::actions(attendees, QStringLiteral("me"), attendees[1]),
                 (QList<RideAction>{{QStringLiteral("RIDER absagen"), QStringLiteral("rider"),
                                     RideActionType::RemoveRider}}));
        // The padded id " me " still counts as the user, so ids are expected to be trimmed. The
        // sleep request comes before the couch request, and here the couch offer comes from
        // hostPartyCouchSpots alone.
        const QList<RideAction> host = TravelLines::actions(attendees, QStringLiteral(" me "), attendees[2]);
        QCOMPARE(host.size(), 2);
        QCOMPARE(host.at(0).type, RideActionType::RequestSleep);
        QCOMPARE(host.at(1).type, RideActionType::RequestCouch);
    }
};

// Runs the slots under a QCoreApplication without a GUI. The moc include supplies the meta-object
// for the Q_OBJECT class defined in this .cpp.
QTEST_GUILESS_MAIN(TestTravelLines)
#include "tst_travel_lines.moc"
