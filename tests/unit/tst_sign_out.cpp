/*
 * Checks sign-out end to end: stored session keys are cleared while device-level preferences stay,
 * the server is asked to forget the device only when a non-empty token exists, and the shell's
 * confirmation dialog drives the same path. Each test builds its own fixture around the shared
 * TestServer, which init() resets so request counts start fresh. signOutAndMark lets a test start
 * the coroutine without awaiting it and then poll a flag. The data-driven case also checks the
 * order of purge steps and log lines. The shell cases check routing to the QR login screen and
 * that a repeated confirmation sends only one device request.
 */
#include "api/qr_login_api.h"
#include "app_radio.h"
#include "fake_provider_sign_in.h"
#include "log_capture.h"
#include "navigation/route_page.h"
#include "qml_test_setup.h"
#include "root_view_fixture.h"
#include "screens/sign_in/qr_login_screen.h"
#include "services/session/oauth_service.h"
#include "sign_in_fixture.h"
#include "test_server.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickView>
#include <QRegularExpression>
#include <QTest>

namespace {

// Runs a sign-out to its end and marks that it ended.
QCoro::Task<> signOutAndMark(OAuthService *oauth, bool *done)
{
    // The flag is set only after signOut's task resumes, so a test polling it sees every side
    // effect the sign-out had before it returned.
    co_await oauth->signOut();
    *done = true;
}

} // namespace

// Sign-out: the server told to forget the device only with a session, what stays and what
// goes, and the shell's dialog that leads to it.
class TestSignOut : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The server is started once for the whole test case; if it fails, every test is aborted
        // with the server's error text.
        QVERIFY2(m_server.start(), qPrintable(m_server.errorText()));
        m_radio.install();
    }
    // Resetting before each test keeps the exact request counts below limited to that test's
    // traffic.
    void init() { m_server.reset(); }

    void signOut_data();
    void signOut();
    void nextSignInSendsTheSameDevice();
    void shellDialogSignsOut();
    void aSecondConfirmationWhileSigningOutIsIgnored();

private:
    // The shell's mini bar reads the radio.
    AppRadio m_radio;
    TestServer m_server;
};

// A missing key and a stored empty string both count as no session, so neither may reach the
// server. A failing provider sign-out still lets the device request go out.
void TestSignOut::signOut_data()
{
    QTest::addColumn<QVariant>("token");
    QTest::addColumn<QString>("providerError");
    QTest::addColumn<bool>("deviceRequest");

    QTest::newRow("with a session") << QVariant(QStringLiteral("test-token-alice")) << QString() << true;
    QTest::newRow("without a token") << QVariant() << QString() << false;
    QTest::newRow("empty token") << QVariant(QString()) << QString() << false;
    QTest::newRow("provider sign-out fails")
        << QVariant(QStringLiteral("test-token-alice")) << QStringLiteral("no current user") << true;
}

