/*
 * Exercises the desktop QR sign-in page and the phone-side scan page against a local test server,
 * checking the requests they send, their timers, the session hand-off and what their QML views
 * show. Each case builds a SignInFixture pointed at the server and makes a page through makePage
 * or makeScanPage. It then steers the server through its /__test control routes or setNextAnswer
 * and waits with QTRY_ macros for the page to react. Every page is given a reference to a
 * QrLoginApi kept in m_apis, so the API stays alive as long as the page.
 */
#include "api/app_server.h"
#include "api/qr_login_api.h"
#include "app/app_context.h"
#include "fake_qr_code_scanner.h"
#include "log_capture.h"
#include "navigation/dialog_host.h"
#include "navigation/route_page.h"
#include "network_settled.h"
#include "qml_test_setup.h"
#include "screens/sign_in/qr_login_screen.h"
#include "screens/sign_in/qr_scan_login_screen.h"
#include "sign_in_fixture.h"
#include "test_server.h"
#include "widgets/qr_code_item.h"

// Decoded texts as UTF-8.
#define ZX_USE_UTF8
#include <ZXing/ReadBarcode.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickView>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QVideoSink>

#include <algorithm>
#include <memory>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Short times: a code's second lasts 40 ms, polls come every 40 ms.
const QrLoginScreenState::Timing fastTiming{.pollInterval = 40ms, .second = 40ms};

} // namespace

// The QR sign-in page against the test double: codes, polling, renewal, the hand-off, failures.
class TestQrLogin : public QObject
{
    Q_OBJECT

private slots:
    // Stops the whole run, with the server's error text, if the server cannot start, since every
    // case depends on it.
    void initTestCase() { QVERIFY2(m_server.start(), qPrintable(m_server.errorText())); }
    void init()
    {
        // The last case's page may still have a poll on its way.
        QTRY_VERIFY(networkSettled(AppContext::network()));
        // The reset waits until the network is idle, so a late poll from the previous case cannot
        // reach the fresh state or appear in its request log.
        m_server.reset();
    }
    void cleanup() { m_apis.clear(); }

    void deviceIdMadeOnceAndKept();
    void pollsOnlyTheCodeOnScreen();
    void pollsEveryTwoSeconds();
    void countdownAndLowShare();
    void expiryRenewsTheCode();
    void scanningOnceThenExpired();
    // Each _data function fills the rows for the case of the same name, which reads them back with
    // QFETCH.
    void handOff_data();
    void handOff();
    void handOffRunsOnce();
    void confirmedForPreviousCodeStillSignsIn();
    void confirmationWithoutSessionChangesNothing();
    void codeRequestFailures_data();
    void codeRequestFailures();
    void viewShowsReadableCode();
    void viewErrorAndRetry();
    void scanIgnoresOtherTexts_data();
    void scanIgnoresOtherTexts();
    void scanCancelRestartsCamera();
    void scanConfirmation_data();
    void scanConfirmation();
    void viewScanConfirmAndClose();

private:
    // Builds the phone-side scan page with the fixture's router, the given dialog host and the
    // fake scanner, passed by pointer. Its API goes into m_apis so it outlives the page.
    std::unique_ptr<QrScanLoginScreenState> makeScanPage(SignInFixture &fixture, DialogHost &dialogs,
                                                         FakeQrCodeScanner &scanner)
    {
        m_apis.push_back(std::make_unique<QrLoginApi>(fixture.server));
        return std::make_unique<QrScanLoginScreenState>(QrScanLoginScreenState::Dependencies{
            .router = fixture.router, .dialogs = dialogs, .api = *m_apis.back(), .scanner = &scanner});
    }
    // A code the double handed to a desktop.
    QString desktopCode()
    {
        // A server object of its own, outside any fixture, asks for a code under the device id
        // "desktop-device", as a desktop would. The scan cases then confirm that code.
        const AppServer server(AppContext::network(), nullptr, m_server.baseUrl());
        QrLoginApi api(server);
        // Blocks until the request ends. value() is taken without a check, so this expects the
        // double to answer with a code.
        return QCoro::waitFor(api.requestCode(QStringLiteral("desktop-device"))).value().text;
    }

    // Builds the desktop QR page. next is the optional target after sign-in, and timing defaults
    // to fastTiming, so most cases run with 40 ms seconds and 40 ms polls.
    std::unique_ptr<QrLoginScreenState> makePage(SignInFixture &fixture,
                                                 std::optional<QString> next = std::nullopt,
                                                 QrLoginScreenState::Timing timing = fastTiming)
    {
        m_apis.push_back(std::make_unique<QrLoginApi>(fixture.server));
        return std::make_unique<QrLoginScreenState>(
            QrLoginScreenState::Dependencies{.router = fixture.router,
                                             .api = *m_apis.back(),
                                             .session = fixture.session,
                                             .timing = timing},
            std::move(next));
    }
    // The codes the double has issued. latestCode relies on the last entry being the newest.
    QJsonArray codes() { return m_server.control("GET", QStringLiteral("/__test/qr/codes")).toArray(); }
    QString latestCode() { return codes().last().toObject().value(QStringLiteral("code")).toString(); }
    // Makes the double answer the next poll with body and returns the "token" field of the control
    // reply, which is empty text when that field is absent.
    QString answerPoll(QJsonObject body)
    {
        return m_server.control("POST", QStringLiteral("/__test/qr/answer"), body)
            .toObject()
            .value(QStringLiteral("token"))
            .toString();
    }
    // code must be given as it appears in the request path, percent-encoded where needed, as in
    // pollsOnlyTheCodeOnScreen.
    int pollsOf(const QString &code)
    {
        return int(m_server.requests(QStringLiteral("/api/auth/qr-poll/") + code).size());
    }

