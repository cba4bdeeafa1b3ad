/*
 * Tests TravelPlanWizardState without a view. The tests cover the step line and button text that
 * each mode and offer answer gives, going back, counter limits, how an edited attendee or the
 * event day seeds the fields, the delayed start-point preview with its geocode lookups, and the
 * JSON of the saved plan. Each test builds a fresh wizard through open(), which hands it a
 * ManualTimer that the test advances by hand. It also hands a geocode coroutine that records every
 * text and knows only Leipzig and Berlin. TZ is set to Europe/Berlin up front, so local days and
 * the UTC times in the saved JSON are fixed.
 */
#include "manual_timer.h"
#include "map_page_stub.h"
#include "navigation/snack_bar_host.h"
#include "screens/events/travel_plan_wizard.h"
#include "utils/ordered_json.h"
#include "utils/signal_awaiter.h"
#include "widgets/map_bridge.h"
#include "widgets/map_environment.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

#include <memory>

#include <time.h>

using namespace std::chrono_literals;

namespace {

// The event day for every open(), a Saturday, as travelDayText shows.
const QDate eventDay(2025, 5, 3);

// Fixed id and name; only the mode varies.
EventAttendee attendee(const QString &mode)
{
    EventAttendee row;
    row.id = QStringLiteral("u1");
    row.displayName = QStringLiteral("Bernd");
    row.transportMode = mode;
    return row;
}

} // namespace

