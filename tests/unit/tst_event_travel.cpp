/*
 * Tests the planned-departure service, the RSVP notifier that keeps the set of attended event ids,
 * and the root view's departure dialogs. Tests that need a sign-in store a token in in-memory
 * preferences. They point one shared AppServer at a local TestServer, script its next answer, run
 * a coroutine to completion with QCoro::waitFor, and then check both the result and the requests
 * the server recorded. The view tests build a RootViewFixture, and two of them render its QML in a
 * QQuickView and fail on any QML warning.
 */
#include "api/app_server.h"
#include "app/app_context.h"
#include "app_radio.h"
#include "manual_timer.h"
#include "providers/rsvp_notifier.h"
#include "qml_test_setup.h"
#include "root_view_fixture.h"
#include "services/events/event_travel_service.h"
#include "test_server.h"
#include "widgets/departure_dialog.h"

#include <QJsonDocument>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>

namespace {

// Token stored by signIn; every signed-in request is expected to carry the authorization header
// "Bearer " followed by this value.
const QString alice = QStringLiteral("test-token-alice");
// Path of the GET that lists today's pending departures; tests count requests against it to see
// whether a check asked the server.
const QString pendingPath = QStringLiteral("/api/event-rsvp/pending-departure");

// Takes an id that is already percent-encoded, so the expected path for "a/b c" is built from
// "a%2Fb%20c", matching what the service must send.
QString actionPath(const QString &encodedEventId)
{
    return QStringLiteral("/api/event-rsvp/%1/departure-action").arg(encodedEventId);
}

// Mode is a QJsonValue so a caller can pass Null, which gives an entry with no usable mode, as for
// event 103 in pendingDeparturesOneAfterAnother.
QJsonArray pending(const QList<QPair<QString, QJsonValue>> &entries)
{
    QJsonArray items;
    for (const auto &[eventId, mode] : entries)
        items.append(QJsonObject{{QStringLiteral("eventId"), eventId}, {QStringLiteral("mode"), mode}});
    return items;
}

} // namespace

// Planned departures (the service and the root view's dialogs) and the attended-event set.
class TestEventTravel : public QObject
{
    Q_OBJECT

private slots:
    // Runs once for the whole class, so the server and radio live across all tests. The AppServer
    // is built only after start() succeeds because it needs the server's base URL.
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.errorText()));
        m_radio.install();
        m_appServer = std::make_unique<AppServer>(AppContext::network(), &m_preferences, m_server.baseUrl());
    }
    // QtTest calls this before every test function and every data row, so a token stored by one
    // row never leaks into the next; rows that need a sign-in call signIn themselves.
    void init()
    {
        m_server.reset();
        m_preferences.clear();
    }
    // Turns any contract failure the server recorded during the row into a test failure, with the
    // failures printed as JSON text in the message.
    void cleanup()
    {
        QVERIFY2(m_server.contractFailures().isEmpty(), QJsonDocument(m_server.contractFailures()).toJson());
    }

    void statusFromJson_data();
    void statusFromJson();
    void fetchPendingToday_data();
    void fetchPendingToday();
    void fetchWithoutTokenSendsNothing_data();
    void fetchWithoutTokenSendsNothing();
    void departureAction_data();
    void departureAction();
    void departureActionWithoutTokenSendsNothing();
    void loadAllStoresTheServersSet();
    void loadAllKeepsTheSetOnFailure_data();
    void loadAllKeepsTheSetOnFailure();
    void loadAllWithEmptyTokenSendsNothing();
    void creationReadsStoredSetThenRefreshes();
    void setRsvpStoresAndNotifies_data();
    void setRsvpStoresAndNotifies();
    void dialogTexts_data();
    void dialogTexts();
    void pendingDeparturesOneAfterAnother();
    void viewDialogIgnoresEscapeAndDisablesWhileSending();
    void aDialogWaitsUnderTheSplash();

private:
    // The shell's mini bar reads the radio.
    AppRadio m_radio;
    // Each call builds a new service over the shared AppServer; dialogTexts keeps one in a local
    // so it outlives the dialog state built from it.
    EventTravelService service() { return EventTravelService(*m_appServer); }
    // Writes the token under chat_jwt, the key that the service and the notifier read; tests that
    // skip this check that nothing is sent.
    void signIn() { m_preferences.setString(QStringLiteral("chat_jwt"), alice); }

    TestServer m_server;
    MemoryPreferences m_preferences;
    // Held by pointer because it can only be built in initTestCase, after the server is listening.
    std::unique_ptr<AppServer> m_appServer;
};