    // Started once in initTestCase and reset in init, so one server serves every case of the run.
    TestServer m_server;
    // One per page made; pages of a test end before its cleanup.
    std::vector<std::unique_ptr<QrLoginApi>> m_apis;
};

// Checks that the first page makes a lower-case version-4 UUID device id, stores it under
// "device_id" and sends it as JSON. A retry and a second page on the same preferences must reuse
// it.
void TestQrLogin::deviceIdMadeOnceAndKept()
{
    SignInFixture fixture(m_server.baseUrl());
    auto page = makePage(fixture);
    QTRY_VERIFY(page->code());

    // Only one code request so far, because the page asks once when it is made.
    const QJsonArray inits = m_server.requests(QStringLiteral("/api/auth/qr-init"));
    QCOMPARE(inits.size(), 1);
    const QString deviceId = inits.first()
                                 .toObject()
                                 .value(QStringLiteral("body"))
                                 .toObject()
                                 .value(QStringLiteral("deviceId"))
                                 .toString();
    // Version 4 in lower case: the 13th hex digit is 4, and the 17th is one of 8, 9, a or b.
    static const QRegularExpression uuidV4(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    QVERIFY2(uuidV4.match(deviceId).hasMatch(), qPrintable(deviceId));
    // The id is persisted in the fixture's preferences, which is where the later requests below
    // find the same value.
    QCOMPARE(fixture.preferences.getString(QStringLiteral("device_id")), std::optional(deviceId));
    QCOMPARE(inits.first()
                 .toObject()
                 .value(QStringLiteral("headers"))
                 .toObject()
                 .value(QStringLiteral("content-type")),
             QJsonValue(QStringLiteral("application/json")));

    // A second page, and a retry, send the same id.
    page->retry();
    QTRY_VERIFY(page->code());
    auto second = makePage(fixture);
    QTRY_VERIFY(second->code());
    const QJsonArray all = m_server.requests(QStringLiteral("/api/auth/qr-init"));
    // One request from the first page, one from its retry and one from the second page.
    QCOMPARE(all.size(), 3);
    for (const QJsonValue &request : all)
        QCOMPARE(
            request.toObject().value(QStringLiteral("body")).toObject().value(QStringLiteral("deviceId")),
            QJsonValue(deviceId));
    // None of the requests broke the double's contract checks.
    QVERIFY(m_server.contractFailures().isEmpty());
}

// Checks that polls go only to the code currently shown, with the code escaped as a single path
// segment and without an authorization header.
void TestQrLogin::pollsOnlyTheCodeOnScreen()
{
    SignInFixture fixture(m_server.baseUrl());
    // A code with characters that must not leave its path segment.
    m_server.setNextAnswer({.method = QStringLiteral("POST"),
                            .path = QStringLiteral("/api/auth/qr-init"),
                            .body = QJsonObject{{QStringLiteral("token"), QStringLiteral("a/b c?")}}});
    auto page = makePage(fixture);
    QTRY_VERIFY(page->code());
    // The QR text is the fixed prefix followed by the raw, unescaped code.
    QCOMPARE(page->qrText(), QStringLiteral("lumtra-login:a/b c?"));
    // "a/b c?" becomes a%2Fb%20c%3F: the slash, space and question mark are all escaped, so the
    // code stays one path segment.
    QTRY_VERIFY(pollsOf(QStringLiteral("a%2Fb%20c%3F")) >= 2);
    // One snapshot: polls keep coming while the log is read.
    const QJsonArray seen = m_server.requests();
    // Entry 0 is the code request, and every later entry must be a poll of that single code.
    QCOMPARE(seen.first().toObject().value(QStringLiteral("path")),
             QJsonValue(QStringLiteral("/api/auth/qr-init")));
    for (qsizetype i = 1; i < seen.size(); ++i)
        QCOMPARE(seen.at(i).toObject().value(QStringLiteral("path")),
                 QJsonValue(QStringLiteral("/api/auth/qr-poll/a%2Fb%20c%3F")));

    // A new code: from now on only that one is polled.
    page->retry();
    // The retry gets a normal code from the double, not the forced "a/b c?" answer again.
    QTRY_VERIFY(page->code() && page->code() != QStringLiteral("a/b c?"));
    const QString code = *page->code();
    QTRY_VERIFY(pollsOf(code) >= 3);
    // The old code's count is sampled once the new code has been polled three times. Three more
    // polls later it must not have grown.
    const int oldPolls = pollsOf(QStringLiteral("a%2Fb%20c%3F"));
    QTRY_VERIFY(pollsOf(code) >= 6);
    QCOMPARE(pollsOf(QStringLiteral("a%2Fb%20c%3F")), oldPolls);
    QVERIFY(page->pollActive());
    const QJsonArray poll = m_server.requests(QStringLiteral("/api/auth/qr-poll/") + code);
    // Polls carry no bearer header, because the desktop is not signed in yet.
    QVERIFY(!poll.first()
                 .toObject()
                 .value(QStringLiteral("headers"))
                 .toObject()
                 .contains(QStringLiteral("authorization")));
}

// Checks that with the default Timing, both the first poll and the gap between polls fall between
// 1.8 s and 3 s, as the double timed them.
void TestQrLogin::pollsEveryTwoSeconds()
{
    SignInFixture fixture(m_server.baseUrl());
    auto page = makePage(fixture, std::nullopt, QrLoginScreenState::Timing{});
    QTRY_VERIFY(page->code());
    const QString code = *page->code();
    // Two polls at up to 3 s each can exceed QTRY's default five-second wait, so the wait is
    // raised to 10 s.
    QTRY_VERIFY_WITH_TIMEOUT(pollsOf(code) >= 2, 10000);
    // Both delays as the double saw them: a busy machine can let the test notice a request late,
    // which would shift what its own clock measures.
    const auto receivedAt = [](const QJsonValue &request) {
        // The double's receive time, read as the milliseconds the bounds below assume.
        return qint64(request[u"receivedAt"].toDouble());
    };
    const qint64 requestedAt = receivedAt(m_server.requests(QStringLiteral("/api/auth/qr-init")).last());
    const QJsonArray polls = m_server.requests(QStringLiteral("/api/auth/qr-poll/") + code);
    // Measured from the double's receipt of the code request. For example, a request at 1000 and a
    // first poll at 3100 give 2100, which is inside the bounds.
    const qint64 first = receivedAt(polls.at(0)) - requestedAt;
    QVERIFY2(first >= 1800 && first < 3000, qPrintable(QString::number(first)));
    const qint64 interval = receivedAt(polls.at(1)) - receivedAt(polls.at(0));
    QVERIFY2(interval >= 1800 && interval < 3000, qPrintable(QString::number(interval)));
}

// Checks that the page's bar starts at 300 s when the answer has no lifetime. A separate bar must
// tick 300 times, mark the last 59 s as low and renew exactly once.
void TestQrLogin::countdownAndLowShare()
{
    // The lifetime without "expiresIn" is 300 s, and the bar counts down from it.
    SignInFixture fixture(m_server.baseUrl());
    m_server.setNextAnswer({.method = QStringLiteral("POST"),
                            .path = QStringLiteral("/api/auth/qr-init"),
                            .body = QJsonObject{{QStringLiteral("token"), QStringLiteral("abc")}}});
    // Ten-second ticks and polls keep the page's bar at its starting value while it is read.
    auto page = makePage(fixture, std::nullopt, {.pollInterval = 10s, .second = 10s});
    QTRY_VERIFY(page->expiryBar());
    QCOMPARE(page->lifetimeSeconds(), 300);
    QCOMPARE(page->expiryBar()->text(), QStringLiteral("QR-Code gültig noch 300 s"));
    // A full bar at the start; the standalone bar below reaches 0.0 once nothing remains.
    QCOMPARE(page->expiryBar()->progress(), 1.0);

    // A bar of its own, ticking fast: light red from 59 s on, one renewal at the end.
    int renewals = 0;
    // A standalone bar of 300 seconds lasting 1 ms each, with a callback that counts renewals.
    QrExpiryBarState bar(300, 1ms, [&renewals] { ++renewals; });
    QList<QPair<int, bool>> seen;
    connect(&bar, &QrExpiryBarState::remainingChanged, this, [&] {
        seen.append({bar.remaining(), bar.low()});
    });
    // remainingChanged fires 300 times before the single renewal, once per second ticked off.
    QTRY_COMPARE(renewals, 1);
    QCOMPARE(seen.size(), 300);
    for (const auto &[remaining, low] : seen)
        QVERIFY2(low == (remaining <= 59), qPrintable(QString::number(remaining)));
    QCOMPARE(bar.progress(), 0.0);
    // About 20 more 1 ms ticks pass without a second renewal, so the bar does not start over by
    // itself.
    QTest::qWait(20);
    QCOMPARE(renewals, 1);
}

// Checks that a code with the double's "expiresIn" of 3 is replaced when it runs out, and that the
// newest code is the one shown and polled.
void TestQrLogin::expiryRenewsTheCode()
{
    // Set before the fixture and page exist, so the very first code already carries this lifetime.
    m_server.control("POST", QStringLiteral("/__test/qr/settings"),
                     QJsonObject{{QStringLiteral("expiresIn"), 3}});
    SignInFixture fixture(m_server.baseUrl());
    // A code lives 3 "seconds" of 300 ms here.
    auto page = makePage(fixture, std::nullopt, {.pollInterval = 40ms, .second = 300ms});
    QTRY_VERIFY(page->code());
    const QString first = *page->code();
    QCOMPARE(page->lifetimeSeconds(), 3);
    // With 3 × 300 ms, a new code should take the first one's place after about 900 ms.
    QTRY_VERIFY(page->code() && page->code() != first);
    // The timer and the bar both end a code: one or two requests, the later answer on screen,
    // polled by the one poll timer.
    QTRY_COMPARE(page->code(), std::optional(latestCode()));
    // 2 means the first code plus one renewal; 3 means both ends of the code each sent a request.
    const int requested = int(codes().size());
    QVERIFY(requested == 2 || requested == 3);
    // Both timers run again for the shown code after the renewal.
    QVERIFY(page->pollActive() && page->expiryActive());
    const QString shown = *page->code();
    QTRY_VERIFY(pollsOf(shown) >= 2);
    QVERIFY(m_server.contractFailures().isEmpty());
}

// Checks that a "scanning" answer changes the subtitle once while polling continues. An "expired"
// answer must bring a new code and restore the plain subtitle.
void TestQrLogin::scanningOnceThenExpired()
{
    SignInFixture fixture(m_server.baseUrl());
    auto page = makePage(fixture);
    QTRY_VERIFY(page->code());
    const QString first = *page->code();
    const QString plain = page->subtitle();
    QCOMPARE(plain, QStringLiteral("Scanne diesen QR-Code mit der Lumtra-App auf deinem Telefon."));

    int scanningChanges = 0;
    bool wasScanning = false;
    // Counts only flips of scanning(), not every change signal the page emits.
    connect(page.get(), &QrLoginScreenState::changed, this, [&] {
        if (page->scanning() != wasScanning)
            ++scanningChanges;
        wasScanning = page->scanning();
    });
    answerPoll({{QStringLiteral("status"), QStringLiteral("scanning")}});
    QTRY_VERIFY(page->scanning());
    QCOMPARE(page->subtitle(), QStringLiteral("Telefon erkannt – bitte in der App bestätigen …"));
    const int polls = pollsOf(first);
    // Three more polls of the same code while scanning show that polling continues. The count of
    // one flip shows that scanning stayed set.
    QTRY_VERIFY(pollsOf(first) >= polls + 3);
    QCOMPARE(scanningChanges, 1);

    answerPoll({{QStringLiteral("status"), QStringLiteral("expired")}});
    QTRY_VERIFY(page->code() && page->code() != first);
    QVERIFY(!page->scanning());
    QCOMPARE(page->subtitle(), plain);
    // Exactly two codes: the expired answer caused one new request.
    QCOMPARE(codes().size(), 2);
}

// Rows give the extra fields of the confirmed answer, the page's next target, the display name
// expected in preferences, the route reached and the "next" input expected on the shown page. A
// next outside the program falls back to /chats. The pseudonym step carries next, or /chats, on to
// the pseudonym page.
void TestQrLogin::handOff_data()
{
    QTest::addColumn<QJsonObject>("answer");
    QTest::addColumn<QVariant>("next");
    QTest::addColumn<QVariant>("displayName");
    QTest::addColumn<QString>("location");
    QTest::addColumn<QVariant>("extra");

    // An invalid QVariant stands for "no value" in each column it fills.
    const QVariant none;
    QTest::newRow("no display name") << QJsonObject{} << none << none << "/chats" << none;
    QTest::newRow("empty display name")
        << QJsonObject{{QStringLiteral("displayName"), QString()}} << none << none << "/chats" << none;
    QTest::newRow("display name") << QJsonObject{{QStringLiteral("displayName"), QStringLiteral("Alice")}}
                                  << none << QVariant(QStringLiteral("Alice")) << "/chats" << none;
    QTest::newRow("next") << QJsonObject{} << QVariant(QStringLiteral("/friends")) << none << "/friends"
                          << none;
    QTest::newRow("next outside the program")
        << QJsonObject{} << QVariant(QStringLiteral("https://x.example/")) << none << "/chats" << none;
    QTest::newRow("pseudonym") << QJsonObject{{QStringLiteral("needsPseudonym"), true}} << none << none
                               << "/choose-pseudonym" << QVariant(QStringLiteral("/chats"));
    QTest::newRow("pseudonym with next")
        << QJsonObject{{QStringLiteral("needsPseudonym"), true}} << QVariant(QStringLiteral("/events"))
        << none << "/choose-pseudonym" << QVariant(QStringLiteral("/events"));
}

// Checks that a confirmed poll takes over the session, moves to the expected route, connects chat
// with the new token and stops both timers. The token and the code must stay out of the log.
void TestQrLogin::handOff()
{
    QFETCH(QJsonObject, answer);
    QFETCH(QVariant, next);
    QFETCH(QVariant, displayName);
    QFETCH(QString, location);
    QFETCH(QVariant, extra);

    SignInFixture fixture(m_server.baseUrl());
    // A previous session is stored first, so the checks below see its token replaced by the
    // confirmed one.
    fixture.seedPreviousSession();
    LogCapture log;
    auto page = makePage(fixture, next.isValid() ? std::optional(next.toString()) : std::nullopt);
    QTRY_VERIFY(page->code());
    // The seeded device id is kept instead of being replaced with a new one.
    QCOMPARE(fixture.preferences.getString(QStringLiteral("device_id")),
             std::optional(QStringLiteral("6c1b3a52-0f7e-4d55-9a3e-2b8f4c7d9e01")));

    // Every row's answer is confirmed; the row only adds the optional fields.
    answer.insert(QStringLiteral("status"), QStringLiteral("confirmed"));
    // The returned token is the one the double hands out with this answer.
    const QString token = answerPoll(answer);
    QTRY_COMPARE(fixture.router.location(), location);

    // The confirmed session was taken over before the move; tst_session checks the order of its steps.
    const MemoryPreferences &prefs = fixture.preferences;
    QCOMPARE(prefs.getString(QStringLiteral("chat_jwt")), std::optional(token));
    QCOMPARE(prefs.getString(QStringLiteral("chat_user_id")),
             std::optional(QStringLiteral("3b8e5f0a-7c21-4d9e-8f36-1a2b3c4d5e6f")));
    // With no display name or an empty one, nothing may be stored under this key.
    QCOMPARE(prefs.getString(QStringLiteral("beer_display_name")),
             displayName.isValid() ? std::optional(displayName.toString()) : std::nullopt);
    QVERIFY(fixture.auth.loggedIn());

    const RoutePage *shown = fixture.router.currentPage();
    // In the pseudonym rows, the pseudonym page receives the target to continue to; the other rows
    // expect no "next" input.
    QCOMPARE(shown->inputs().value(QStringLiteral("next")), extra);

    // The chat service connects with the new session.
    QTRY_VERIFY(fixture.chat.isConnected());
    const QJsonArray sockets = m_server.sockets();
    // Exactly one socket, authenticated with the confirmed token.
    QCOMPARE(sockets.size(), 1);
    QCOMPARE(
        sockets.first().toObject().value(QStringLiteral("auth")).toObject().value(QStringLiteral("token")),
        QJsonValue(token));
    QVERIFY(page->handOffStarted());
    QVERIFY(!page->pollActive() && !page->expiryActive());
    // No log line may contain the token or the last issued code.
    for (const QString &line : log.lines())
        QVERIFY2(!line.contains(token) && !line.contains(latestCode()), qPrintable(line));
}

// Checks that more confirmed answers during a slow hand-off neither start it again nor request a
// new code.
void TestQrLogin::handOffRunsOnce()
{
    SignInFixture fixture(m_server.baseUrl());
    // A 400 ms purge keeps the hand-off open long enough for the repeated answers below to arrive.
    fixture.purgeDelay = 400ms;
    LogCapture log;
    auto page = makePage(fixture);
    QTRY_VERIFY(page->code());
    const QString code = *page->code();
    answerPoll({{QStringLiteral("status"), QStringLiteral("confirmed")}});
    QTRY_VERIFY(page->handOffStarted());
    // Confirmed answers keep coming while the hand-off waits for the purge.
    m_server.setNextAnswer({.path = QStringLiteral("/api/auth/qr-poll/") + code,
                            .body = QJsonObject{{QStringLiteral("status"), QStringLiteral("confirmed")},
                                                {QStringLiteral("token"), QStringLiteral("test-token-alice")},
                                                {QStringLiteral("userId"), QStringLiteral("u")}},
                            .times = 5});
    QTRY_COMPARE(fixture.router.location(), QStringLiteral("/chats"));
    // 200 ms more, during which any late confirmed answer could start a second hand-off.
    QTest::qWait(200);
    // One purge, one setLoggedIn log line and one code: five extra confirmed answers still led to
    // a single hand-off.
    QCOMPARE(fixture.steps.filter(QStringLiteral("purgeAvatars")).size(), 1);
    QCOMPARE(log.linesWithTag(QStringLiteral("[DesktopAuth]")).filter(QStringLiteral("setLoggedIn")).size(),
             1);
    QCOMPARE(codes().size(), 1);
}

// Checks that a confirmation arriving for a code the page has already replaced still signs in with
// that answer's token and user id.
void TestQrLogin::confirmedForPreviousCodeStillSignsIn()
{
    SignInFixture fixture(m_server.baseUrl());
    // Slow ticks keep the first code from expiring, so its replacement comes from retry and not
    // from expiry.
    auto page = makePage(fixture, std::nullopt, {.pollInterval = 200ms, .second = 1s});
    QTRY_VERIFY(page->code());
    const QString first = *page->code();
    // The next poll of the first code is held until that code was replaced.
    m_server.setNextAnswer({.path = QStringLiteral("/api/auth/qr-poll/") + first,
                            .body = QJsonObject{{QStringLiteral("status"), QStringLiteral("confirmed")},
                                                {QStringLiteral("token"), QStringLiteral("test-token-alice")},
                                                {QStringLiteral("userId"), QStringLiteral("u-1")}},
                            .held = true});
    // Polls of the first code may have come before the late answer was set; the late one is the
    // poll the double has not answered yet.
    const auto lateAnswerPending = [this, &first] {
        // A poll with no "status" in the log is one the double has received but not yet answered;
        // here that is the held one.
        const QJsonArray polls = m_server.requests(QStringLiteral("/api/auth/qr-poll/") + first);
        return std::any_of(polls.cbegin(), polls.cend(),
                           [](const QJsonValue &poll) { return poll[u"status"].isNull(); });
    };
    // Retry only once the held poll is in flight, so its answer arrives after the code has
    // changed.
    QTRY_VERIFY(lateAnswerPending());
    page->retry();
    QTRY_VERIFY(page->code() && page->code() != first);
    // Exactly one held request was released and answered.
    QCOMPARE(m_server.releaseHeld(), 1);
    QTRY_COMPARE(fixture.router.location(), QStringLiteral("/chats"));
    QCOMPARE(fixture.preferences.getString(QStringLiteral("chat_jwt")),
             std::optional(QStringLiteral("test-token-alice")));
    QCOMPARE(fixture.preferences.getString(QStringLiteral("chat_user_id")),
             std::optional(QStringLiteral("u-1")));
}

// Checks that a confirmed answer without a token stops polling that code but signs nothing in and
// leaves the preferences unchanged. Expiry then brings a new code.
void TestQrLogin::confirmationWithoutSessionChangesNothing()
{
    // Ten seconds of 40 ms each let the replacement code arrive after about 400 ms.
    m_server.control("POST", QStringLiteral("/__test/qr/settings"),
                     QJsonObject{{QStringLiteral("expiresIn"), 10}});
    SignInFixture fixture(m_server.baseUrl());
    fixture.seedPreviousSession();
    const QStringList keysBefore = fixture.preferences.keys();
    LogCapture log;
    auto page = makePage(fixture);
    QTRY_VERIFY(page->code());
    const QString first = *page->code();
    m_server.setNextAnswer({.path = QStringLiteral("/api/auth/qr-poll/") + first,
                            .body = QJsonObject{{QStringLiteral("status"), QStringLiteral("confirmed")},
                                                {QStringLiteral("userId"), QStringLiteral("u-1")}}});
    // Polling stops on the answer that lacks a token.
    QTRY_VERIFY(!page->pollActive());
    const int polls = pollsOf(first);
    QVERIFY(!page->handOffStarted());
    QVERIFY(fixture.steps.isEmpty());
    QVERIFY(log.linesWithTag(QStringLiteral("[ChatService]")).isEmpty());
    // The same keys, and below them the old token, show that no part of the session was written.
    QCOMPARE(fixture.preferences.keys(), keysBefore);
    QCOMPARE(fixture.preferences.getString(QStringLiteral("chat_jwt")),
             std::optional(QStringLiteral("old-token")));

    // Polling of that code has stopped; the expiry brings a new one.
    QTRY_VERIFY(page->code() && page->code() != first);
    // The count taken when polling stopped is unchanged after the new code arrived.
    QCOMPARE(pollsOf(first), polls);
    QVERIFY(page->pollActive());
    QVERIFY(!fixture.auth.loggedIn());
}

// Rows give the forced status, the raw answer text, the JSON body and the error text the page must
// show.
void TestQrLogin::codeRequestFailures_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QJsonValue>("body");
    QTest::addColumn<QString>("text");

    QTest::newRow("status") << 500 << QString() << QJsonValue(QJsonObject{})
                            << "Verbindung fehlgeschlagen: Exception: Server: 500";
    // Unparsable text, a token that is not a string, and a fractional or zero lifetime all count
    // as an invalid answer with the same text.
    QTest::newRow("not JSON") << 200 << "{nope" << QJsonValue()
                              << "Verbindung fehlgeschlagen: Ungültige Antwort des Servers";
    QTest::newRow("token not a text")
        << 200 << QString() << QJsonValue(QJsonObject{{QStringLiteral("token"), 5}})
        << "Verbindung fehlgeschlagen: Ungültige Antwort des Servers";
    QTest::newRow("lifetime not whole")
        << 200 << QString()
        << QJsonValue(QJsonObject{{QStringLiteral("token"), QStringLiteral("x")},
                                  {QStringLiteral("expiresIn"), 2.5}})
        << "Verbindung fehlgeschlagen: Ungültige Antwort des Servers";
    QTest::newRow("lifetime zero") << 200 << QString()
                                   << QJsonValue(QJsonObject{{QStringLiteral("token"), QStringLiteral("x")},
                                                             {QStringLiteral("expiresIn"), 0}})
                                   << "Verbindung fehlgeschlagen: Ungültige Antwort des Servers";
}

