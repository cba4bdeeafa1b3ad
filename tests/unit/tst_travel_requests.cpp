/*
 * Drives the event page's travel lines against the EventPageFixture test double and checks the
 * sheet a tap opens, the raw request bodies and the snack-bar text after each answer. The fixture
 * is started once in initTestCase, signed in before every test function, and after each one
 * finish() must report no problems. Every test first calls openAs, which waits for the page's
 * first loads and then sets Alice's transport mode through updateTransport. After that the test
 * taps lines, picks sheet rows or calls the request methods directly. answers is data-driven: each
 * row queues one POST answer for a path tail and checks the resulting text.
 */
#include "chat_rest_fixture.h"
#include "event_page_fixture.h"
#include "screens/events/event_detail_screen.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QTest>

#include <memory>

namespace {

// Slug opened by openAs; eventPath is the prefix of every request path the tests look up, all for
// event 103.
const QString kellerasseln = QStringLiteral("kellerasseln-release-show");
const QString eventPath = QStringLiteral("/api/event-rsvp/103");

// Default plan for 2030-09-20 with only the mode changed, so tests differ in nothing but the mode.
RsvpTransportPayload planOf(const QString &mode)
{
    RsvpTransportPayload plan = RsvpTransportPayload::defaultFor(QDate(2030, 9, 20));
    plan.transportMode = mode;
    return plan;
}

} // namespace