// Text id and mode are taken as they are, and the extra isOnTheWay field is ignored. A numeric id
// 17 becomes the text "17". A null id becomes an empty string, and a null or missing mode becomes
// nullopt.
void TestEventTravel::statusFromJson_data()
{
    QTest::addColumn<QJsonObject>("json");
    QTest::addColumn<EventTravelStatus>("status");

    QTest::newRow("text fields") << QJsonObject{{"eventId", "101"}, {"mode", "car"}, {"isOnTheWay", false}}
                                 << EventTravelStatus{"101", QStringLiteral("car")};
    QTest::newRow("numeric id, no mode")
        << QJsonObject{{"eventId", 17}} << EventTravelStatus{"17", std::nullopt};
    QTest::newRow("null values") << QJsonObject{{"eventId", QJsonValue::Null}, {"mode", QJsonValue::Null}}
                                 << EventTravelStatus{"", std::nullopt};
}

// Compares whole statuses, so both the id and the optional mode must match each row.
void TestEventTravel::statusFromJson()
{
    QFETCH(QJsonObject, json);
    QFETCH(EventTravelStatus, status);
    QCOMPARE(EventTravelStatus::fromJson(json), status);
}

// Only a 200 whose body is an object with an items array yields entries. Within that array only
// objects are kept, so 5 and null are skipped, and {eventId 103} with no mode still counts. Any
// other status (500 and 203 alike), shape or unparseable body yields an empty list.
void TestEventTravel::fetchPendingToday_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QJsonValue>("body");
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QStringList>("eventIds");

    QTest::newRow("objects kept, other entries skipped")
        << 200
        << QJsonValue(QJsonObject{{"items", QJsonArray{QJsonObject{{"eventId", "101"}, {"mode", "train"}}, 5,
                                                       QJsonValue::Null, QJsonObject{{"eventId", "103"}}}}})
        << QString() << QStringList{"101", "103"};
    QTest::newRow("no items") << 200 << QJsonValue(QJsonObject{}) << QString() << QStringList{};
    QTest::newRow("null items") << 200 << QJsonValue(QJsonObject{{"items", QJsonValue::Null}}) << QString()
                                << QStringList{};
    QTest::newRow("items of the wrong kind")
        << 200 << QJsonValue(QJsonObject{{"items", "101"}}) << QString() << QStringList{};
    QTest::newRow("answer not an object")
        << 200 << QJsonValue(QJsonArray{QJsonObject{{"eventId", "101"}}}) << QString() << QStringList{};
    // The raw text replaces the body, and the undefined body is not used; the unterminated array
    // cannot be parsed.
    QTest::newRow("broken JSON") << 200 << QJsonValue() << QStringLiteral("{\"items\": [") << QStringList{};
    QTest::newRow("server error") << 500
                                  << QJsonValue(
                                         QJsonObject{{"items", QJsonArray{QJsonObject{{"eventId", "101"}}}}})
                                  << QString() << QStringList{};
    QTest::newRow("other success status")
        << 203 << QJsonValue(QJsonObject{{"items", QJsonArray{QJsonObject{{"eventId", "101"}}}}}) << QString()
        << QStringList{};
}

// Besides the ids, every row expects exactly one GET with the bearer header, even when the answer
// is unusable, so a bad answer is not retried.
void TestEventTravel::fetchPendingToday()
{
    QFETCH(int, status);
    QFETCH(QJsonValue, body);
    QFETCH(QString, raw);
    QFETCH(QStringList, eventIds);

    signIn();
    m_server.setNextAnswer({.path = pendingPath, .status = status, .body = body, .raw = raw});
    const QList<EventTravelStatus> list = QCoro::waitFor(service().fetchPendingToday());
    QStringList ids;
    for (const EventTravelStatus &entry : list)
        ids.append(entry.eventId);
    QCOMPARE(ids, eventIds);

    const QJsonArray requests = m_server.requests(pendingPath);
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.first()[u"method"].toString(), QStringLiteral("GET"));
    QCOMPARE(requests.first()[u"headers"][u"authorization"].toString(), QStringLiteral("Bearer ") + alice);
}

