#include "app/app_context.h"
#include "chat_rest_fixture.h"
#include "root_view_fixture.h"
#include "screens/event_detail_screen.h"
#include "test_server.h"

#include "api/api_client.h"
#include "providers/app_providers.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <memory>

#include <time.h>

namespace {

const QString kellerasseln = QStringLiteral("kellerasseln-release-show");
const QString updatePath = QStringLiteral("/api/event-rsvp/103/update-transport");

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
        qputenv("TZ", "Europe/Berlin");
        tzset();
        QVERIFY2(m_server.start(), qPrintable(m_server.errorText()));
    }

    void init()
    {
        m_server.reset();
        m_shell = std::make_unique<RootViewFixture>(m_server.baseUrl());
        m_shell->signIn(ChatRestFixture::aliceToken);
        m_shell->preferences.setString(QStringLiteral("chat_user_id"), ChatRestFixture::aliceId);
        m_shell->container.overrideWith(apiClientProvider, [this](ProviderContainer &) {
            return std::make_unique<ApiClient>(m_shell->server);
        });
        m_shell->router.go(QStringLiteral("/events"));
        m_asked.clear();
    }

    void cleanup()
    {
        m_page.reset();
        QCoreApplication::sendPostedEvents();
        m_shell.reset();
        const QJsonArray failures = m_server.contractFailures();
        QVERIFY2(failures.isEmpty(), QJsonDocument(failures).toJson().constData());
    }

    void editSendsThePlanAndReloads()
    {
        open();
        QVERIFY(m_page->showEditTransport());
        QCoro::waitFor(m_page->editTransport());

        QCOMPARE(m_asked.size(), 1);
        QCOMPARE(m_asked.first().startDay, QDate(2030, 9, 20));
        QVERIFY(m_asked.first().editing);
        QCOMPARE(m_asked.first().initialId, ChatRestFixture::aliceId);

        const QJsonArray posts = m_server.requests(updatePath);
        QCOMPARE(posts.size(), 1);
        QCOMPARE(
            posts.first()[u"rawBody"].toString(),
            QStringLiteral(R"({"eventDate":"2030-09-19","transportMode":"train",)"
                           R"("plannedDepartureAt":"2030-09-19T10:00:00.000Z","hostSleepSpots":0,)"
                           R"("hostPartyCouchSpots":0,"trainStationName":"Halle","trainStationLat":51.48,)"
                           R"("trainStationLng":11.97})"));
        QCOMPARE(posts.first()[u"headers"][u"authorization"].toString(),
                 QStringLiteral("Bearer ") + ChatRestFixture::aliceToken);
        QCOMPARE(m_shell->snackBars.text(), QStringLiteral("Anreise aktualisiert"));
        // The reload brings the new plan.
        QCOMPARE(m_page->myAttendee()->trainStationName, QStringLiteral("Halle"));
        QVERIFY(!m_page->busy());
    }

    void answers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonValue>("body");
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("text");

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
        m_server.setNextAnswer(
            {.method = "POST", .path = updatePath, .status = status, .body = body, .raw = raw});
        QCoro::waitFor(m_page->editTransport());
        QCOMPARE(m_shell->snackBars.text(), text);
        QVERIFY(!m_page->busy());
    }

    void dismissedWizardSendsNothing()
    {
        m_dismiss = true;
        open();
        QCoro::waitFor(m_page->editTransport());
        m_dismiss = false;
        QCOMPARE(m_asked.size(), 1);
        QVERIFY(m_server.requests(updatePath).isEmpty());
    }

    void myAttendeeNeedsTheUserId()
    {
        open();
        QVERIFY(m_page->myAttendee());
        m_shell->preferences.setString(QStringLiteral("chat_user_id"), QStringLiteral("  "));
        QCoro::waitFor(m_page->loadAttendees(QStringLiteral("103")));
        QVERIFY(!m_page->myAttendee());
    }

private:
    struct Asked
    {
        std::optional<QDate> startDay;
        QString initialId;
        bool editing = false;
    };

    QCoro::Task<std::optional<RsvpTransportPayload>>
    askPlan(std::optional<QDate> startDay, std::optional<EventAttendee> initial, bool editing)
    {
        m_asked.append({startDay, initial ? initial->id : QString(), editing});
        if (m_dismiss)
            co_return std::nullopt;
        co_return trainPlan();
    }

    void open()
    {
        m_page = std::make_unique<EventDetailScreenState>(
            EventDetailScreenState::Dependencies{
                .providers = m_shell->container,
                .server = m_shell->server,
                .preferences = &m_shell->preferences,
                .router = m_shell->router,
                .snackBars = m_shell->snackBars,
                .dialogs = m_shell->dialogs,
                .providerSignIn = &m_shell->providerSignIn,
                .network = AppContext::network(),
                .stationWebsiteUrl = m_server.baseUrl() + QStringLiteral("/site"),
                .askPlan = [this](std::optional<QDate> startDay, std::optional<EventAttendee> initial,
                                  bool editing) { return askPlan(startDay, std::move(initial), editing); }},
            kellerasseln);
        QTRY_VERIFY(m_page->myAttendee().has_value());
        QTRY_VERIFY(!m_server.requests(QStringLiteral("/api/event-rsvp/103/ride-chat")).isEmpty());
        QCoreApplication::processEvents();
    }

    TestServer m_server;
    std::unique_ptr<RootViewFixture> m_shell;
    std::unique_ptr<EventDetailScreenState> m_page;
    QList<Asked> m_asked;
    bool m_dismiss = false;
};

QTEST_MAIN(TestTravelUpdate)
#include "tst_travel_update.moc"
