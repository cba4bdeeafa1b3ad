/*
 * Tests, against a local test server, how the desktop signed-in flag is loaded and changed, what
 * clearing the session keeps, how the auth notifier checks the session and signs in with a
 * password, how providers are shared and released, and how a QR or provider sign-in takes over
 * from a previous member. Each test builds its own preferences store, notifier or fixture. Only
 * the server and the network manager are shared: the server starts once and is reset before every
 * test. The take-over tests read the order of their steps from captured log lines and from the
 * purge steps the fixture records.
 */
#include "api/api_client.h"
#include "api/app_server.h"
#include "log_capture.h"
#include "memory_preferences.h"
#include "platform/platform_registry.h"
#include "platform/session_keys.h"
#include "providers/app_providers.h"
#include "providers/auth_notifier.h"
#include "services/session/desktop_auth.h"
#include "sign_in_fixture.h"
#include "test_server.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

namespace {

// The take-over tests sign in with this token and user id, and then expect these same values under
// the stored session keys.
const QString aliceToken = QStringLiteral("test-token-alice");
const QString aliceId = QStringLiteral("3b8e5f0a-7c21-4d9e-8f36-1a2b3c4d5e6f");

// The lines of a take-over that tell its order: the chat's session ends, its socket is built,
// the signed-in flag is set.
QStringList takeOverOrder(const LogCapture &log)
{
    // Built once and anchored at the line start, so it matches only lines that begin with one of
    // the three step prefixes. filter() keeps the log's order, so index 0 of the result is the
    // earliest step.
    static const QRegularExpression step(
        QStringLiteral("^\\[(ChatService\\] (session cleared|socket built)|DesktopAuth\\] setLoggedIn)"));
    return log.lines().filter(step);
}

// The previous member's local stores, each purged while the old session was still stored.
QStringList purgedUnderTheOldSession()
{
    // The fixture's steps are compared with this list exactly. That checks the order too: the
    // cache init comes before the three purges, and no other step was recorded.
    return {QStringLiteral("initMessageCache token=old-token"),
            QStringLiteral("purgeMessageCache token=old-token"),
            QStringLiteral("purgeOfflineQueue token=old-token"),
            QStringLiteral("purgeAvatars token=old-token")};
}

// The previous member's avatar URL and drafts went; the device and notification levels stayed.
void verifyPreviousMemberGone(const MemoryPreferences &prefs)
{
    // The avatar URL and every key starting with "chat_draft_" must be gone. The device id and
    // both notification levels keep the values they were seeded with.
    QVERIFY(!prefs.containsKey(QStringLiteral("chat_avatar_url")));
    QVERIFY(prefs.keysWithPrefix(QStringLiteral("chat_draft_")).isEmpty());
    QCOMPARE(prefs.getString(QStringLiteral("device_id")),
             std::optional(QStringLiteral("6c1b3a52-0f7e-4d55-9a3e-2b8f4c7d9e01")));
    QCOMPARE(prefs.getString(QStringLiteral("notif_direct")), std::optional(QStringLiteral("all")));
    QCOMPARE(prefs.getString(QStringLiteral("notif_chat_c1")), std::optional(QStringLiteral("mute")));
}

} // namespace

// The signed-in flag, the password sign-in state, the session keys and the take-over of a new
// session.
class TestSession : public QObject
{
    Q_OBJECT
private slots:
    // If the server cannot start, the whole run stops with the server's own error text.
    void initTestCase() { QVERIFY2(m_server.start(), qPrintable(m_server.errorText())); }
    // init() runs before every test function and every data row, so answers queued and requests
    // recorded by one case never reach the next.
    void init() { m_server.reset(); }