// Both an absent chat_jwt key and one stored as an empty string must count as signed out.
void TestEventTravel::fetchWithoutTokenSendsNothing_data()
{
    QTest::addColumn<bool>("stored");
    QTest::newRow("absent") << false;
    QTest::newRow("empty") << true;
}

// With no usable token the service returns an empty list, and the server records no request on any
// path.
void TestEventTravel::fetchWithoutTokenSendsNothing()
{
    QFETCH(bool, stored);
    if (stored)
        m_preferences.setString(QStringLiteral("chat_jwt"), QString());
    QVERIFY(QCoro::waitFor(service().fetchPendingToday()).isEmpty());
    QVERIFY(m_server.requests().isEmpty());
}

// A minutes value of 0 means none was given, so the body holds only the action, while 60 adds
// "minutes": 60. The id "a/b c" must be sent as a single path segment. Only 200 is acceptance: 201
// and 409 both give false.
void TestEventTravel::departureAction_data()
{
    QTest::addColumn<QString>("eventId");
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QJsonObject>("body");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("confirm") << "101"
                             << "confirm" << 0 << 200 << actionPath("101")
                             << QJsonObject{{"action", "confirm"}} << true;
    QTest::newRow("snooze with minutes") << "101"
                                         << "snooze" << 60 << 200 << actionPath("101")
                                         << QJsonObject{{"action", "snooze"}, {"minutes", 60}} << true;
    QTest::newRow("id encoded as one segment")
        << "a/b c"
        << "cancel" << 0 << 200 << actionPath("a%2Fb%20c") << QJsonObject{{"action", "cancel"}} << true;
    QTest::newRow("201 is no acceptance")
        << "101"
        << "confirm" << 0 << 201 << actionPath("101") << QJsonObject{{"action", "confirm"}} << false;
    QTest::newRow("refused") << "101"
                             << "cancel" << 0 << 409 << actionPath("101") << QJsonObject{{"action", "cancel"}}
                             << false;
}

void TestEventTravel::departureAction()
{
    QFETCH(QString, eventId);
    QFETCH(QString, action);
    QFETCH(int, minutes);
    QFETCH(int, status);
    QFETCH(QString, path);
    QFETCH(QJsonObject, body);
    QFETCH(bool, accepted);

    signIn();
    // Rows with status 200 script nothing, so they rely on the server's unscripted answer for the
    // action path being accepted. Other statuses are scripted with an error body.
    if (status != 200)
        m_server.setNextAnswer({.method = QStringLiteral("POST"),
                                .path = path,
                                .status = status,
                                .body = QJsonObject{{"error", "nein"}}});
    // Maps 0 to nullopt; e.g. the confirm row passes no minutes, and the snooze row passes
    // optional 60.
    const std::optional<int> given = minutes ? std::optional<int>(minutes) : std::nullopt;
    QCOMPARE(QCoro::waitFor(service().departureAction(eventId, action, given)), accepted);

    // Refused requests are checked too: each row sends exactly one POST with a JSON content type,
    // the bearer header and the expected body.
    const QJsonArray requests = m_server.requests(path);
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.first()[u"method"].toString(), QStringLiteral("POST"));
    QCOMPARE(requests.first()[u"body"].toObject(), body);
    QCOMPARE(requests.first()[u"headers"][u"authorization"].toString(), QStringLiteral("Bearer ") + alice);
    QCOMPARE(requests.first()[u"headers"][u"content-type"].toString(), QStringLiteral("application/json"));
}

void TestEventTravel::departureActionWithoutTokenSendsNothing()
{
    // No signIn here, so no token is stored; the call returns false without sending, and the
    // minutes argument is left to its default.
    QVERIFY(!QCoro::waitFor(service().departureAction(QStringLiteral("101"), QStringLiteral("confirm"))));
    QVERIFY(m_server.requests().isEmpty());
}