// The attendee lines' actions on the event page against the test double: the sheet a tap opens,
// the request bodies in order and every answer's text.
class TestTravelRequests : public QObject
{
    Q_OBJECT

private slots:
    // Started once for the whole case; on failure the error text becomes the failure message.
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_fx.start(&error), qPrintable(error));
    }

    void init() { m_fx.signIn(); }

    // finish() returns a text of leftover problems, and a non-empty one fails the test function
    // that just ran.
    void cleanup()
    {
        const QString problems = m_fx.finish();
        QVERIFY2(problems.isEmpty(), qPrintable(problems));
    }

    // With need_ride Alice sees two lines, the second being Bernd's car; its sheet offers one row
    // to ride with him, and choosing it closes the sheet and posts one ride-request.
    void seekerAsksTheDriver()
    {
        openAs(QStringLiteral("need_ride"));
        EventTravelLinesState *lines = m_fx.page->travelLines();
        const QVariantList rows = lines->lines();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(1).toMap().value(QStringLiteral("title")).toString(), QStringLiteral("🚗 Bernd"));
        lines->tapLine(1);
        QCOMPARE(lines->sheetRows().size(), 1);
        QCOMPARE(lines->sheetRows().first().toMap().value(QStringLiteral("label")).toString(),
                 QStringLiteral("Bei Bernd mitfahren"));
        lines->chooseSheetRow(0);
        QVERIFY(lines->sheetRows().isEmpty());
        // QTRY because the request and the answer's text arrive asynchronously after the row is
        // chosen.
        QTRY_COMPARE(m_fx.shell->snackBars.text(), QStringLiteral("Anfrage im Mitfahr-Chat gesendet"));

        const QJsonArray posts = m_fx.server.requests(eventPath + QStringLiteral("/ride-request"));
        QCOMPARE(posts.size(), 1);
        // Compared as raw text, so key order, the null flyer URL and the date format all count.
        QCOMPARE(posts.first()[u"rawBody"].toString(),
                 QStringLiteral(R"({"targetUserId":"%1","eventTitle":"Kellerasseln Release-Show",)"
                                R"("eventSlug":"kellerasseln-release-show","eventFlyerUrl":null,)"
                                R"("eventDate":"2030-09-20T00:00:00.000","locationName":"Kulturbunker Ost",)"
                                R"("locationCity":"Berlin"})")
                     .arg(ChatRestFixture::berndId));
        // The reload shows the seat taken: Alice rides in Bernd's line.
        QTRY_COMPARE(lines->lines().size(), 1);
        QCOMPARE(lines->lines().first().toMap().value(QStringLiteral("title")).toString(),
                 QStringLiteral("🚗 Bernd • Alice"));
        // Alice is not the driver of her line: a tap offers nothing.
        lines->tapLine(0);
        QVERIFY(lines->sheetRows().isEmpty());
    }

    // Alice drives with one free seat and Bernd rides with her, so there is one line, and her tap
    // offers dropping him.
    void driverDropsTheRider()
    {
        openAs(QStringLiteral("none"));
        const QJsonArray attendees{QJsonObject{{"id", ChatRestFixture::aliceId},
                                               {"display_name", "Alice"},
                                               {"transport_mode", "car"},
                                               {"car_seats_available", 1}},
                                   QJsonObject{{"id", ChatRestFixture::berndId},
                                               {"display_name", "Bernd"},
                                               {"transport_mode", "ride_with"},
                                               {"ride_driver_user_id", ChatRestFixture::aliceId}}};
        // The queued answer replaces the attendee list, and loadAttendees is awaited so the new
        // lines are there before the tap.
        m_fx.server.setNextAnswer({.path = eventPath + QStringLiteral("/attendees"), .body = attendees});
        QCoro::waitFor(m_fx.page->loadAttendees(QStringLiteral("103")));
        EventTravelLinesState *lines = m_fx.page->travelLines();
        QCOMPARE(lines->lines().size(), 1);
        lines->tapLine(0);
        QCOMPARE(lines->sheetRows().size(), 1);
        QCOMPARE(lines->sheetRows().first().toMap().value(QStringLiteral("label")).toString(),
                 QStringLiteral("Bernd absagen"));

        // Ride-chat loads are counted first so the check after the removal can expect exactly one
        // more.
        const qsizetype rideChatLoads = m_fx.server.requests(eventPath + QStringLiteral("/ride-chat")).size();
        m_fx.server.setNextAnswer({.method = "POST",
                                   .path = eventPath + QStringLiteral("/ride-remove"),
                                   .body = QJsonObject{{"ok", true}}});
        lines->chooseSheetRow(0);
        QTRY_COMPARE(m_fx.shell->snackBars.text(),
                     QStringLiteral("Bernd wurde aus der Fahrgemeinschaft entfernt"));
        QCOMPARE(
            m_fx.server.requests(eventPath + QStringLiteral("/ride-remove")).first()[u"rawBody"].toString(),
            QStringLiteral(R"({"riderUserId":"%1"})").arg(ChatRestFixture::berndId));
        // A successful removal reloads the ride chat once, after which the page shows two lines
        // again.
        QTRY_COMPARE(m_fx.server.requests(eventPath + QStringLiteral("/ride-chat")).size(),
                     rideChatLoads + 1);
        QCOMPARE(lines->lines().size(), 2);
    }

    // Columns: path tail after eventPath, HTTP status, JSON body, raw text ("<html>" in the rows
    // that expect a network-error text) and expected snack-bar text. An "error" field is shown as
    // it is, an empty object gives the generic text for the action, and a non-JSON answer gives
    // that action's own network-error text.
    void answers_data()
    {
        QTest::addColumn<QString>("tail");
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonValue>("body");
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("text");

        const QJsonValue none = QJsonObject{};
        const QJsonValue full = QJsonObject{{"error", "Voll"}};
        QTest::newRow("ride refused") << "/ride-request" << 409 << full << QString() << "Voll";
        QTest::newRow("ride without error")
            << "/ride-request" << 500 << none << QString() << "Aktion nicht möglich";
        QTest::newRow("ride not JSON") << "/ride-request" << 502 << QJsonValue() << "<html>"
                                       << "Netzwerkfehler bei Fahrtanfrage";
        QTest::newRow("host done") << "/host-request" << 200 << QJsonValue(QJsonObject{{"ok", true}})
                                   << QString() << "Anfrage für Saufcouch gesendet";
        QTest::newRow("host without error")
            << "/host-request" << 500 << none << QString() << "Aktion nicht möglich";
        QTest::newRow("host not JSON") << "/host-request" << 502 << QJsonValue() << "<html>"
                                       << "Netzwerkfehler bei Unterkunftsanfrage";
        QTest::newRow("remove without error")
            << "/ride-remove" << 404 << none << QString() << "Mitfahrer konnte nicht entfernt werden";
        QTest::newRow("remove not JSON") << "/ride-remove" << 502 << QJsonValue() << "<html>"
                                         << "Netzwerkfehler beim Absagen des Mitfahrers";
    }

    void answers()
    {
        QFETCH(QString, tail);
        QFETCH(int, status);
        QFETCH(QJsonValue, body);
        QFETCH(QString, raw);
        QFETCH(QString, text);

        // Every row uses need_couch; the calls are awaited directly rather than through the sheet,
        // so the text is checked without QTRY.
        openAs(QStringLiteral("need_couch"));
        m_fx.server.setNextAnswer(
            {.method = "POST", .path = eventPath + tail, .status = status, .body = body, .raw = raw});
        EventTravelLinesState *lines = m_fx.page->travelLines();
        if (tail == QLatin1StringView("/ride-request"))
            QCoro::waitFor(lines->requestRide(ChatRestFixture::berndId));
        else if (tail == QLatin1StringView("/host-request"))
            QCoro::waitFor(lines->requestHost(ChatRestFixture::berndId, QStringLiteral("couch")));
        else
            QCoro::waitFor(lines->removeRider(ChatRestFixture::berndId, QStringLiteral("Bernd")));
        QCOMPARE(m_fx.shell->snackBars.text(), text);
    }

    // With need_sleep the sleep section shows an empty host note and no hosts, so showNoHosts is
    // true; reopening as car in the same test hides the section.
    void sleepSection()
    {
        openAs(QStringLiteral("need_sleep"));
        EventTravelLinesState *lines = m_fx.page->travelLines();
        QVERIFY(lines->showSleepSection());
        QVERIFY(lines->hostNote().isEmpty());
        QVERIFY(lines->hosts().isEmpty());
        QVERIFY(lines->showNoHosts());

        openAs(QStringLiteral("car"));
        QVERIFY(!m_fx.page->travelLines()->showSleepSection());
    }

private:
    // Alice travels to event 103 with `mode`; Bernd drives there with two free seats.
    void openAs(const QString &mode)
    {
        // Waits until the page has Alice's attendee entry and has requested the ride chat before
        // changing the mode.
        m_fx.open(kellerasseln);
        QTRY_VERIFY(m_fx.page->myAttendee().has_value());
        QTRY_VERIFY(!m_fx.server.requests(eventPath + QStringLiteral("/ride-chat")).isEmpty());
        QCoro::waitFor(m_fx.page->updateTransport(
            QStringLiteral("103"), QStringLiteral("Kellerasseln Release-Show"), std::nullopt, planOf(mode)));
        // The awaited update is followed by a reload, so Alice's own entry already carries the new
        // mode.
        QCOMPARE(m_fx.page->myAttendee()->transportMode, std::optional<QString>(mode));
        // The update's own text goes, so each test sees its own.
        m_fx.shell->snackBars.dismiss();
        // Runs pending events so the dismissal has taken effect before the test goes on.
        QCoreApplication::processEvents();
    }

    EventPageFixture m_fx;
};

QTEST_MAIN(TestTravelRequests)
#include "tst_travel_requests.moc"