// Checks that each bad code answer leaves an error with no code, bar or running timers. A retry
// must clear the error once the double answers normally.
void TestQrLogin::codeRequestFailures()
{
    QFETCH(int, status);
    QFETCH(QString, raw);
    QFETCH(QJsonValue, body);
    QFETCH(QString, text);

    SignInFixture fixture(m_server.baseUrl());
    m_server.setNextAnswer({.method = QStringLiteral("POST"),
                            .path = QStringLiteral("/api/auth/qr-init"),
                            .status = status,
                            .body = body,
                            .raw = raw});
    auto page = makePage(fixture);
    QTRY_VERIFY(!page->loading());
    QCOMPARE(page->errorText(), text);
    QVERIFY(!page->code() && !page->expiryBar());
    QVERIFY(!page->pollActive() && !page->expiryActive());

    page->retry();
    // loading turns true at once on retry, before any answer arrives.
    QVERIFY(page->loading());
    // The retry is answered with a normal code.
    QTRY_VERIFY(page->code());
    QVERIFY(page->errorText().isEmpty());
}

// Checks that the rendered page shows the QR code 200 wide and counts down from 299. A screenshot
// must decode with ZXing to the prefix plus the code.
void TestQrLogin::viewShowsReadableCode()
{
    SignInFixture fixture(m_server.baseUrl());
    // One-second ticks let the countdown reach 299 within QTRY's wait, and 10 s polls keep the
    // page quiet.
    auto page = makePage(fixture, std::nullopt, {.pollInterval = 10s, .second = 1s});
    QQuickView view;
    QmlWarnings warnings(*view.engine());
    QVERIFY(showView(view, QStringLiteral("screens/sign_in/QrLoginScreen.qml"),
                     {{QStringLiteral("state"), QVariant::fromValue(page.get())}}, {800, 700}));
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTRY_VERIFY(page->code());

    auto *code = qobject_cast<QrCodeItem *>(findItem(view, QStringLiteral("qrCode")));
    QVERIFY(code);
    QCOMPARE(code->width(), 200.0);
    QTRY_VERIFY(code->isVisible());
    QTRY_COMPARE(findItem(view, QStringLiteral("qrExpiryText"))->property("text").toString(),
                 QStringLiteral("QR-Code gültig noch 299 s"));

    // What a phone's camera would read off the screen.
    const QRectF area = code->mapRectToScene(QRectF(-16, -16, 232, 232));
    // RGB32 pixels lie in memory as B, G, R, X on little-endian machines, which matches ZXing's
    // BGRX.
    const QImage shot = view.grabWindow().copy(area.toRect()).convertToFormat(QImage::Format_RGB32);
    const ZXing::Result read = ZXing::ReadBarcode(
        {shot.constBits(), shot.width(), shot.height(), ZXing::ImageFormat::BGRX, int(shot.bytesPerLine())},
        ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::QRCode));
    QVERIFY(read.isValid());
    QCOMPARE(QString::fromStdString(read.text()), QStringLiteral("lumtra-login:") + *page->code());

    // A scanning answer followed by a retry: the view must take the new code without any QML
    // warning.
    answerPoll({{QStringLiteral("status"), QStringLiteral("scanning")}});
    page->retry();
    QTRY_VERIFY(page->code());
    QVERIFY2(warnings.warnings.isEmpty(), qPrintable(warnings.text()));
}