    // Only a non-empty text counts as signed in. An empty text, a missing key and a stored value
    // that is not text (here a bool) all load as signed out.
    void loadReadsTheStoredToken_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("loggedIn");
        QTest::newRow("token") << QVariant(QStringLiteral("abc")) << true;
        QTest::newRow("empty token") << QVariant(QString()) << false;
        QTest::newRow("no token") << QVariant() << false;
        QTest::newRow("not a text") << QVariant(true) << false;
    }

    void loadReadsTheStoredToken()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, loggedIn);
        MemoryPreferences preferences;
        // An invalid variant leaves the key unwritten, which keeps the "no token" row apart from
        // the "empty token" row.
        if (stored.isValid())
            preferences.setValue(QStringLiteral("chat_jwt"), stored);
        DesktopAuth auth(&preferences);
        QSignalSpy changed(&auth, &DesktopAuth::changed);
        // waitFor runs the coroutine to its end under an event loop; load() reports success
        // whenever a preferences store is present.
        QVERIFY(QCoro::waitFor(auth.load()));
        QCOMPARE(auth.loggedIn(), loggedIn);
        // loadCount shows that load() read the store exactly once.
        QCOMPARE(preferences.loadCount, 1);
        // Listeners hear of it even when the flag kept its value.
        QCOMPARE(changed.count(), 1);
    }

    void loadWithoutPreferencesFails()
    {
        DesktopAuth auth(nullptr);
        QSignalSpy changed(&auth, &DesktopAuth::changed);
        // ignoreMessage both swallows the expected warning and fails the test if it is never
        // emitted. A failed load emits no changed signal.
        QTest::ignoreMessage(QtWarningMsg,
                             "[DesktopAuth] No platform service registered under 'preferences'");
        QVERIFY(!QCoro::waitFor(auth.load()));
        QCOMPARE(changed.count(), 0);
    }

    void setLoggedInLogsEveryCallAndNotifiesOnChange()
    {
        MemoryPreferences preferences;
        DesktopAuth auth(&preferences);
        QSignalSpy changed(&auth, &DesktopAuth::changed);
        // There are two expected setLoggedIn lines but only one "notified listeners" line. Every
        // call is logged, but the second call, which does not change the flag, emits nothing, so
        // the spy counts 1.
        QTest::ignoreMessage(QtDebugMsg, "[DesktopAuth] setLoggedIn(true), was=false");
        QTest::ignoreMessage(QtDebugMsg, "[DesktopAuth] notified listeners");
        QTest::ignoreMessage(QtDebugMsg, "[DesktopAuth] setLoggedIn(true), was=true");
        auth.setLoggedIn(true);
        auth.setLoggedIn(true);
        QCOMPARE(changed.count(), 1);
        QVERIFY(auth.loggedIn());
    }

    void clearSessionKeepsDeviceAndDisplayName()
    {
        MemoryPreferences preferences;
        // Ten keys are seeded, among them two drafts, one of which holds a '/'. Only
        // chat_display_name, device_id and notif_chat_x survive; the sort makes the check
        // independent of the store's key order.
        for (const char *key :
             {"chat_jwt", "chat_user_id", "beer_client_id", "beer_display_name", "chat_avatar_url",
              "device_id", "chat_display_name", "chat_draft_room/1", "chat_draft_2", "notif_chat_x"})
            preferences.setString(QString::fromLatin1(key), QStringLiteral("v"));
        SessionKeys::clearSession(preferences);
        QStringList left = preferences.keys();
        left.sort();
        QCOMPARE(left, (QStringList{QStringLiteral("chat_display_name"), QStringLiteral("device_id"),
                                    QStringLiteral("notif_chat_x")}));
    }

    void authNotifierChecksTheSessionAtCreation_data()
    {
        QTest::addColumn<QJsonValue>("answer");
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<QString>("username");
        // loggedIn must be the JSON value true. The string "true" is read as signed out, and the
        // username then stays empty.
        QTest::newRow("signed in") << QJsonValue(
                                          QJsonObject{{QStringLiteral("loggedIn"), true},
                                                      {QStringLiteral("username"), QStringLiteral("demo")}})
                                   << true << QStringLiteral("demo");
        QTest::newRow("loggedIn not exactly true")
            << QJsonValue(QJsonObject{{QStringLiteral("loggedIn"), QStringLiteral("true")},
                                      {QStringLiteral("username"), QStringLiteral("demo")}})
            << false << QString();
        QTest::newRow("signed out") << QJsonValue(QJsonObject{{QStringLiteral("loggedIn"), false}}) << false
                                    << QString();
    }

    void authNotifierChecksTheSessionAtCreation()
    {
        QFETCH(QJsonValue, answer);
        QFETCH(bool, loggedIn);
        QFETCH(QString, username);
        // The answer is queued before the notifier exists, because the notifier asks for
        // /api/auth/session as soon as it is constructed.
        m_server.setNextAnswer({.path = QStringLiteral("/api/auth/session"), .body = answer});
        const AppServer server(m_network, nullptr, m_server.baseUrl());
        ApiClient api(server);
        AuthNotifier notifier(api);
        // isLoading is already true right after construction, which shows the check started in the
        // constructor. QTRY_VERIFY then spins the event loop until the reply has been handled.
        QVERIFY(notifier.state().isLoading);
        QTRY_VERIFY(!notifier.state().isLoading);
        QCOMPARE(notifier.state().isLoggedIn, loggedIn);
        QCOMPARE(notifier.state().usernameText(), username);
    }

    void authNotifierLogin_data()
    {
        QTest::addColumn<QJsonValue>("answer");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("error");
        // When the server accepts without a username, the state takes the name that was typed
        // ("demo"); when it sends one, the server's "Demo" wins. A refusal without a message gives
        // "Login fehlgeschlagen", and status 500 gives "Serverfehler 500" whatever the body holds.
        QTest::newRow("accepted without username")
            << QJsonValue(QJsonObject{{QStringLiteral("success"), true},
                                      {QStringLiteral("role"), QStringLiteral("admin")}})
            << 200 << true << QStringLiteral("demo") << QString();
        QTest::newRow("accepted with username")
            << QJsonValue(QJsonObject{{QStringLiteral("success"), true},
                                      {QStringLiteral("username"), QStringLiteral("Demo")}})
            << 200 << true << QStringLiteral("Demo") << QString();
        QTest::newRow("refused without message")
            << QJsonValue(QJsonObject{{QStringLiteral("success"), false}}) << 200 << false << QString()
            << QStringLiteral("Login fehlgeschlagen");
        QTest::newRow("refused with message")
            << QJsonValue(QJsonObject{{QStringLiteral("success"), false},
                                      {QStringLiteral("message"), QStringLiteral("Gesperrt")}})
            << 200 << false << QString() << QStringLiteral("Gesperrt");
        QTest::newRow("server error")
            << QJsonValue(QJsonObject{}) << 500 << false << QString() << QStringLiteral("Serverfehler 500");
    }

    void authNotifierLogin()
    {
        QFETCH(QJsonValue, answer);
        QFETCH(int, status);
        QFETCH(bool, result);
        QFETCH(QString, username);
        QFETCH(QString, error);
        const AppServer server(m_network, nullptr, m_server.baseUrl());
        ApiClient api(server);
        AuthNotifier notifier(api);
        // The test waits for the construction-time session check to finish first, so the queued
        // login answer and the state changes counted below belong to the login alone.
        QTRY_VERIFY(!notifier.state().isLoading);

        m_server.setNextAnswer({.method = QStringLiteral("POST"),
                                .path = QStringLiteral("/api/auth/login"),
                                .status = status,
                                .body = answer});
        QSignalSpy changes(&notifier, &AuthNotifier::stateChanged);
        QCOMPARE(QCoro::waitFor(notifier.login(QStringLiteral("demo"), QStringLiteral("demo123"))), result);
        QCOMPARE(changes.count(), 2); // loading, then the outcome
        QCOMPARE(notifier.state().isLoggedIn, result);
        QCOMPARE(notifier.state().isLoading, false);
        QCOMPARE(notifier.state().usernameText(), username);
        QCOMPARE(notifier.state().errorText(), error);
    }

    void authStateCopyClearsErrorUnlessGiven()
    {
        AuthState state;
        // copyWith keeps any field it is not given, except error: the second copy below drops the
        // error while role "admin" carries over.
        state = state.copyWith({.error = QStringLiteral("x"), .role = QStringLiteral("admin")});
        QCOMPARE(state.errorText(), QStringLiteral("x"));
        state = state.copyWith({.isLoading = true});
        QVERIFY(!state.error.has_value());
        QCOMPARE(state.roleText(), QStringLiteral("admin"));
        QVERIFY(state.isLoading);
    }

    void providersAreCreatedOnceAndCanBeOverridden()
    {
        const AppServer server(m_network, nullptr, m_server.baseUrl());
        ProviderContainer container;
        int made = 0;
        // The factory counts how often it runs. Two reads return the same notifier and the factory
        // ran once, so the container builds a provider only once.
        container.overrideWith(apiClientProvider, [&](ProviderContainer &) {
            ++made;
            return std::make_unique<ApiClient>(server);
        });
        AuthNotifier *first = container.read(authProvider).value();
        AuthNotifier *second = container.read(authProvider).value();
        QCOMPARE(first, second);
        QCOMPARE(made, 1);
        // The overridden client reached the double.
        QTRY_VERIFY(!first->state().isLoading);
        // A single session request reached the test server, so the notifier was built on the
        // overriding client.
        QCOMPARE(m_server.requests(QStringLiteral("/api/auth/session")).size(), 1);
    }

    void watchedHoldersGoWithTheirLastWatcher()
    {
        struct Holder
        {
            int value = 0;
        };
        // Each construction makes a fresh Holder whose value starts at 0.
        static const Provider<Holder> transient{
            "transient", false, [](ProviderContainer &) { return std::make_unique<Holder>(); }};
        ProviderContainer container;
        {
            // Both leases share one Holder: the 42 written through the first lease is read back
            // through the second.
            ProviderLease<Holder> page = container.watch(transient);
            page->value = 42;
            ProviderLease<Holder> other = container.watch(transient);
            QCOMPARE(other->value, 42);
            // Releasing one lease keeps the holder alive while another lease still watches it.
            page.reset();
            QVERIFY(container.isAlive(transient));
        }
        // When the last lease leaves the scope, the holder is gone. The next watch builds a new
        // one, which is why its value is back to 0.
        QVERIFY(!container.isAlive(transient));
        QCOMPARE(container.watch(transient)->value, 0);
    }

    void qrSessionTakeOver_data()
    {
        QTest::addColumn<QVariant>("displayName");
        // Three rows: the display name is absent, empty or non-empty. The first two must behave
        // alike.
        QTest::newRow("no display name") << QVariant();
        QTest::newRow("empty display name") << QVariant(QString());
        QTest::newRow("display name") << QVariant(QStringLiteral("Alice"));
    }

    void qrSessionTakeOver()
    {
        QFETCH(QVariant, displayName);
        SignInFixture fixture(m_server.baseUrl());
        fixture.seedPreviousSession();
        LogCapture log;
        QrPollAnswer answer{.status = QStringLiteral("confirmed"), .token = aliceToken, .userId = aliceId};
        // An invalid variant leaves the answer's display name unset; the empty row sets it to an
        // empty text.
        if (displayName.isValid())
            answer.displayName = displayName.toString();
        QCoro::waitFor(fixture.session.beginQrSession(answer));

        // The old session went before the stores were purged, the keys after; the flag came last.
        QCOMPARE(fixture.steps, purgedUnderTheOldSession());
        const QStringList order = takeOverOrder(log);
        // In a QR take-over the chat's session is cleared, then its socket is built, and the
        // signed-in flag is set last.
        QCOMPARE(order.size(), 3);
        QVERIFY(order.at(0).contains(QStringLiteral("session cleared")));
        QVERIFY(order.at(1).contains(QStringLiteral("socket built")));
        QVERIFY(order.at(2).startsWith(QStringLiteral("[DesktopAuth] setLoggedIn(true)")));
        QVERIFY(fixture.auth.loggedIn());

        // Display name and drink id only with a non-empty display name.
        const MemoryPreferences &prefs = fixture.preferences;
        QCOMPARE(prefs.getString(QStringLiteral("chat_jwt")), std::optional(aliceToken));
        QCOMPARE(prefs.getString(QStringLiteral("chat_user_id")), std::optional(aliceId));
        // toString() on an invalid variant gives an empty text, so the absent row and the empty
        // row both take the else branch.
        if (!displayName.toString().isEmpty()) {
            QCOMPARE(prefs.getString(QStringLiteral("beer_display_name")),
                     std::optional(displayName.toString()));
            QCOMPARE(prefs.getString(QStringLiteral("beer_client_id")), std::optional(aliceId));
        } else {
            QVERIFY(!prefs.containsKey(QStringLiteral("beer_display_name")));
            QVERIFY(!prefs.containsKey(QStringLiteral("beer_client_id")));
        }
        verifyPreviousMemberGone(prefs);
        // The chat connects asynchronously after the take-over returns, hence the retrying check.
        QTRY_VERIFY(fixture.chat.isConnected());
    }

    void providerSessionTakeOver_data()
    {
        QTest::addColumn<QString>("displayName");
        QTest::newRow("no display name") << QString();
        QTest::newRow("display name") << QStringLiteral("Alice");
    }

    void providerSessionTakeOver()
    {
        QFETCH(QString, displayName);
        SignInFixture fixture(m_server.baseUrl());
        fixture.seedPreviousSession();
        LogCapture log;
        // The chat session's user id differs from the provider account id passed alongside it;
        // only the provider account id ends up as beer_client_id.
        const OAuthResult session{.token = aliceToken, .userId = aliceId};
        QCoro::waitFor(
            fixture.session.beginProviderSession(session, QStringLiteral("provider-uid-1"), displayName));

        // Stores purged under the old session; the flag set before the chat service started.
        QCOMPARE(fixture.steps, purgedUnderTheOldSession());
        const QStringList order = takeOverOrder(log);
        QCOMPARE(order.size(), 3);
        QVERIFY(order.at(0).contains(QStringLiteral("session cleared")));
        // Unlike the QR path, the flag is set here before the socket is built.
        QVERIFY(order.at(1).startsWith(QStringLiteral("[DesktopAuth] setLoggedIn(true)")));
        QVERIFY(order.at(2).contains(QStringLiteral("socket built")));

        // The drink id is the provider account's.
        const MemoryPreferences &prefs = fixture.preferences;
        QCOMPARE(prefs.getString(QStringLiteral("chat_jwt")), std::optional(aliceToken));
        QCOMPARE(prefs.getString(QStringLiteral("chat_user_id")), std::optional(aliceId));
        QCOMPARE(prefs.getString(QStringLiteral("beer_client_id")),
                 std::optional(QStringLiteral("provider-uid-1")));
        // An empty display name leaves beer_display_name unset rather than stored as an empty
        // text.
        QCOMPARE(prefs.getString(QStringLiteral("beer_display_name")),
                 displayName.isEmpty() ? std::nullopt : std::optional(displayName));
        verifyPreviousMemberGone(prefs);
        QTRY_VERIFY(fixture.chat.isConnected());
    }

    void missingPlatformServiceIsReported()
    {
        PlatformRegistry registry;
        const auto lookup = registry.lookup<Preferences>();
        // The lookup fails with the same text that DesktopAuth logs, behind its own prefix, when
        // it has no preferences store.
        QVERIFY(!lookup);
        QCOMPARE(lookup.error, QStringLiteral("No platform service registered under 'preferences'"));

        MemoryPreferences preferences;
        registry.add<Preferences>(&preferences);
        // Once the service is added, the lookup returns the very pointer that was registered.
        QCOMPARE(registry.lookup<Preferences>().service, &preferences);
    }

private:
    // Shared by every test; only the server is started in initTestCase and reset in init.
    TestServer m_server;
    QNetworkAccessManager m_network;
};

// A GUI-less main, since nothing in these tests shows a window.
QTEST_GUILESS_MAIN(TestSession)
#include "tst_session.moc"