void TestSignOut::signOut()
{
    QFETCH(QVariant, token);
    QFETCH(QString, providerError);
    QFETCH(bool, deviceRequest);

    SignInFixture fixture(m_server.baseUrl());
    FakeProviderSignIn provider;
    // A non-empty signOutError makes the fake provider's sign-out fail with that text, which the
    // service logs and ignores.
    provider.signOutError = providerError;
    OAuthService oauth({.server = fixture.server, .session = fixture.session, .provider = &provider});
    fixture.seedPreviousSession();
    // Display name and keystroke sounds are set explicitly because both must survive sign-out.
    fixture.preferences.setString(QStringLiteral("chat_display_name"), QStringLiteral("Alice"));
    fixture.preferences.setString(QStringLiteral("chat_keystroke_sounds"), QStringLiteral("true"));
    // An invalid QVariant removes the key entirely, while the empty-token row stores an empty
    // string.
    if (token.isValid())
        fixture.preferences.setString(QStringLiteral("chat_jwt"), token.toString());
    else
        fixture.preferences.remove(QStringLiteral("chat_jwt"));
    fixture.auth.setLoggedIn(true);

    LogCapture log;
    bool done = false;
    // The task is not awaited; the coroutine runs on the event loop while QTRY_VERIFY spins it
    // until done flips.
    signOutAndMark(&oauth, &done);
    QTRY_VERIFY(done);

    const QJsonArray requests = m_server.requests();
    // Example: the "empty token" row expects 0 requests, and "with a session" expects exactly 1.
    QCOMPARE(requests.size(), deviceRequest ? 1 : 0);
    if (deviceRequest) {
        const QJsonObject request = requests.first().toObject();
        QCOMPARE(request.value(QStringLiteral("method")).toString(), QStringLiteral("DELETE"));
        QCOMPARE(request.value(QStringLiteral("path")).toString(), QStringLiteral("/api/auth/device"));
        // The bearer header shows the token was still readable when the request was built, before
        // the keys were cleared.
        QCOMPARE(request.value(QStringLiteral("body")).toObject(),
                 QJsonObject(
                     {{QStringLiteral("deviceId"), QStringLiteral("6c1b3a52-0f7e-4d55-9a3e-2b8f4c7d9e01")}}));
        QCOMPARE(request.value(QStringLiteral("headers")).toObject().value(QStringLiteral("authorization")),
                 QJsonValue(QStringLiteral("Bearer test-token-alice")));
    }
    // Any request the server found outside its API contract would be listed here.
    QVERIFY(m_server.contractFailures().isEmpty());
    // The provider is signed out exactly once in every row, even when no token exists.
    QCOMPARE(provider.calls, QStringList{QStringLiteral("signOut")});

    // The stores are purged while the keys are still there; then the keys go.
    const QString stored = token.isValid() ? token.toString() : QStringLiteral("-");
    QCOMPARE(fixture.steps, QStringList({QStringLiteral("initMessageCache token=") + stored,
                                         QStringLiteral("purgeMessageCache token=") + stored,
                                         QStringLiteral("purgeOfflineQueue token=") + stored,
                                         QStringLiteral("purgeAvatars token=") + stored}));
    const MemoryPreferences &prefs = fixture.preferences;
    // Session, identity, avatar URL and per-chat draft keys must be gone.
    for (const char *key : {"chat_jwt", "chat_user_id", "beer_client_id", "beer_display_name",
                            "chat_avatar_url", "chat_draft_c1", "chat_draft_c2"})
        QVERIFY2(!prefs.containsKey(QString::fromLatin1(key)), key);
    // Device id, notification settings, the cached avatar entry and the two user settings set
    // above must stay.
    for (const char *key : {"device_id", "notif_direct", "notif_chat_c1", "av_url_u2", "chat_display_name",
                            "chat_keystroke_sounds"})
        QVERIFY2(prefs.containsKey(QString::fromLatin1(key)), key);
    QVERIFY(!fixture.auth.loggedIn());
    QVERIFY(!fixture.chat.token());

    const QStringList lines = log.linesWithTag(QStringLiteral("[OAuthService]"));
    QCOMPARE(lines.first(), QStringLiteral("[OAuthService] signOut start"));
    QCOMPARE(lines.last(), QStringLiteral("[OAuthService] signOut done, prefs cleared"));
    // Comparing against !providerError.isEmpty() checks both directions: the ignored-error line
    // appears if and only if the row sets an error.
    QCOMPARE(lines.contains(QStringLiteral("[OAuthService] ProviderSignIn.signOut error (ignored): ") +
                            providerError),
             !providerError.isEmpty());
    // Keeps only the lines whose relative order matters: the chat session line, the login-flag
    // line and every OAuthService line.
    const QStringList order = log.lines().filter(QRegularExpression(
        QStringLiteral("^\\[(ChatService\\] session cleared|DesktopAuth\\] setLoggedIn|OAuthService\\])")));
    // order.at(0) is the "signOut start" line, so the chat session is cleared before any other
    // OAuthService step is logged.
    QCOMPARE(order.at(1), QStringLiteral("[ChatService] session cleared"));
    const qsizetype flag =
        order.indexOf(QRegularExpression(QStringLiteral("^\\[DesktopAuth\\] setLoggedIn\\(false\\).*")));
    // The login flag turns false only after the chat session is cleared.
    QVERIFY(flag > 1);
    // Only the "notified listeners" line may come between the flag and the last line.
    QVERIFY(order.size() - flag <= 3);
}

// Sign-out must keep the device id, so a QR login started afterwards sends the same deviceId the
// seeded session had. This service is built without a provider.
void TestSignOut::nextSignInSendsTheSameDevice()
{
    SignInFixture fixture(m_server.baseUrl());
    OAuthService oauth({.server = fixture.server, .session = fixture.session});
    fixture.seedPreviousSession();
    bool done = false;
    signOutAndMark(&oauth, &done);
    QTRY_VERIFY(done);

    QrLoginApi api(fixture.server);
    QrLoginScreenState page({.router = fixture.router, .api = api, .session = fixture.session}, std::nullopt);
    // A code exists only after the screen's qr-init request was answered, so the request list
    // below is complete.
    QTRY_VERIFY(page.code());
    const QJsonArray inits = m_server.requests(QStringLiteral("/api/auth/qr-init"));
    QCOMPARE(
        inits.first().toObject().value(QStringLiteral("body")).toObject().value(QStringLiteral("deviceId")),
        QJsonValue(QStringLiteral("6c1b3a52-0f7e-4d55-9a3e-2b8f4c7d9e01")));
}