// Checks that a failing code request shows the error block and retry button in the view. Clicking
// retry must bring the bar back and hide the error.
void TestQrLogin::viewErrorAndRetry()
{
    SignInFixture fixture(m_server.baseUrl());
    m_server.setNextAnswer(
        {.method = QStringLiteral("POST"), .path = QStringLiteral("/api/auth/qr-init"), .status = 500});
    auto page = makePage(fixture, std::nullopt, {.pollInterval = 10s, .second = 1s});
    QQuickView view;
    QmlWarnings warnings(*view.engine());
    QVERIFY(showView(view, QStringLiteral("screens/sign_in/QrLoginScreen.qml"),
                     {{QStringLiteral("state"), QVariant::fromValue(page.get())}}, {800, 700}));
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    QTRY_VERIFY(findItem(view, QStringLiteral("qrError"))->isVisible());
    QCOMPARE(findItem(view, QStringLiteral("qrErrorText"))->property("text").toString(),
             QStringLiteral("Verbindung fehlgeschlagen: Exception: Server: 500"));
    // No expiry bar is shown while there is no code.
    QVERIFY(!findItem(view, QStringLiteral("qrExpiryBar"))->isVisible());
    QQuickItem *retry = findItem(view, QStringLiteral("qrRetryButton"));
    QCOMPARE(retry->property("text").toString(), QStringLiteral("Erneut versuchen"));
    clickItem(view, retry);
    QTRY_VERIFY(page->code());
    QTRY_VERIFY(findItem(view, QStringLiteral("qrExpiryBar"))->isVisible());
    QVERIFY(!findItem(view, QStringLiteral("qrError"))->isVisible());
    // Two code requests: the failed one and the retry.
    QCOMPARE(m_server.requests(QStringLiteral("/api/auth/qr-init")).size(), 2);
    QVERIFY2(warnings.warnings.isEmpty(), qPrintable(warnings.text()));
}

