#include "api/api_client.h"
#include "memory_preferences.h"
#include "platform/platform_registry.h"
#include "platform/session_keys.h"
#include "providers/app_providers.h"
#include "providers/auth_notifier.h"
#include "services/session/desktop_auth.h"
#include "test_server.h"

#include <QSignalSpy>
#include <QTest>

// The signed-in flag, the password sign-in state and the session keys.
class TestSession : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY2(m_server.start(), qPrintable(m_server.errorText())); }
    void init() { m_server.reset(); }

    void loadReadsTheStoredToken_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("loggedIn");
        QTest::newRow("token") << QVariant(u"abc"_qs) << true;
        QTest::newRow("empty token") << QVariant(QString()) << false;
        QTest::newRow("no token") << QVariant() << false;
        QTest::newRow("not a text") << QVariant(true) << false;
    }

    void loadReadsTheStoredToken()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, loggedIn);
        MemoryPreferences preferences;
        if (stored.isValid())
            preferences.setValue(u"chat_jwt"_qs, stored);
        DesktopAuth auth(&preferences);
        QSignalSpy changed(&auth, &DesktopAuth::changed);
        QVERIFY(QCoro::waitFor(auth.load()));
        QCOMPARE(auth.loggedIn(), loggedIn);
        QCOMPARE(preferences.loadCount, 1);
        // Listeners hear of it even when the flag kept its value.
        QCOMPARE(changed.count(), 1);
    }

    void loadWithoutPreferencesFails()
    {
        DesktopAuth auth(nullptr);
        QSignalSpy changed(&auth, &DesktopAuth::changed);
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
        for (const char *key :
             {"chat_jwt", "chat_user_id", "beer_client_id", "beer_display_name", "chat_avatar_url",
              "device_id", "chat_display_name", "chat_draft_room/1", "chat_draft_2", "notif_chat_x"})
            preferences.setString(QString::fromLatin1(key), u"v"_qs);
        SessionKeys::clearSession(preferences);
        QStringList left = preferences.keys();
        left.sort();
        QCOMPARE(left, (QStringList{u"chat_display_name"_qs, u"device_id"_qs, u"notif_chat_x"_qs}));
    }

    void authNotifierChecksTheSessionAtCreation_data()
    {
        QTest::addColumn<QJsonValue>("answer");
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<QString>("username");
        QTest::newRow("signed in") << QJsonValue(
                                          QJsonObject{{u"loggedIn"_qs, true}, {u"username"_qs, u"demo"_qs}})
                                   << true << u"demo"_qs;
        QTest::newRow("loggedIn not exactly true")
            << QJsonValue(QJsonObject{{u"loggedIn"_qs, u"true"_qs}, {u"username"_qs, u"demo"_qs}}) << false
            << QString();
        QTest::newRow("signed out") << QJsonValue(QJsonObject{{u"loggedIn"_qs, false}}) << false << QString();
    }

    void authNotifierChecksTheSessionAtCreation()
    {
        QFETCH(QJsonValue, answer);
        QFETCH(bool, loggedIn);
        QFETCH(QString, username);
        m_server.setNextAnswer({.path = u"/api/auth/session"_qs, .body = answer});
        ApiClient api(m_network, m_server.baseUrl());
        AuthNotifier notifier(api);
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
        QTest::newRow("accepted without username")
            << QJsonValue(QJsonObject{{u"success"_qs, true}, {u"role"_qs, u"admin"_qs}}) << 200 << true
            << u"demo"_qs << QString();
        QTest::newRow("accepted with username")
            << QJsonValue(QJsonObject{{u"success"_qs, true}, {u"username"_qs, u"Demo"_qs}}) << 200 << true
            << u"Demo"_qs << QString();
        QTest::newRow("refused without message") << QJsonValue(QJsonObject{{u"success"_qs, false}}) << 200
                                                 << false << QString() << u"Login fehlgeschlagen"_qs;
        QTest::newRow("refused with message")
            << QJsonValue(QJsonObject{{u"success"_qs, false}, {u"message"_qs, u"Gesperrt"_qs}}) << 200
            << false << QString() << u"Gesperrt"_qs;
        QTest::newRow("server error")
            << QJsonValue(QJsonObject{}) << 500 << false << QString() << u"Serverfehler 500"_qs;
    }

    void authNotifierLogin()
    {
        QFETCH(QJsonValue, answer);
        QFETCH(int, status);
        QFETCH(bool, result);
        QFETCH(QString, username);
        QFETCH(QString, error);
        ApiClient api(m_network, m_server.baseUrl());
        AuthNotifier notifier(api);
        QTRY_VERIFY(!notifier.state().isLoading);

        m_server.setNextAnswer(
            {.method = u"POST"_qs, .path = u"/api/auth/login"_qs, .status = status, .body = answer});
        QSignalSpy changes(&notifier, &AuthNotifier::stateChanged);
        QCOMPARE(QCoro::waitFor(notifier.login(u"demo"_qs, u"demo123"_qs)), result);
        QCOMPARE(changes.count(), 2); // loading, then the outcome
        QCOMPARE(notifier.state().isLoggedIn, result);
        QCOMPARE(notifier.state().isLoading, false);
        QCOMPARE(notifier.state().usernameText(), username);
        QCOMPARE(notifier.state().errorText(), error);
    }

    void authStateCopyClearsErrorUnlessGiven()
    {
        AuthState state;
        state = state.copyWith({.error = u"x"_qs, .role = u"admin"_qs});
        QCOMPARE(state.errorText(), u"x"_qs);
        state = state.copyWith({.isLoading = true});
        QVERIFY(!state.error.has_value());
        QCOMPARE(state.roleText(), u"admin"_qs);
        QVERIFY(state.isLoading);
    }

    void providersAreCreatedOnceAndCanBeOverridden()
    {
        ProviderContainer container;
        int made = 0;
        container.overrideWith(apiClientProvider, [&](ProviderContainer &) {
            ++made;
            return std::make_unique<ApiClient>(m_network, m_server.baseUrl());
        });
        AuthNotifier *first = container.read(authProvider).value();
        AuthNotifier *second = container.read(authProvider).value();
        QCOMPARE(first, second);
        QCOMPARE(made, 1);
        // The overridden client reached the double.
        QTRY_VERIFY(!first->state().isLoading);
        QCOMPARE(m_server.requests(u"/api/auth/session"_qs).size(), 1);
    }

    void watchedHoldersGoWithTheirLastWatcher()
    {
        struct Holder
        {
            int value = 0;
        };
        static const Provider<Holder> transient{
            "transient", false, [](ProviderContainer &) { return std::make_unique<Holder>(); }};
        ProviderContainer container;
        {
            ProviderLease<Holder> page = container.watch(transient);
            page->value = 42;
            ProviderLease<Holder> other = container.watch(transient);
            QCOMPARE(other->value, 42);
            page.reset();
            QVERIFY(container.isAlive(transient));
        }
        QVERIFY(!container.isAlive(transient));
        QCOMPARE(container.watch(transient)->value, 0);
    }

    void missingPlatformServiceIsReported()
    {
        PlatformRegistry registry;
        const auto lookup = registry.lookup<Preferences>();
        QVERIFY(!lookup);
        QCOMPARE(lookup.error, u"No platform service registered under 'preferences'"_qs);

        MemoryPreferences preferences;
        registry.add<Preferences>(&preferences);
        QCOMPARE(registry.lookup<Preferences>().service, &preferences);
    }

private:
    TestServer m_server;
    QNetworkAccessManager m_network;
};

QTEST_GUILESS_MAIN(TestSession)
#include "tst_session.moc"