// The travel plan wizard on its own: the steps the choices give, the counters, the start point
// with its delayed preview and the plan it saves.
class TestTravelPlanWizard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Noon of the travel day is 10:00 UTC in May.
        qputenv("TZ", "Europe/Berlin");
        // tzset makes the C library read TZ again, so the change applies within this process.
        tzset();
    }

    void cleanup()
    {
        // Each test starts with no wizard and an empty lookup log.
        m_wizard.reset();
        m_lookups.clear();
    }

    void stepsFollowTheChoices_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QList<bool>>("offers");
        QTest::addColumn<QStringList>("lines");

        const QString choose = QStringLiteral("Verkehrsmittel wählen");
        const QString start = QStringLiteral("Startpunkt / Ort");
        const QString day = QStringLiteral("Anreise-Tag");
        const QString seats = QStringLiteral("Bietest du Sitzplätze an?");
        const QString sleep = QStringLiteral("Schlafplätze anbieten?");
        const QString couch = QStringLiteral("Saufcouch anbieten?");
        // The line on opening, then after each answer and each "Weiter", in that order.
        for (const char *mode : {"none", "train", "ride_with", "need_ride", "need_sleep", "need_couch"}) {
            // Modes without offers keep the total at 3: mode, start and day.
            QTest::newRow(mode) << QString::fromLatin1(mode) << QList<bool>{}
                                << QStringList{"1/3 " + choose, "1/3 " + choose, "2/3 " + start,
                                               "3/3 " + day};
        }
        // Choosing car raises the total to 4 by adding the seats question; a yes raises it to 5
        // with the count step.
        QTest::newRow("car without seats") << QStringLiteral("car") << QList<bool>{false}
                                           << QStringList{"1/3 " + choose, "1/4 " + choose, "2/4 " + seats,
                                                          "2/4 " + seats,  "3/4 " + start,  "4/4 " + day};
        QTest::newRow("car with seats") << QStringLiteral("car") << QList<bool>{true}
                                        << QStringList{"1/3 " + choose,
                                                       "1/4 " + choose,
                                                       "2/4 " + seats,
                                                       "2/5 " + seats,
                                                       QStringLiteral("3/5 Wie viele freie Sitzplätze?"),
                                                       "4/5 " + start,
                                                       "5/5 " + day};
        // local asks two questions, and each yes adds a count step: 5 steps with none, 6 with one,
        // 7 with both.
        QTest::newRow("local without offers")
            << QStringLiteral("local") << QList<bool>{false, false}
            << QStringList{"1/3 " + choose, "1/5 " + choose, "2/5 " + sleep, "2/5 " + sleep,
                           "3/5 " + couch,  "3/5 " + couch,  "4/5 " + start, "5/5 " + day};
        QTest::newRow("local with sleeping places")
            << QStringLiteral("local") << QList<bool>{true, false}
            << QStringList{"1/3 " + choose,
                           "1/5 " + choose,
                           "2/5 " + sleep,
                           "2/6 " + sleep,
                           QStringLiteral("3/6 Wie viele Schlafplätze?"),
                           "4/6 " + couch,
                           "4/6 " + couch,
                           "5/6 " + start,
                           "6/6 " + day};
        QTest::newRow("local with a couch only")
            << QStringLiteral("local") << QList<bool>{false, true}
            << QStringList{"1/3 " + choose,
                           "1/5 " + choose,
                           "2/5 " + sleep,
                           "2/5 " + sleep,
                           "3/5 " + couch,
                           "3/6 " + couch,
                           QStringLiteral("4/6 Wie viele Saufcouch-Plätze?"),
                           "5/6 " + start,
                           "6/6 " + day};
        QTest::newRow("local with both") << QStringLiteral("local") << QList<bool>{true, true}
                                         << QStringList{"1/3 " + choose,
                                                        "1/5 " + choose,
                                                        "2/5 " + sleep,
                                                        "2/6 " + sleep,
                                                        QStringLiteral("3/6 Wie viele Schlafplätze?"),
                                                        "4/6 " + couch,
                                                        "4/7 " + couch,
                                                        QStringLiteral("5/7 Wie viele Saufcouch-Plätze?"),
                                                        "6/7 " + start,
                                                        "7/7 " + day};
    }

    // One pass as a member takes it: the mode, each offer answered where it is asked, "Weiter"
    // after each step, with a start text every mode accepts. The line is read after every tap.
    void stepsFollowTheChoices()
    {
        QFETCH(QString, mode);
        QFETCH(QList<bool>, offers);
        QFETCH(QStringList, lines);

        open();
        // The line is read before any choice, then again after the mode.
        QStringList seen{m_wizard->stepLine()};
        m_wizard->chooseMode(mode);
        seen.append(m_wizard->stepLine());
        // Leipzig is accepted as a start by every mode, so advance never stalls on the start step.
        m_wizard->setStartText(QStringLiteral("Leipzig"));
        while (!m_wizard->lastStep()) {
            QCOMPARE(m_wizard->mainButtonText(), QStringLiteral("Weiter"));
            const int before = m_wizard->step();
            // Each advance must move exactly one step.
            QCoro::waitFor(m_wizard->advance());
            QCOMPARE(m_wizard->step(), before + 1);
            seen.append(m_wizard->stepLine());
            // An offer step is answered at once and its line read again, since a yes can change
            // the total.
            if (m_wizard->stepKind() == QLatin1StringView("offer")) {
                QVERIFY2(!offers.isEmpty(), qPrintable(m_wizard->stepLine()));
                m_wizard->answerOffer(offers.takeFirst());
                seen.append(m_wizard->stepLine());
            }
        }
        QCOMPARE(seen, lines);
        QVERIFY(offers.isEmpty());
        // The last step saves, and back from there lands on the start step.
        QCOMPARE(m_wizard->mainButtonText(), QStringLiteral("Zusage speichern"));
        m_wizard->back();
        QCOMPARE(m_wizard->stepKind(), QStringLiteral("start"));
        QCOMPARE(m_wizard->step(), m_wizard->startStepIndex());
    }

    void backFromTheSeatCountAndNoShortensThePlan()
    {
        open();
        m_wizard->chooseMode(QStringLiteral("car"));
        QCoro::waitFor(m_wizard->advance());
        m_wizard->answerOffer(true);
        QCoro::waitFor(m_wizard->advance());
        QCOMPARE(m_wizard->stepLine(), QStringLiteral("3/5 Wie viele freie Sitzplätze?"));
        // Back from the seat count to the question, then no: the count step goes and the start
        // becomes 3 of 4, index 2.
        m_wizard->back();
        m_wizard->answerOffer(false);
        QCoro::waitFor(m_wizard->advance());
        QCOMPARE(m_wizard->stepLine(), QStringLiteral("3/4 Startpunkt / Ort"));
        QCOMPARE(m_wizard->startStepIndex(), 2);
        m_wizard->back();
        m_wizard->back();
        m_wizard->back();
        // The third back is taken at step 0 and stays there.
        QCOMPARE(m_wizard->step(), 0);
    }

    void countersStopAtTheirLimits_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("counterStep");
        QTest::addColumn<int>("maximum");

        // After a yes both counters sit at index 2; seats stop at 9 and sleeping places at 20.
        QTest::newRow("seats") << QStringLiteral("car") << 2 << 9;
        QTest::newRow("sleeping places") << QStringLiteral("local") << 2 << 20;
    }

    void countersStopAtTheirLimits()
    {
        QFETCH(QString, mode);
        QFETCH(int, counterStep);
        QFETCH(int, maximum);

        open();
        m_wizard->chooseMode(mode);
        QCoro::waitFor(m_wizard->advance());
        m_wizard->answerOffer(true);
        QCoro::waitFor(m_wizard->advance());
        QCOMPARE(m_wizard->step(), counterStep);
        QCOMPARE(m_wizard->counterValue(), 1);
        // The counter starts at 1 and cannot go below it.
        m_wizard->changeCounter(-1);
        QCOMPARE(m_wizard->counterValue(), 1);
        // Three presses past the maximum show that the cap holds.
        for (int i = 0; i < maximum + 3; ++i)
            m_wizard->changeCounter(1);
        QCOMPARE(m_wizard->counterValue(), maximum);
        QCOMPARE(m_wizard->counterMaximum(), maximum);
    }

    void couchCounterStopsAtTwenty()
    {
        EventAttendee host = attendee(QStringLiteral("local"));
        // 25 stored couch spots are clamped to 20 on opening; with no sleep spots set, that offer
        // stays off.
        host.hostPartyCouchSpots = 25;
        open(host, true);
        QVERIFY(m_wizard->offersCouch());
        QCOMPARE(m_wizard->hostPartyCouchSpots(), 20);
        QVERIFY(!m_wizard->offersSleepSpots());
    }

    void editedPlanStartsFromTheAttendee()
    {
        EventAttendee driver = attendee(QStringLiteral("car"));
        // 12 free seats are clamped to 9, the station name is trimmed, and the stored coordinates
        // give a preview at once.
        driver.carSeatsFree = 12;
        driver.pickupStationName = QStringLiteral("  Leipzig Hbf ");
        driver.pickupStationLat = 51.345;
        driver.pickupStationLng = 12.381;
        driver.plannedDepartureDay = QDate(2025, 5, 2);
        open(driver, true);

        QCOMPARE(m_wizard->transportMode(), QStringLiteral("car"));
        QVERIFY(m_wizard->offersSeats());
        QCOMPARE(m_wizard->carSeatsFree(), 9);
        QCOMPARE(m_wizard->startText(), QStringLiteral("Leipzig Hbf"));
        QVERIFY(m_wizard->hasPreview());
        QCOMPARE(m_wizard->travelDay(), QDate(2025, 5, 2));
        QCOMPARE(m_wizard->travelDayText(), QStringLiteral("Freitag, 02.05.2025"));

        // The stored point is the text's: saving looks nothing up.
        goToLastStep();
        // When editing, the save button reads "Anreise speichern" rather than "Zusage speichern".
        QCOMPARE(m_wizard->mainButtonText(), QStringLiteral("Anreise speichern"));
        QCoro::waitFor(m_wizard->advance());
        QVERIFY(m_lookups.isEmpty());
        // Departure is noon in Berlin on 2 May, which is 10:00 UTC; the host counts are sent as 0.
        QCOMPARE(
            orderedJsonObject(m_wizard->result()->toJson()),
            QByteArray(
                R"({"transportMode":"car","plannedDepartureAt":"2025-05-02T10:00:00.000Z",)"
                R"("carSeatsFree":9,"hostSleepSpots":0,"hostPartyCouchSpots":0,)"
                R"("pickupStationName":"Leipzig Hbf","pickupStationLat":51.345,"pickupStationLng":12.381})"));
    }

    // The travel day is the day the server wrote, in the offset it wrote: read in UTC, a departure
    // written in another offset near midnight would open, and be saved again, a day off.
    void travelDayIsTheDayAsWritten_data()
    {
        QTest::addColumn<QString>("departure");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QString>("sentDate");

        QTest::newRow("UTC") << QStringLiteral("2026-12-20T10:00:00.000Z") << QDate(2026, 12, 20)
                             << QStringLiteral("2026-12-20");
        // Already the 20th here in Berlin.
        QTest::newRow("UTC before midnight") << QStringLiteral("2026-12-19T23:30:00.000Z")
                                             << QDate(2026, 12, 19) << QStringLiteral("2026-12-19");
        // 00:30 at +01:00 stays the 20th, though in UTC it is still the 19th.
        QTest::newRow("an hour ahead, after midnight") << QStringLiteral("2026-12-20T00:30:00+01:00")
                                                       << QDate(2026, 12, 20) << QStringLiteral("2026-12-20");
        // 23:30 at -05:00 stays the 19th, though in UTC it is already the 20th.
        QTest::newRow("five hours behind, before midnight")
            << QStringLiteral("2026-12-19T23:30:00-05:00") << QDate(2026, 12, 19)
            << QStringLiteral("2026-12-19");
        QTest::newRow("no offset") << QStringLiteral("2026-12-20T00:30:00") << QDate(2026, 12, 20)
                                   << QStringLiteral("2026-12-20");
        // An unreadable departure falls back to the event day.
        QTest::newRow("unreadable") << QStringLiteral("next Sunday") << eventDay
                                    << eventDay.toString(Qt::ISODate);
    }

    void travelDayIsTheDayAsWritten()
    {
        QFETCH(QString, departure);
        QFETCH(QDate, day);
        QFETCH(QString, sentDate);

        const std::optional<EventAttendee> rider =
            EventAttendee::fromJson({{QStringLiteral("id"), QStringLiteral("u1")},
                                     {QStringLiteral("transport_mode"), QStringLiteral("ride_with")},
                                     {QStringLiteral("planned_departure_at"), departure}});
        QVERIFY(rider);
        open(rider, true);
        QCOMPARE(m_wizard->travelDay(), day);
        goToLastStep();
        QCoro::waitFor(m_wizard->advance());
        QVERIFY(m_wizard->result());
        // The sent date must equal the day read, so a round trip does not shift it.
        QCOMPARE(m_wizard->result()->eventDateYmd(), sentDate);
    }

    void newPlanStartsFromTheDefaults()
    {
        open();
        QCOMPARE(m_wizard->transportMode(), QStringLiteral("none"));
        QCOMPARE(m_wizard->travelDay(), eventDay);
        QCOMPARE(m_wizard->travelDayText(), QStringLiteral("Samstag, 03.05.2025"));
        QVERIFY(!m_wizard->hasPreview());
        // A new plan with mode none labels the start as optional.
        QCOMPARE(m_wizard->startLabel(), QStringLiteral("Treffpunkt (optional)"));

        auto timer = std::make_unique<ManualTimer>();
        // Without an event date the travel day is the given today.
        m_wizard = std::make_unique<TravelPlanWizardState>(
            dependencies(std::move(timer)), TravelPlanWizardState::Opening{.today = QDate(2026, 1, 2)});
        QCOMPARE(m_wizard->travelDay(), QDate(2026, 1, 2));
    }

    void singleCharacterIsRefused()
    {
        open();
        m_wizard->chooseMode(QStringLiteral("need_ride"));
        QCoro::waitFor(m_wizard->advance());
        QCOMPARE(m_wizard->startLabel(), QStringLiteral("Abholort als Freitext"));
        m_wizard->setStartText(QStringLiteral("A"));
        // Once previewDelay has passed, the one-letter text is refused without a lookup.
        m_timer->advance(TravelPlanWizardState::previewDelay);
        QCOMPARE(m_wizard->geoHint(), QStringLiteral("Bitte Ort genauer eingeben"));
        // Advance stays on the start step and shows a snack bar asking for a start.
        QCoro::waitFor(m_wizard->advance());
        QCOMPARE(m_wizard->stepKind(), QStringLiteral("start"));
        QCOMPARE(m_snackBars.text(), QStringLiteral("Bitte Startpunkt eingeben."));
        QVERIFY(m_lookups.isEmpty());
    }

    void previewFollowsAPauseInTyping()
    {
        open();
        m_wizard->setStartText(QStringLiteral("Leip"));
        // Each change restarts the delay: 200 ms after "Leipzig" is still too early, and 150 ms
        // more, 350 ms since that change, sends one lookup for the latest text only.
        m_timer->advance(200ms);
        m_wizard->setStartText(QStringLiteral("Leipzig"));
        m_timer->advance(200ms);
        QVERIFY(m_lookups.isEmpty());
        m_timer->advance(150ms);
        QCOMPARE(m_lookups, QStringList{QStringLiteral("Leipzig")});
        QVERIFY(m_wizard->hasPreview());
        // The preview holds the point the lookup returned.
        QCOMPARE(m_wizard->previewLatitude(), 51.34);
        QVERIFY(m_wizard->geoHint().isEmpty());

        m_wizard->setStartText(QStringLiteral("Nirgendwo"));
        m_timer->advance(350ms);
        QVERIFY(!m_wizard->hasPreview());
        QCOMPARE(m_wizard->geoHint(), QStringLiteral("Kein passender Ort gefunden"));
    }

    // Saving right after typing must not keep the point of the text before.
    void stalePreviewIsLookedUpAgain()
    {
        open();
        m_wizard->chooseMode(QStringLiteral("train"));
        m_wizard->setStartText(QStringLiteral("Leipzig"));
        m_timer->advance(350ms);
        QVERIFY(m_wizard->hasPreview());
        goToLastStep();
        m_wizard->back();
        // Berlin is typed and saved before the delay runs out, so the wizard looks it up itself
        // and saves Berlin's point, not Leipzig's.
        m_wizard->setStartText(QStringLiteral("Berlin"));
        // Two advances: from the start to the day, then the save.
        QCoro::waitFor(m_wizard->advance());
        QCoro::waitFor(m_wizard->advance());
        QVERIFY(m_wizard->isClosed());
        QCOMPARE(m_lookups, (QStringList{QStringLiteral("Leipzig"), QStringLiteral("Berlin")}));
        QCOMPARE(m_wizard->result()->stationLat, 52.52);
        QCOMPARE(m_wizard->result()->stationName, QStringLiteral("Berlin"));
    }

    void savedPlans_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("startText");
        QTest::addColumn<int>("dayShift");
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("eventDate");

        // need_sleep with an empty start sends an empty pickupStationName and no coordinates.
        QTest::newRow("need_sleep without a place")
            << QStringLiteral("need_sleep") << QString() << 0
            << QByteArray(R"({"transportMode":"need_sleep","plannedDepartureAt":"2025-05-03T10:00:00.000Z",)"
                          R"("hostSleepSpots":0,"hostPartyCouchSpots":0,"pickupStationName":""})")
            << QStringLiteral("2025-05-03");
        // train sends its trimmed start as trainStationName with the looked-up point; a shift of
        // -1 moves the day to 2 May.
        QTest::newRow("a day early")
            << QStringLiteral("train") << QStringLiteral(" Leipzig ") << -1
            << QByteArray(R"({"transportMode":"train","plannedDepartureAt":"2025-05-02T10:00:00.000Z",)"
                          R"("hostSleepSpots":0,"hostPartyCouchSpots":0,"trainStationName":"Leipzig",)"
                          R"("trainStationLat":51.34,"trainStationLng":12.38})")
            << QStringLiteral("2025-05-02");
        // local sends no station fields even though a start was typed; 40 days after 3 May is 12
        // June (28 to 31 May, 12 more).
        QTest::newRow("local sends no start")
            << QStringLiteral("local") << QStringLiteral("Leipzig") << 40
            << QByteArray(R"({"transportMode":"local","plannedDepartureAt":"2025-06-12T10:00:00.000Z",)"
                          R"("hostSleepSpots":0,"hostPartyCouchSpots":0})")
            << QStringLiteral("2025-06-12");
    }

    void savedPlans()
    {
        QFETCH(QString, mode);
        QFETCH(QString, startText);
        QFETCH(int, dayShift);
        QFETCH(QByteArray, json);
        QFETCH(QString, eventDate);

        open();
        m_wizard->chooseMode(mode);
        m_wizard->setStartText(startText);
        goToLastStep();
        // The day is shifted on the last step, right before saving.
        m_wizard->moveTravelDay(dayShift);
        QSignalSpy finished(m_wizard.get(), &TravelPlanWizardState::finished);
        QCoro::waitFor(m_wizard->advance());
        // Saving emits finished exactly once.
        QCOMPARE(finished.size(), 1);
        QVERIFY(m_wizard->result());
        QCOMPARE(orderedJsonObject(m_wizard->result()->toJson()), json);
        QCOMPARE(m_wizard->result()->eventDateYmd(), eventDate);
    }

    void switchingFromLocalToCarDropsThePlaces()
    {
        open();
        m_wizard->chooseMode(QStringLiteral("local"));
        QCoro::waitFor(m_wizard->advance());
        m_wizard->answerOffer(true);
        QCoro::waitFor(m_wizard->advance());
        // Three sleeping places and a yes to the couch are entered before going back.
        m_wizard->changeCounter(3);
        QCoro::waitFor(m_wizard->advance());
        m_wizard->answerOffer(true);
        // Three backs from the couch question at index 3 reach the mode choice.
        for (int i = 0; i < 3; ++i)
            m_wizard->back();
        m_wizard->chooseMode(QStringLiteral("car"));
        m_wizard->setStartText(QStringLiteral("Leipzig"));
        goToLastStep();
        QCoro::waitFor(m_wizard->advance());
        // The car plan sends 0 for both host counts, so the earlier local answers are dropped.
        QCOMPARE(orderedJsonObject(m_wizard->result()->toJson()),
                 QByteArray(R"({"transportMode":"car","plannedDepartureAt":"2025-05-03T10:00:00.000Z",)"
                            R"("hostSleepSpots":0,"hostPartyCouchSpots":0,"pickupStationName":"Leipzig",)"
                            R"("pickupStationLat":51.34,"pickupStationLng":12.38})"));
    }

    void answersAfterClosingAreDropped()
    {
        open();
        m_wizard->setStartText(QStringLiteral("Leipzig"));
        // Held lookups wait for releaseLookups, so the close happens while one is still running.
        m_holdLookups = true;
        m_timer->advance(350ms);
        QVERIFY(m_wizard->geocoding());
        m_wizard->close();
        m_holdLookups = false;
        emit releaseLookups();
        // The held lookup resumes through the event queue: let its late answer arrive.
        QCoreApplication::sendPostedEvents();
        // The late answer is ignored: no preview and no result.
        QVERIFY(!m_wizard->hasPreview());
        QVERIFY(!m_wizard->result());
        m_wizard->setStartText(QStringLiteral("Berlin"));
        // After closing, typing no longer starts the preview timer.
        QVERIFY(!m_timer->isActive());
    }

    // One map for the sheet: made for the first point, moved to the next one, never remade.
    void previewMapFollowsThePoint()
    {
        // A style URL and no unavailability reason let the wizard create a preview map.
        MapEnvironment maps({.styleUrl = QUrl(QStringLiteral("http://double/api/map-style")),
                             .unavailableReason = [] { return QString(); }});
        m_maps = &maps;
        open();
        QCOMPARE(m_wizard->previewMap(), nullptr);
        m_wizard->setStartText(QStringLiteral("Leipzig"));
        m_timer->advance(350ms);
        MapBridge *map = m_wizard->previewMap();
        QVERIFY(map);
        MapPageStub page(*map);
        page.open();
        // The first command creates the map centred on Leipzig as longitude, latitude, at zoom 12
        // and pitch 0, without a compass.
        const QJsonObject create = page.commands.first()[u"args"].toObject();
        const QJsonObject options = create[u"options"].toObject();
        QCOMPARE(options[u"center"].toArray(), (QJsonArray{12.38, 51.34}));
        QCOMPARE(options[u"zoom"].toDouble(), 12.0);
        QCOMPARE(options[u"pitch"].toDouble(), 0.0);
        QVERIFY(!create.contains(u"compass"));

        m_wizard->setStartText(QStringLiteral("Berlin"));
        m_timer->advance(350ms);
        // The same bridge is kept, and the move goes out as easeTo towards Berlin.
        QCOMPARE(m_wizard->previewMap(), map);
        const QJsonObject move = page.commands.constLast();
        QCOMPARE(move[u"op"].toString(), QStringLiteral("easeTo"));
        QCOMPARE(move[u"args"][u"center"].toArray(), (QJsonArray{13.40, 52.52}));
        QCOMPARE(move[u"args"][u"zoom"].toDouble(), 12.0);

        // No point, no map; the next point shows the same map again.
        m_wizard->setStartText(QStringLiteral("B"));
        m_timer->advance(350ms);
        QCOMPARE(m_wizard->previewMap(), nullptr);
        m_wizard->setStartText(QStringLiteral("Leipzig"));
        m_timer->advance(350ms);
        QCOMPARE(m_wizard->previewMap(), map);
        // The wizard goes before maps leaves scope, and m_maps is cleared so later tests get no
        // map environment.
        m_wizard.reset();
        m_maps = nullptr;
    }