// Rows of detected texts the scan page must ignore: none at all, the prefix with only blanks,
// another prefix, a bare id, and a sign-in text that is not first in the list.
void TestQrLogin::scanIgnoresOtherTexts_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("nothing") << QStringList();
    QTest::newRow("prefix and blanks") << QStringList{QStringLiteral("lumtra-login:   ")};
    QTest::newRow("gathering") << QStringList{QStringLiteral("lumtra-gathering:123")};
    QTest::newRow("a user id") << QStringList{QStringLiteral("3b8e5f0a-7c21-4d9e-8f36-1a2b3c4d5e6f")};
    QTest::newRow("sign-in code second")
        << QStringList{QStringLiteral("x"), QStringLiteral("lumtra-login:abc")};
}

// Checks that none of the texts opens a dialog or stops the camera.
void TestQrLogin::scanIgnoresOtherTexts()
{
    QFETCH(QStringList, texts);
    SignInFixture fixture(m_server.baseUrl());
    DialogHost dialogs;
    FakeQrCodeScanner scanner;
    auto page = makeScanPage(fixture, dialogs, scanner);
    // The scan page starts the camera as soon as it is made.
    QVERIFY(scanner.running);
    scanner.see(texts);
    QVERIFY(!page->processing() && !dialogs.open());
    QVERIFY(scanner.running);
}

