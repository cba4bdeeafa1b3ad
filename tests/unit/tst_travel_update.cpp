/*
 * Tests "Anreise bearbeiten" on the event page against the test double. open() replaces the page's
 * askPlan dependency with this class's askPlan, which records each call in m_asked. That askPlan
 * returns trainPlan, or nothing when m_dismiss is set. editTransport then posts the plan to
 * updatePath, and the tests check the recorded wizard arguments, the raw body, the bearer header
 * and the snack-bar text. They also check that busy is off afterwards, whatever the answer.
 */
#include "chat_rest_fixture.h"
#include "event_page_fixture.h"
#include "screens/events/event_detail_screen.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QTest>

#include <memory>

namespace {

const QString kellerasseln = QStringLiteral("kellerasseln-release-show");
const QString updatePath = QStringLiteral("/api/event-rsvp/103/update-transport");

// Plan dated 2030-09-19 with the Halle station; the other fields in the expected body come from
// defaultFor.
RsvpTransportPayload trainPlan()
{
    RsvpTransportPayload plan = RsvpTransportPayload::defaultFor(QDate(2030, 9, 19));
    plan.transportMode = QStringLiteral("train");
    plan.stationName = QStringLiteral("Halle");
    plan.stationLat = 51.48;
    plan.stationLng = 11.97;
    return plan;
}

} // namespace

// "Anreise bearbeiten" on the event page against the test double: the wizard is asked with the
// user's own entry, the update's body and every answer's text.
class TestTravelUpdate : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_fx.start(&error), qPrintable(error));
    }

    // m_asked is cleared per test function because the test object and its members live across all
    // of them.
    void init()
    {
        m_fx.signIn();
        m_asked.clear();
    }

    void cleanup()
    {
        const QString problems = m_fx.finish();
        QVERIFY2(problems.isEmpty(), qPrintable(problems));
    }

    void editSendsThePlanAndReloads()
    {
        open();
        QVERIFY(m_fx.page->showEditTransport());
        QCoro::waitFor(m_fx.page->editTransport());

        QCOMPARE(m_asked.size(), 1);
        // The wizard is asked with 2030-09-20 while the plan it returns is dated the 19th, so the
        // body's eventDate comes from the returned plan.
        QCOMPARE(m_asked.first().startDay, QDate(2030, 9, 20));
        QVERIFY(m_asked.first().editing);
        QCOMPARE(m_asked.first().initialId, ChatRestFixture::aliceId);

        const QJsonArray posts = m_fx.server.requests(updatePath);
        QCOMPARE(posts.size(), 1);
        QCOMPARE(
            posts.first()[u"rawBody"].toString(),
            QStringLiteral(R"({"eventDate":"2030-09-19","transportMode":"train",)"
                           R"("plannedDepartureAt":"2030-09-19T10:00:00.000Z","hostSleepSpots":0,)"
                           R"("hostPartyCouchSpots":0,"trainStationName":"Halle","trainStationLat":51.48,)"
                           R"("trainStationLng":11.97})"));
        // The update carries Alice's token as a bearer header.
        QCOMPARE(posts.first()[u"headers"][u"authorization"].toString(),
                 QStringLiteral("Bearer ") + ChatRestFixture::aliceToken);
        QCOMPARE(m_fx.shell->snackBars.text(), QStringLiteral("Anreise aktualisiert"));
        // The reload brings the new plan.
        QCOMPARE(m_fx.page->myAttendee()->trainStationName, QStringLiteral("Halle"));
        QVERIFY(!m_fx.page->busy());
    }

    void answers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonValue>("body");
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("text");

        // An error field is shown as it is, an empty object gives the generic text, and a non-JSON
        // answer gives the network-error text.
        QTest::newRow("server's error")
            << 403 << QJsonValue(QJsonObject{{"error", "Zu spät"}}) << QString() << QStringLiteral("Zu spät");
        QTest::newRow("no error") << 500 << QJsonValue(QJsonObject{}) << QString()
                                  << QStringLiteral("Update fehlgeschlagen");
        QTest::newRow("not JSON") << 502 << QJsonValue() << QStringLiteral("<html>")
                                  << QStringLiteral("Netzwerkfehler beim Aktualisieren");
    }

    void answers()
    {
        QFETCH(int, status);
        QFETCH(QJsonValue, body);
        QFETCH(QString, raw);
        QFETCH(QString, text);

        open();
        m_fx.server.setNextAnswer(
            {.method = "POST", .path = updatePath, .status = status, .body = body, .raw = raw});
        QCoro::waitFor(m_fx.page->editTransport());
        QCOMPARE(m_fx.shell->snackBars.text(), text);
        // busy is cleared on failures too, not only after the success path.
        QVERIFY(!m_fx.page->busy());
    }

    void dismissedWizardSendsNothing()
    {
        // Set before open() and reset right after the call, since the flag would otherwise carry
        // into later test functions.
        m_dismiss = true;
        open();
        QCoro::waitFor(m_fx.page->editTransport());
        m_dismiss = false;
        QCOMPARE(m_asked.size(), 1);
        QVERIFY(m_fx.server.requests(updatePath).isEmpty());
    }

    void myAttendeeNeedsTheUserId()
    {
        open();
        QVERIFY(m_fx.page->myAttendee());
        // A whitespace-only user id makes the reload find no own entry, so blank ids match no
        // attendee.
        m_fx.shell->preferences.setString(QStringLiteral("chat_user_id"), QStringLiteral("  "));
        QCoro::waitFor(m_fx.page->loadAttendees(QStringLiteral("103")));
        QVERIFY(!m_fx.page->myAttendee());
    }

private:
    // One wizard call's arguments; initialId is empty when no initial attendee was passed.
    struct Asked
    {
        std::optional<QDate> startDay;
        QString initialId;
        bool editing = false;
    };

    QCoro::Task<std::optional<RsvpTransportPayload>>
    askPlan(std::optional<QDate> startDay, std::optional<EventAttendee> initial, bool editing)
    {
        // Recorded before the dismiss check, so a dismissed wizard still counts as asked.
        m_asked.append({startDay, initial ? initial->id : QString(), editing});
        if (m_dismiss)
            co_return std::nullopt;
        co_return trainPlan();
    }

    void open()
    {
        EventDetailScreenState::Dependencies deps = m_fx.dependencies();
        deps.askPlan = [this](std::optional<QDate> startDay, std::optional<EventAttendee> initial,
                              bool editing) { return askPlan(startDay, std::move(initial), editing); };
        m_fx.open(kellerasseln, std::move(deps));
        QTRY_VERIFY(m_fx.page->myAttendee().has_value());
        // Waits for the page's first loads so editTransport does not run on a half-loaded page.
        QTRY_VERIFY(!m_fx.server.requests(QStringLiteral("/api/event-rsvp/103/ride-chat")).isEmpty());
        QCoreApplication::processEvents();
    }

    EventPageFixture m_fx;
    QList<Asked> m_asked;
    bool m_dismiss = false;
};

QTEST_MAIN(TestTravelUpdate)
#include "tst_travel_update.moc"