// With no scripted answer the list endpoint yields 101 and 103. loadAll replaces the in-memory
// set, stores it as a compact JSON array under rsvp_event_ids, and emits eventIdsChanged exactly
// once.
void TestEventTravel::loadAllStoresTheServersSet()
{
    RsvpNotifier notifier(*m_appServer, &m_preferences);
    QSignalSpy changed(&notifier, &RsvpNotifier::eventIdsChanged);
    QCoro::waitFor(notifier.loadAll(alice));
    QCOMPARE(notifier.eventIds(), (QStringList{"101", "103"}));
    QCOMPARE(m_preferences.getString(QStringLiteral("rsvp_event_ids")), QStringLiteral("[\"101\",\"103\"]"));
    QCOMPARE(changed.count(), 1);
    const QJsonObject request = m_server.requests(QStringLiteral("/api/event-rsvp-list")).first().toObject();
    QCOMPARE(request[u"headers"][u"authorization"].toString(), QStringLiteral("Bearer ") + alice);

    // An empty list empties the set and is stored as such.
    m_server.setNextAnswer(
        {.path = QStringLiteral("/api/event-rsvp-list"), .body = QJsonObject{{"eventIds", QJsonArray{}}}});
    // An empty eventIds array clears the set and is written as "[]" rather than removing the key.
    QCoro::waitFor(notifier.loadAll(alice));
    QVERIFY(notifier.eventIds().isEmpty());
    QCOMPARE(m_preferences.getString(QStringLiteral("rsvp_event_ids")), QStringLiteral("[]"));
}

// Each row is a failed answer: a non-200 status, a list with one non-text id, eventIds that is not
// an array, or a body that is not an object. A list with one bad id is rejected whole, not used in
// part.
void TestEventTravel::loadAllKeepsTheSetOnFailure_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QJsonValue>("body");

    QTest::newRow("server error") << 500 << QJsonValue(QJsonObject{{"eventIds", QJsonArray{"9"}}});
    QTest::newRow("id that is no text") << 200 << QJsonValue(QJsonObject{{"eventIds", QJsonArray{"9", 10}}});
    QTest::newRow("no list") << 200 << QJsonValue(QJsonObject{{"eventIds", "9"}});
    QTest::newRow("not an object") << 200 << QJsonValue(QJsonArray{"9"});
}

// The stored ["7"] is read when the notifier is built. No token is stored here, so the single
// request counted comes from the explicit loadAll call. After each failure both the in-memory set
// and the stored text stay ["7"].
void TestEventTravel::loadAllKeepsTheSetOnFailure()
{
    QFETCH(int, status);
    QFETCH(QJsonValue, body);

    m_preferences.setString(QStringLiteral("rsvp_event_ids"), QStringLiteral("[\"7\"]"));
    RsvpNotifier notifier(*m_appServer, &m_preferences);
    m_server.setNextAnswer({.path = QStringLiteral("/api/event-rsvp-list"), .status = status, .body = body});
    QCoro::waitFor(notifier.loadAll(alice));
    QCOMPARE(m_server.requests(QStringLiteral("/api/event-rsvp-list")).size(), 1);
    QCOMPARE(notifier.eventIds(), QStringList{"7"});
    QCOMPARE(m_preferences.getString(QStringLiteral("rsvp_event_ids")), QStringLiteral("[\"7\"]"));
}

// With an empty token nothing is sent and rsvp_event_ids is never written, so the key stays absent
// instead of becoming "[]".
void TestEventTravel::loadAllWithEmptyTokenSendsNothing()
{
    RsvpNotifier notifier(*m_appServer, &m_preferences);
    QCoro::waitFor(notifier.loadAll(QString()));
    QVERIFY(m_server.requests().isEmpty());
    QVERIFY(!m_preferences.containsKey(QStringLiteral("rsvp_event_ids")));
}

// The stored set is available right after construction. Because a token is stored, construction
// also starts a refresh that finishes later; QTRY_COMPARE spins the event loop until the server's
// set replaces 7 and 8.
void TestEventTravel::creationReadsStoredSetThenRefreshes()
{
    m_preferences.setString(QStringLiteral("rsvp_event_ids"), QStringLiteral("[\"7\",\"8\"]"));
    signIn();
    RsvpNotifier notifier(*m_appServer, &m_preferences);
    QCOMPARE(notifier.eventIds(), (QStringList{"7", "8"}));
    QTRY_COMPARE(notifier.eventIds(), (QStringList{"101", "103"}));
}