// Checks that a sign-in text stops the camera and asks for confirmation. Cancelling must restart
// the camera without sending a confirm request.
void TestQrLogin::scanCancelRestartsCamera()
{
    SignInFixture fixture(m_server.baseUrl());
    DialogHost dialogs;
    FakeQrCodeScanner scanner;
    auto page = makeScanPage(fixture, dialogs, scanner);
    scanner.see({QStringLiteral("lumtra-login:abc")});
    QVERIFY(page->processing() && dialogs.open());
    QCOMPARE(dialogs.title(), QStringLiteral("Desktop-Anmeldung"));
    QCOMPARE(dialogs.text(), QStringLiteral("Diesen Computer in deinem Konto anmelden?"));
    QCOMPARE(dialogs.cancelLabel(), QStringLiteral("Abbrechen"));
    QCOMPARE(dialogs.confirmLabel(), QStringLiteral("Anmelden"));
    // The confirmation is not styled as destructive.
    QVERIFY(!dialogs.destructive());
    QVERIFY(!scanner.running);
    // A second text while the dialog is open. After cancelling, the camera must have started only
    // twice: once at creation and once on cancel.
    page->onDetect({QStringLiteral("lumtra-login:def")});
    dialogs.answer(dialogs.currentId(), false);
    QTRY_VERIFY(!page->processing());
    QVERIFY(!dialogs.open());
    QVERIFY(scanner.running);
    QCOMPARE(scanner.starts, 2);
    // 50 ms during which any confirm request would reach the double; none may arrive.
    QTest::qWait(50);
    QVERIFY(m_server.requests(QStringLiteral("/api/auth/qr-confirm")).isEmpty());
    // Destroying the page stops the camera.
    page.reset();
    QVERIFY(!scanner.running);
}