// Drives the real QML shell: logout button, confirmation dialog, confirm button, then routing to
// the QR login page.
void TestSignOut::shellDialogSignsOut()
{
    RootViewFixture fixture(m_server.baseUrl(), {.splash = std::chrono::milliseconds(0)});
    fixture.signIn(QStringLiteral("test-token-alice"));
    fixture.preferences.setString(QStringLiteral("device_id"), QStringLiteral("d-1"));
    fixture.router.start();
    QQuickView view;
    // Collects QML warnings from the view's engine; any warning fails the test at the end.
    QmlWarnings warnings(*view.engine());
    QVERIFY(fixture.show(view));
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    clickItem(view, findItem(view, QStringLiteral("logoutButton")));
    QTRY_VERIFY(fixture.root->dialogs()->open());
    QCOMPARE(fixture.root->dialogs()->title(), QStringLiteral("Abmelden?"));
    QTRY_VERIFY(findItem(view, QStringLiteral("confirmButton")));
    QQuickItem *confirm = findItem(view, QStringLiteral("confirmButton"));
    // The button must be visible and laid out before clicking, or the click could land on nothing.
    QTRY_VERIFY(confirm->isVisible() && confirm->width() > 0);
    clickItem(view, confirm);

    QTRY_COMPARE(fixture.router.location(), QStringLiteral("/qr-login"));
    QVERIFY(qobject_cast<QrLoginScreenState *>(fixture.router.currentPage()->state()));
    QVERIFY(!fixture.auth.loggedIn());
    QVERIFY(!fixture.preferences.containsKey(QStringLiteral("chat_jwt")));
    QCOMPARE(fixture.providerSignIn.calls, QStringList{QStringLiteral("signOut")});
    // The device request may complete after navigation, so it is polled rather than compared at
    // once.
    QTRY_COMPARE(m_server.requests(QStringLiteral("/api/auth/device")).size(), 1);
    QVERIFY2(warnings.warnings.isEmpty(), qPrintable(warnings.text()));
}

// The server's DELETE answer is held, so the first sign-out stays in progress while a second
// confirmation arrives.
void TestSignOut::aSecondConfirmationWhileSigningOutIsIgnored()
{
    RootViewFixture fixture(m_server.baseUrl(), {.splash = std::chrono::milliseconds(0)});
    fixture.signIn(QStringLiteral("test-token-alice"));
    fixture.preferences.setString(QStringLiteral("device_id"), QStringLiteral("d-1"));
    fixture.router.start();
    DesktopShellState *shell = fixture.root->shell();
    QVERIFY(shell);
    // The server is slow to forget the device: the first sign-out is still running.
    m_server.setNextAnswer({.method = QStringLiteral("DELETE"),
                            .path = QStringLiteral("/api/auth/device"),
                            .body = QJsonObject{{QStringLiteral("ok"), true}},
                            .held = true});
    DialogHost &dialogs = *fixture.root->dialogs();
    // Each round opens and answers the dialog directly. In both rounds the DELETE count must be 1,
    // so the second confirmation starts no request.
    for (int confirmation = 0; confirmation < 2; ++confirmation) {
        shell->confirmLogout();
        QVERIFY(dialogs.open());
        dialogs.answer(dialogs.currentId(), true);
        QTRY_COMPARE(m_server.requests(QStringLiteral("/api/auth/device")).size(), 1);
    }
    // Releasing exactly one held answer shows a single request was waiting.
    QCOMPARE(m_server.releaseHeld(), 1);

    QTRY_COMPARE(fixture.router.location(), QStringLiteral("/qr-login"));
    // Still 1 after completion, so the ignored confirmation did not queue a later request either.
    QCOMPARE(m_server.requests(QStringLiteral("/api/auth/device")).size(), 1);
    QCOMPARE(fixture.providerSignIn.calls, QStringList{QStringLiteral("signOut")});
}

QTEST_MAIN(TestSignOut)
#include "tst_sign_out.moc"