signals:
    // Emitted by a test to let held lookups go on.
    void releaseLookups();

private:
    // Wires the wizard to the test's snack bar host, the recording geocoder, the given timer and
    // the map environment, if any.
    TravelPlanWizardState::Dependencies dependencies(std::unique_ptr<ManualTimer> timer)
    {
        return {.snackBars = m_snackBars,
                .geocode = [this](QString text) { return lookup(std::move(text)); },
                .previewTimer = std::move(timer),
                .mapStyleUrl = QStringLiteral("http://double/api/map-style"),
                .maps = m_maps};
    }

    // Records each text and waits for releaseLookups when held; Leipzig and Berlin get fixed
    // points, and anything else gets none.
    QCoro::Task<std::optional<MapPoint>> lookup(QString text)
    {
        m_lookups.append(text);
        if (m_holdLookups)
            co_await awaitSignal(this, &TestTravelPlanWizard::releaseLookups);
        if (text == QLatin1StringView("Leipzig"))
            co_return MapPoint{51.34, 12.38};
        if (text == QLatin1StringView("Berlin"))
            co_return MapPoint{52.52, 13.40};
        co_return std::nullopt;
    }

    // The raw timer pointer is kept before ownership moves into the wizard, so tests can advance
    // it; with an event date given, a new plan takes that day rather than today.
    void open(std::optional<EventAttendee> initial = {}, bool editing = false)
    {
        auto timer = std::make_unique<ManualTimer>();
        m_timer = timer.get();
        m_wizard = std::make_unique<TravelPlanWizardState>(
            dependencies(std::move(timer)), TravelPlanWizardState::Opening{.eventDate = eventDay,
                                                                           .initial = std::move(initial),
                                                                           .editing = editing,
                                                                           .today = QDate(2024, 1, 1)});
    }

    void goToLastStep()
    {
        // Stops on the last step without saving and fails if any advance moves other than one
        // step.
        while (!m_wizard->lastStep()) {
            const int before = m_wizard->step();
            QCoro::waitFor(m_wizard->advance());
            QVERIFY(m_wizard->step() == before + 1);
        }
    }

    SnackBarHost m_snackBars;
    // Owned by m_wizard and valid only while that wizard lives.
    ManualTimer *m_timer = nullptr;
    std::unique_ptr<TravelPlanWizardState> m_wizard;
    QStringList m_lookups;
    // When set, each lookup waits for releaseLookups before it answers.
    bool m_holdLookups = false;
    // Null except in previewMapFollowsThePoint, which points it at a local environment.
    MapEnvironment *m_maps = nullptr;
};

QTEST_GUILESS_MAIN(TestTravelPlanWizard)
#include "tst_travel_plan_wizard.moc"