// Rows give the stored token (empty for no session), whether the double issued the code, the
// forced status (0 for none), the raw answer, the expected success and the result text.
void TestQrLogin::scanConfirmation_data()
{
    QTest::addColumn<QString>("token");
    QTest::addColumn<bool>("knownCode");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("raw");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QString>("text");

    QTest::newRow("confirmed") << "test-token-alice" << true << 0 << QString() << true
                               << "Desktop erfolgreich angemeldet!";
    // Without a stored token no confirm request is sent at all, as the request count below checks.
    QTest::newRow("not signed in") << "" << true << 0 << QString() << false << "Du bist nicht eingeloggt.";
    // An unknown code gets the double's own refusal text.
    QTest::newRow("refused with its text")
        << "test-token-alice" << false << 0 << QString() << false << "QR-Code ungültig oder abgelaufen";
    // A 500 answer with an empty object falls back to a text built from the status.
    QTest::newRow("refused without text")
        << "test-token-alice" << true << 500 << "{}" << false << "Fehler 500";
    QTest::newRow("answer not JSON") << "test-token-alice" << true << 502 << "<html>Bad Gateway</html>"
                                     << false << "Netzwerkfehler: Ungültige Antwort des Servers";
}

// Checks that the scan page trims blanks around the scanned code and confirms it with the stored
// token as bearer. The result must show with the matching button while the camera stays off.
void TestQrLogin::scanConfirmation()
{
    QFETCH(QString, token);
    QFETCH(bool, knownCode);
    QFETCH(int, status);
    QFETCH(QString, raw);
    QFETCH(bool, success);
    QFETCH(QString, text);

    SignInFixture fixture(m_server.baseUrl());
    if (!token.isEmpty())
        fixture.preferences.setString(QStringLiteral("chat_jwt"), token);
    // A known code comes from a desktop request, so the double can confirm it.
    const QString code = knownCode ? desktopCode() : QStringLiteral("unknown");
    // Status 0 leaves the double to answer normally.
    if (status != 0)
        m_server.setNextAnswer({.method = QStringLiteral("POST"),
                                .path = QStringLiteral("/api/auth/qr-confirm"),
                                .status = status,
                                .raw = raw});
    DialogHost dialogs;
    FakeQrCodeScanner scanner;
    auto page = makeScanPage(fixture, dialogs, scanner);
    // The blanks after the prefix and the trailing space and newline must be trimmed, as the
    // request body check shows.
    scanner.see({QStringLiteral("lumtra-login:  ") + code + QStringLiteral(" \n")});
    // Accepts the prompt the scan opened.
    dialogs.answer(dialogs.currentId(), true);
    QTRY_VERIFY(page->resultOpen());
    QCOMPARE(page->resultSuccess(), success);
    QCOMPARE(page->resultText(), text);
    QCOMPARE(page->resultButton(), success ? QStringLiteral("Fertig") : QStringLiteral("Schließen"));
    // processing stays true while the result is open.
    QVERIFY(page->processing());
    QVERIFY(!scanner.running);

    const QJsonArray sent = m_server.requests(QStringLiteral("/api/auth/qr-confirm"));
    QCOMPARE(sent.size(), token.isEmpty() ? 0 : 1);
    if (!sent.isEmpty()) {
        const QJsonObject request = sent.first().toObject();
        QCOMPARE(request.value(QStringLiteral("body")).toObject(),
                 QJsonObject({{QStringLiteral("token"), code}}));
        QCOMPARE(request.value(QStringLiteral("headers")).toObject().value(QStringLiteral("authorization")),
                 QJsonValue(QStringLiteral("Bearer ") + token));
    }
    // A successful confirmation marks the newest code, the one desktopCode fetched, as confirmed
    // at the double.
    if (success)
        QCOMPARE(codes().last().toObject().value(QStringLiteral("status")).toString(),
                 QStringLiteral("confirmed"));
}