// Rows: adding 9 twice keeps one entry appended after 7. Re-adding 7 leaves the order unchanged.
// Removing 7 leaves ["8"]. Removing 5 when nothing was stored still writes "[]".
void TestEventTravel::setRsvpStoresAndNotifies_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QList<bool>>("attending");
    QTest::addColumn<QString>("expected");

    QTest::newRow("added twice, kept once") << QStringLiteral("[\"7\"]") << QStringList{"9", "9"}
                                            << QList<bool>{true, true} << QStringLiteral("[\"7\",\"9\"]");
    QTest::newRow("already there keeps its place") << QStringLiteral("[\"7\",\"8\"]") << QStringList{"7"}
                                                   << QList<bool>{true} << QStringLiteral("[\"7\",\"8\"]");
    QTest::newRow("removed") << QStringLiteral("[\"7\",\"8\"]") << QStringList{"7"} << QList<bool>{false}
                             << QStringLiteral("[\"8\"]");
    QTest::newRow("absent id removed still stores")
        << QString() << QStringList{"5"} << QList<bool>{false} << QStringLiteral("[]");
}

// The signal count must equal the number of setRsvp calls, so every call emits and stores even
// when the set does not change. Each row uses the same flag for all its calls, which is why
// isAttending is compared with the last one.
void TestEventTravel::setRsvpStoresAndNotifies()
{
    QFETCH(QString, stored);
    QFETCH(QStringList, ids);
    QFETCH(QList<bool>, attending);
    QFETCH(QString, expected);

    // An empty stored text means the key is left unset, testing the absent-key start.
    if (!stored.isEmpty())
        m_preferences.setString(QStringLiteral("rsvp_event_ids"), stored);
    RsvpNotifier notifier(*m_appServer, &m_preferences);
    QSignalSpy changed(&notifier, &RsvpNotifier::eventIdsChanged);
    for (qsizetype i = 0; i < ids.size(); ++i)
        notifier.setRsvp(ids.at(i), attending.at(i));
    QCOMPARE(changed.count(), ids.size());
    QCOMPARE(m_preferences.getString(QStringLiteral("rsvp_event_ids")), expected);
    for (const QString &id : ids)
        QCOMPARE(notifier.isAttending(id), attending.last());
}

// The mode picks the travel word in a fixed sentence: car, train and need_ride each have their own
// word, while an unknown mode and a missing mode share the generic one. The five button labels do
// not depend on the mode, and their order fixes the indices that choose() takes: 4 is the confirm
// button.
void TestEventTravel::dialogTexts_data()
{
    QTest::addColumn<QJsonValue>("mode");
    QTest::addColumn<QString>("text");

    QTest::newRow("car") << QJsonValue("car")
                         << "Bitte bestätige jetzt deine geplante Auto-Abfahrt für Event 101.";
    QTest::newRow("train") << QJsonValue("train")
                           << "Bitte bestätige jetzt deine geplante Zug-Abfahrt für Event 101.";
    QTest::newRow("need_ride") << QJsonValue("need_ride")
                               << "Bitte bestätige jetzt deine geplante Abholung-Abfahrt für Event 101.";
    QTest::newRow("unknown mode") << QJsonValue("bike")
                                  << "Bitte bestätige jetzt deine geplante Anreise-Abfahrt für Event 101.";
    QTest::newRow("no mode") << QJsonValue()
                             << "Bitte bestätige jetzt deine geplante Anreise-Abfahrt für Event 101.";
}

void TestEventTravel::dialogTexts()
{
    QFETCH(QJsonValue, mode);
    QFETCH(QString, text);

    QJsonObject json{{"eventId", "101"}};
    // The undefined value of the no-mode row leaves the mode key out, instead of inserting a null.
    if (!mode.isUndefined())
        json.insert(QStringLiteral("mode"), mode);
    EventTravelService travel = service();
    DepartureDialogState dialog(EventTravelStatus::fromJson(json), travel);
    QCOMPARE(dialog.text(), text);
    QStringList labels;
    for (const QVariant &button : dialog.buttons())
        labels.append(button.toMap().value(QStringLiteral("label")).toString());
    QCOMPARE(labels, (QStringList{"+30min", "+1h", "+2h", "Absagen", "Bestätigen"}));
}

// A one-hour interval keeps the periodic tick away during the test, so checks run only from
// afterFirstFrame and the explicit calls below.
void TestEventTravel::pendingDeparturesOneAfterAnother()
{
    RootViewFixture fixture(m_server.baseUrl(), {.departureInterval = std::chrono::hours(1)});
    fixture.signIn(alice);
    m_server.setNextAnswer(
        {.path = pendingPath,
         .body = QJsonObject{{"items", pending({{"101", "need_ride"}, {"103", QJsonValue::Null}})}}});

    // The first check shows the dialogs one at a time, starting with event 101.
    fixture.root->afterFirstFrame();
    QTRY_VERIFY(fixture.root->departureDialog());
    // Guarded because the dialog state may be deleted once it closes; the later comparison with
    // departureDialog() still works on the stale pointer.
    QPointer<DepartureDialogState> first = fixture.root->departureDialog();
    QCOMPARE(first->text(),
             QStringLiteral("Bitte bestätige jetzt deine geplante Abholung-Abfahrt für Event 101."));

    // A tick while the dialogs are open asks nothing and shows nothing.
    QVERIFY(fixture.root->checkPendingDepartures().isReady());
    QCOMPARE(m_server.requests(pendingPath).size(), 1);

    // Index 4 is the confirm button, whose body carries no minutes; the server's unscripted answer
    // accepts it and the next dialog replaces this one.
    first->choose(4);
    QTRY_VERIFY(fixture.root->departureDialog() != first);
    QCOMPARE(m_server.requests(actionPath("101")).first()[u"body"].toObject(),
             (QJsonObject{{"action", "confirm"}}));

    // The second dialog comes only now; the server refuses its first four answers.
    QTRY_VERIFY(fixture.root->departureDialog());
    QPointer<DepartureDialogState> second = fixture.root->departureDialog();
    QCOMPARE(second->text(),
             QStringLiteral("Bitte bestätige jetzt deine geplante Anreise-Abfahrt für Event 103."));
    // times = 4 makes the next four POSTs for 103 fail with 500, so each of the first four buttons
    // gets refused.
    m_server.setNextAnswer({.method = QStringLiteral("POST"),
                            .path = actionPath("103"),
                            .status = 500,
                            .body = QJsonObject{{"error", "kaputt"}},
                            .times = 4});
    // Button index to body: 0 snoozes 30 minutes, 1 snoozes 60, 2 snoozes 120, 3 cancels and 4
    // confirms.
    const QList<QJsonObject> expected{{{"action", "snooze"}, {"minutes", 30}},
                                      {{"action", "snooze"}, {"minutes", 60}},
                                      {{"action", "snooze"}, {"minutes", 120}},
                                      {{"action", "cancel"}},
                                      {{"action", "confirm"}}};
    // For each refused choice: busy is set synchronously by choose(), it clears after the reply,
    // the same dialog stays up, and exactly one more request is sent with that button's body.
    for (int index = 0; index < 4; ++index) {
        QSignalSpy busy(second.data(), &DepartureDialogState::busyChanged);
        second->choose(index);
        QVERIFY(second->busy());
        QTRY_VERIFY(!second->busy());
        QCOMPARE(fixture.root->departureDialog(), second.data());
        QCOMPARE(m_server.requests(actionPath("103")).size(), index + 1);
        QCOMPARE(m_server.requests(actionPath("103")).last()[u"body"].toObject(), expected.at(index));
    }
    // The failures are used up, so this confirm is accepted and the last pending dialog closes.
    second->choose(4);
    QTRY_VERIFY(!fixture.root->departureDialog());
    QCOMPARE(m_server.requests(actionPath("103")).last()[u"body"].toObject(), expected.at(4));

    // The check is over: the next tick asks again.
    QCoro::waitFor(fixture.root->checkPendingDepartures());
    QCOMPARE(m_server.requests(pendingPath).size(), 2);
    QVERIFY(!fixture.root->departureDialog());
}