// Checks the scan page in QML together with the app's confirm dialog. A click outside cancels, and
// a second scan and confirm shows the result. Only the result's button closes it and returns to
// /chats.
void TestQrLogin::viewScanConfirmAndClose()
{
    SignInFixture fixture(m_server.baseUrl());
    fixture.preferences.setString(QStringLiteral("chat_jwt"), QStringLiteral("test-token-alice"));
    fixture.auth.setLoggedIn(true);
    // /settings is pushed on top of /chats, so the check at the end can expect /chats once the
    // page closes.
    fixture.router.go(QStringLiteral("/chats"));
    fixture.router.push(QStringLiteral("/settings"));
    const QString code = desktopCode();
    DialogHost dialogs;
    FakeQrCodeScanner scanner;
    auto page = makeScanPage(fixture, dialogs, scanner);
    QQuickView view;
    QmlWarnings warnings(*view.engine());
    QVERIFY(showView(view, QStringLiteral("screens/sign_in/QrScanLoginScreen.qml"),
                     {{QStringLiteral("state"), QVariant::fromValue(page.get())}}, {800, 700}));
    // The root view's confirmations, over the page.
    QQmlComponent confirmView(view.engine(), QUrl(QStringLiteral("qrc:/Lumtra/app/ConfirmDialog.qml")));
    // The dialog is owned by the unique_ptr and parented to the view's content item, so it is
    // drawn over the page.
    std::unique_ptr<QObject> confirmDialog(confirmView.createWithInitialProperties(
        {{QStringLiteral("host"), QVariant::fromValue(&dialogs)},
         {QStringLiteral("parent"), QVariant::fromValue(view.contentItem())}}));
    QVERIFY2(confirmDialog, qPrintable(confirmView.errorString()));
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // The camera's picture goes to the page's video output.
    QVERIFY(qobject_cast<QVideoSink *>(scanner.previewSink.data()));

    // A click outside the confirmation counts as "Abbrechen".
    scanner.see({QStringLiteral("lumtra-login:") + code});
    // Looked up twice because the button does not exist until the dialog opens.
    QTRY_VERIFY(findItem(view, QStringLiteral("confirmButton")) &&
                findItem(view, QStringLiteral("confirmButton"))->isVisible());
    // Point (5, 690) is near the bottom-left corner of the 800 × 700 view.
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(5, 690));
    QTRY_VERIFY(!page->processing());
    QVERIFY(scanner.running);

    scanner.see({QStringLiteral("lumtra-login:") + code});
    QTRY_VERIFY(findItem(view, QStringLiteral("confirmButton"))->isVisible());
    clickItem(view, findItem(view, QStringLiteral("confirmButton")));
    QTRY_VERIFY(page->resultOpen());
    QTRY_VERIFY(findItem(view, QStringLiteral("scanResultButton")) &&
                findItem(view, QStringLiteral("scanResultButton"))->isVisible());
    QCOMPARE(findItem(view, QStringLiteral("scanResultText"))->property("text").toString(),
             QStringLiteral("Desktop erfolgreich angemeldet!"));
    // The result stays until its button closes it, and the page with it.
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(5, 690));
    // Checked right away: the outside click must not close the result.
    QVERIFY(page->resultOpen());
    clickItem(view, findItem(view, QStringLiteral("scanResultButton")));
    QTRY_VERIFY(!page->resultOpen());
    // Closing the result leaves the router at /chats again.
    QCOMPARE(fixture.router.location(), QStringLiteral("/chats"));
    QVERIFY2(warnings.warnings.isEmpty(), qPrintable(warnings.text()));
}

// QTEST_MAIN creates the application and runs every slot above. The moc include supplies the
// meta-object code for the Q_OBJECT class declared in this source file.
QTEST_MAIN(TestQrLogin)
#include "tst_qr_login.moc"