void TestEventTravel::viewDialogIgnoresEscapeAndDisablesWhileSending()
{
    // A zero splash lets the dialog be reached at once, and the one-hour interval keeps the
    // periodic tick out of the test.
    RootViewFixture fixture(m_server.baseUrl(), {.splash = std::chrono::milliseconds(0),
                                                 .departureInterval = std::chrono::hours(1)});
    fixture.signIn(alice);
    fixture.router.start();
    m_server.setNextAnswer({.path = pendingPath, .body = QJsonObject{{"items", pending({{"101", "car"}})}}});

    QQuickView view;
    QmlWarnings warnings(*view.engine());
    QVERIFY(fixture.show(view));
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTRY_VERIFY(fixture.root->departureDialog());

    // The buttons go with the dialog's state, so the pointer is guarded.
    QPointer<QQuickItem> confirm;
    // The assignment sits inside QTRY_VERIFY so the item is looked up again on every retry until
    // the confirm button exists and is visible.
    QTRY_VERIFY((confirm = findItem(view, QStringLiteral("departureButton4"))) && confirm->isVisible());
    const QObject *dialog = view.rootObject()->findChild<QObject *>(QStringLiteral("departureDialog"));
    QVERIFY(dialog);
    QCOMPARE(dialog->property("title").toString(), QStringLiteral("Abfahrt bestätigen"));
    // Escape must not close the dialog; processEvents lets the key be handled before the dialog
    // and button are checked again.
    QTest::keyClick(&view, Qt::Key_Escape);
    QCoreApplication::processEvents();
    QVERIFY(fixture.root->departureDialog());
    QVERIFY(confirm->isVisible());

    // A held answer keeps the POST unanswered, so the busy state and the disabled button can be
    // observed while it is in flight.
    m_server.setNextAnswer({.method = QStringLiteral("POST"), .path = actionPath("101"), .held = true});
    clickItem(view, confirm);
    QTRY_VERIFY(fixture.root->departureDialog() && fixture.root->departureDialog()->busy());
    QVERIFY(!confirm->isEnabled());
    QTRY_COMPARE(m_server.requests(actionPath("101")).size(), 1);
    // Releasing the one held answer lets the reply arrive. The dialog then closes, its button is
    // deleted or hidden, and the request count stays 1, so the click was not sent again.
    QCOMPARE(m_server.releaseHeld(), 1);
    QTRY_VERIFY(!fixture.root->departureDialog());
    QTRY_VERIFY(!confirm || !confirm->isVisible());
    QCOMPARE(m_server.requests(actionPath("101")).size(), 1);
    QVERIFY2(warnings.warnings.isEmpty(), qPrintable(warnings.text()));
}

void TestEventTravel::aDialogWaitsUnderTheSplash()
{
    // A manual timer ends the splash only when the test advances it. The fixture takes ownership,
    // so a raw pointer is kept to drive it.
    auto splashTimer = std::make_unique<ManualTimer>();
    ManualTimer *splashEnd = splashTimer.get();
    RootViewFixture fixture(m_server.baseUrl(),
                            {.splash = std::chrono::seconds(5), .departureInterval = std::chrono::hours(1)},
                            nullptr, std::move(splashTimer));
    fixture.signIn(alice);
    fixture.router.start();
    m_server.setNextAnswer({.path = pendingPath, .body = QJsonObject{{"items", pending({{"101", "car"}})}}});

    QQuickView view;
    QmlWarnings warnings(*view.engine());
    QVERIFY(fixture.show(view));
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QPointer<QQuickItem> confirm;
    QTRY_VERIFY((confirm = findItem(view, QStringLiteral("departureButton4"))) && confirm->isVisible());

    // Drawn under the splash, and deaf to the pointer while it shows.
    QQuickItem *splash = findItem(view, QStringLiteral("splash"));
    QVERIFY(splash && splash->isVisible());
    const QPointF centre = confirm->mapToScene(QPointF(confirm->width() / 2, confirm->height() / 2));
    QVERIFY(splash->mapRectToScene(splash->boundingRect()).contains(centre));
    clickItem(view, confirm);
    QVERIFY(fixture.root->splashShown());
    QVERIFY(!fixture.root->departureDialog()->busy());

    // Once the splash fades, the dialog takes the click.
    splashEnd->advance(std::chrono::seconds(5));
    QVERIFY(!fixture.root->splashShown());
    clickItem(view, confirm);
    QVERIFY(fixture.root->departureDialog()->busy());
    QTRY_VERIFY(!fixture.root->departureDialog());
    QCOMPARE(m_server.requests(actionPath("101")).size(), 1);
    QVERIFY2(warnings.warnings.isEmpty(), qPrintable(warnings.text()));
}

// Generates main() for this class; the moc include is needed because the Q_OBJECT class is defined
// in this .cpp file.
QTEST_MAIN(TestEventTravel)
#include "tst_event_travel.moc"
