/*
 * Tests provider sign-in at two levels, against a test server that plays the backend and a fake
 * provider. At service level, OAuthService asks the provider for an account and an ID token, posts
 * that token with a device id to /api/auth/oauth and, on a good answer, takes over the session
 * into preferences. At page level, OAuthLoginScreenState drives that service, sets busy and the
 * running provider, maps errors to German texts, routes after success and handles email sign-in
 * links from FakeAppLinks. The view tests load the QML screen against a page state and check
 * buttons and the error box. Each test builds its own Setup, and the server is reset before every
 * test and data row.
 */
#include "fake_app_links.h"
#include "fake_provider_sign_in.h"
#include "log_capture.h"
#include "navigation/route_page.h"
#include "qml_test_setup.h"
#include "screens/sign_in/oauth_login_screen.h"
#include "services/session/oauth_service.h"
#include "sign_in_fixture.h"
#include "test_server.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// The user id the exchange is expected to return for the account registered through addAccount.
const QString aliceId = QStringLiteral("3b8e5f0a-7c21-4d9e-8f36-1a2b3c4d5e6f");

// Lets a sign-in run on and puts its outcome where the test waits for it.
QCoro::Task<> keepOutcome(QCoro::Task<OAuthService::Outcome> signIn,
                          std::optional<OAuthService::Outcome> *into)
{
    *into = co_await signIn;
}

} // namespace

// Provider sign-in: the token exchange at the double with a fake provider, and the page.
class TestOAuth : public QObject
{
    Q_OBJECT

private slots:
    // The server starts once for the whole class; if it fails, the test case stops with the
    // server's error text.
    void initTestCase() { QVERIFY2(m_server.start(), qPrintable(m_server.errorText())); }
    // Reset before every test function and data row, so that request counts, such as the checks
    // against 1 below, start fresh.
    void init() { m_server.reset(); }

    void exchange_data();
    void exchange();
    void refusedExchangeChangesNothing_data();
    void refusedExchangeChangesNothing();
    void providerErrorsAndNoAccount();
    void errorTexts_data();
    void errorTexts();
    void pageSignsIn_data();
    void pageSignsIn();
    void pageShowsFailures();
    void emailLinks();
    void linkListenerEndsWithThePage();
    void linkDuringASignInIsIgnored();
    void closingThePageCancelsItsSignIn();
    void viewButtons();
    void viewAppleOnlyWhereOffered_data();
    void viewAppleOnlyWhereOffered();

private:
    // Wires one OAuthService to a sign-in fixture and to a fake provider and fake app links, and
    // builds pages that share them.
    struct Setup
    {
        // oauth is built from fixture and provider, which are declared before it and are therefore
        // already constructed at this point.
        explicit Setup(const QString &serverUrl)
            : fixture(serverUrl),
              oauth({.server = fixture.server, .session = fixture.session, .provider = &provider})
        {}
        // Each call makes a new page over the same router, service, links and preferences. next,
        // when given, is where the page goes after signing in, or what it passes on to the
        // pseudonym page.
        std::unique_ptr<OAuthLoginScreenState> page(std::optional<QString> next = std::nullopt)
        {
            return std::make_unique<OAuthLoginScreenState>(
                OAuthLoginScreenState::Dependencies{.router = fixture.router,
                                                    .oauth = oauth,
                                                    .links = &links,
                                                    .preferences = &fixture.preferences},
                std::move(next));
        }

        SignInFixture fixture;
        FakeProviderSignIn provider;
        FakeAppLinks links;
        // It must stay declared after fixture and provider: members are built in declaration
        // order, and oauth takes their addresses and members when it is built.
        OAuthService oauth;
    };

    // The account is copied, so the ID token added here never touches the caller's object. Every
    // account carries the same token, which later checks look for in request bodies and logs.
    void addAccount(QJsonObject account)
    {
        account.insert(QStringLiteral("idToken"), QStringLiteral("provider-id-token"));
        m_server.control("POST", QStringLiteral("/__test/oauth/accounts"), account);
    }

    TestServer m_server;
};

void TestOAuth::exchange_data()
{
    QTest::addColumn<QJsonObject>("account");
    QTest::addColumn<QVariant>("displayName");
    QTest::addColumn<bool>("needsPseudonym");

    QTest::newRow("empty display name")
        << QJsonObject{{QStringLiteral("displayName"), QString()}} << QVariant() << false;
    QTest::newRow("no display name") << QJsonObject{} << QVariant() << false;
    QTest::newRow("display name") << QJsonObject{{QStringLiteral("displayName"), QStringLiteral("Alice")}}
                                  << QVariant(QStringLiteral("Alice")) << false;
    QTest::newRow("pseudonym wanted")
        << QJsonObject{{QStringLiteral("needsPseudonym"), true}} << QVariant() << true;
}

// Runs one GitHub sign-in over an old session and checks the outcome, the single request sent to
// the server, the session stored afterwards, and that no log line leaks a token.
void TestOAuth::exchange()
{
    QFETCH(QJsonObject, account);
    QFETCH(QVariant, displayName);
    QFETCH(bool, needsPseudonym);

    addAccount(account);
    Setup setup(m_server.baseUrl());
    setup.fixture.seedPreviousSession();
    LogCapture log;
    std::optional<OAuthService::Outcome> outcome;
    // The task is started and not awaited; QTRY_VERIFY spins the event loop until keepOutcome has
    // stored the result.
    keepOutcome(setup.oauth.signInWithGitHub(), &outcome);
    QTRY_VERIFY(outcome);
    QVERIFY(outcome->ok());
    QVERIFY(outcome->value());
    const OAuthResult result = *outcome->value();
    QCOMPARE(result.userId, aliceId);
    QCOMPARE(result.needsPseudonym, needsPseudonym);
    QCOMPARE(setup.provider.calls, QStringList{QStringLiteral("signIn GitHub")});

    const QJsonArray requests = m_server.requests(QStringLiteral("/api/auth/oauth"));
    QCOMPARE(requests.size(), 1);
    const QJsonObject request = requests.first().toObject();
    // The body holds only the provider's ID token and the fixture's device id, and nothing else.
    QCOMPARE(
        request.value(QStringLiteral("body")).toObject(),
        QJsonObject({{QStringLiteral("idToken"), QStringLiteral("provider-id-token")},
                     {QStringLiteral("deviceId"), QStringLiteral("6c1b3a52-0f7e-4d55-9a3e-2b8f4c7d9e01")}}));
    QCOMPARE(request.value(QStringLiteral("headers")).toObject().value(QStringLiteral("content-type")),
             QJsonValue(QStringLiteral("application/json")));

    // The exchanged session was taken over; tst_session checks the order of its steps.
    const MemoryPreferences &prefs = setup.fixture.preferences;
    QCOMPARE(prefs.getString(QStringLiteral("chat_jwt")), std::optional(result.token));
    QCOMPARE(prefs.getString(QStringLiteral("chat_user_id")), std::optional(aliceId));
    QCOMPARE(prefs.getString(QStringLiteral("beer_client_id")),
             std::optional(QStringLiteral("provider-uid-1")));
    // The display name is stored only when it is present and not empty; the empty and missing rows
    // both expect no key at all.
    QCOMPARE(prefs.getString(QStringLiteral("beer_display_name")),
             displayName.isValid() ? std::optional(displayName.toString()) : std::nullopt);
    QVERIFY(setup.fixture.auth.loggedIn());
    QTRY_VERIFY(setup.fixture.chat.isConnected());
    // Neither the session token returned by the server nor the provider's ID token may appear in
    // any captured log line.
    for (const QString &line : log.lines())
        QVERIFY2(!line.contains(result.token) && !line.contains(QStringLiteral("provider-id-token")),
                 qPrintable(line));
}

// Three answers the page must treat as a failure: no token, a user id that is not a string, and a
// 401 status.
void TestOAuth::refusedExchangeChangesNothing_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QJsonValue>("body");

    QTest::newRow("answer without token")
        << 200 << QJsonValue(QJsonObject{{QStringLiteral("userId"), aliceId}});
    QTest::newRow("user id not a text")
        << 200
        << QJsonValue(
               QJsonObject{{QStringLiteral("token"), QStringLiteral("t")}, {QStringLiteral("userId"), 7}});
    QTest::newRow("refused") << 401
                             << QJsonValue(QJsonObject{{QStringLiteral("error"), QStringLiteral("nein")}});
}

void TestOAuth::refusedExchangeChangesNothing()
{
    QFETCH(int, status);
    QFETCH(QJsonValue, body);

    m_server.setNextAnswer({.method = QStringLiteral("POST"),
                            .path = QStringLiteral("/api/auth/oauth"),
                            .status = status,
                            .body = body});
    Setup setup(m_server.baseUrl());
    setup.fixture.seedPreviousSession();
    // A snapshot of the keys after seeding, so any key added or removed by the failed sign-in
    // shows up as a difference.
    const QStringList keys = setup.fixture.preferences.keys();
    LogCapture log;
    auto page = setup.page();
    page->signInWithGoogle();
    // The running provider is set at once, before any answer arrives.
    QCOMPARE(page->runningProvider(), QStringLiteral("google"));
    QTRY_VERIFY(!page->busy());
    QCOMPARE(page->errorText(), QStringLiteral("Anmeldung abgebrochen."));
    QCOMPARE(setup.fixture.preferences.keys(), keys);
    QCOMPARE(setup.fixture.preferences.getString(QStringLiteral("chat_jwt")),
             std::optional(QStringLiteral("old-token")));
    // A refused exchange records no session steps, logs nothing from the chat service, keeps the
    // old token and leaves the user logged out.
    QVERIFY(setup.fixture.steps.isEmpty());
    QVERIFY(log.linesWithTag(QStringLiteral("[ChatService]")).isEmpty());
    QVERIFY(!setup.fixture.auth.loggedIn());
}

// Walks the service through four provider results in a row, reusing one Setup and resetting the
// outcome between them.
void TestOAuth::providerErrorsAndNoAccount()
{
    Setup setup(m_server.baseUrl());
    std::optional<OAuthService::Outcome> outcome;

    // A provider error comes back as a failed outcome carrying the provider's message unchanged.
    setup.provider.account = {std::nullopt, QStringLiteral("The user canceled the sign-in flow.")};
    keepOutcome(setup.oauth.signInWithApple(), &outcome);
    QTRY_VERIFY(outcome);
    QVERIFY(!outcome->ok());
    QCOMPARE(outcome->error(), QStringLiteral("The user canceled the sign-in flow."));

    // No account: no result and no error.
    outcome.reset();
    setup.provider.account = {std::nullopt, {}};
    keepOutcome(setup.oauth.signInWithGoogle(), &outcome);
    QTRY_VERIFY(outcome);
    QVERIFY(outcome->ok() && !outcome->value());

    // The ID token fails: raised as well.
    outcome.reset();
    // A token failure stops the sign-in before any request reaches the server.
    setup.provider.account = {QStringLiteral("uid"), {}};
    setup.provider.token = {std::nullopt, QStringLiteral("network-request-failed")};
    keepOutcome(setup.oauth.signInWithGoogle(), &outcome);
    QTRY_VERIFY(outcome);
    QVERIFY(!outcome->ok());
    QCOMPARE(outcome->error(), QStringLiteral("network-request-failed"));
    QVERIFY(m_server.requests(QStringLiteral("/api/auth/oauth")).isEmpty());

    // An account without ID token is sent as null, and the server refuses it.
    outcome.reset();
    // With an account but neither token nor error, the request is still sent, with idToken null;
    // the refusal gives an empty result rather than an error.
    setup.provider.token = {std::nullopt, {}};
    keepOutcome(setup.oauth.signInWithGoogle(), &outcome);
    QTRY_VERIFY(outcome);
    QVERIFY(outcome->ok() && !outcome->value());
    const QJsonArray sent = m_server.requests(QStringLiteral("/api/auth/oauth"));
    QCOMPARE(sent.size(), 1);
    QVERIFY(sent.first()
                .toObject()
                .value(QStringLiteral("body"))
                .toObject()
                .value(QStringLiteral("idToken"))
                .isNull());
    // The null idToken still fits what the server expects to receive, so no contract failure is
    // recorded.
    QVERIFY(m_server.contractFailures().isEmpty());
}

// The error text is found from words inside the raw error; when both network and cancelled appear,
// the network text wins, so network is checked first.
void TestOAuth::errorTexts_data()
{
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("text");

    QTest::newRow("network") << "firebase_auth/network-request-failed"
                             << "Keine Netzwerkverbindung.";
    QTest::newRow("network before cancelled") << "network error, cancelled"
                                              << "Keine Netzwerkverbindung.";
    // Both the spelling canceled and the spelling cancelled map to the same text.
    QTest::newRow("canceled") << "AuthorizationErrorCode.canceled"
                              << "Anmeldung abgebrochen.";
    QTest::newRow("cancelled") << "sign-in cancelled by user"
                               << "Anmeldung abgebrochen.";
    QTest::newRow("account exists") << "account-exists-with-different-credential"
                                    << "Konto mit anderer Methode verknüpft.";
    QTest::newRow("popup closed") << "popup_closed_by_user"
                                  << "Fenster geschlossen.";
    // Any error that no rule recognises, including a missing provider service, gets the generic
    // retry text.
    QTest::newRow("anything else")
        << "operation-not-supported: Google sign-in is not available on this desktop"
        << "Anmeldung fehlgeschlagen. Bitte erneut versuchen.";
    QTest::newRow("no provider service") << "Platform service 'provider_sign_in' is not registered"
                                         << "Anmeldung fehlgeschlagen. Bitte erneut versuchen.";
}

void TestOAuth::errorTexts()
{
    QFETCH(QString, error);
    QFETCH(QString, text);
    QCOMPARE(OAuthLoginScreenState::errorTextFor(error), text);
}

// Without a pseudonym the page goes to next, or to /chats by default. With a pseudonym it goes to
// /choose-pseudonym and passes next on, or /chats by default, as that page's "next" input.
void TestOAuth::pageSignsIn_data()
{
    QTest::addColumn<bool>("needsPseudonym");
    QTest::addColumn<QVariant>("next");
    QTest::addColumn<QString>("location");
    QTest::addColumn<QVariant>("extra");

    QTest::newRow("chats") << false << QVariant() << "/chats" << QVariant();
    QTest::newRow("next") << false << QVariant(QStringLiteral("/events/x")) << "/events/x" << QVariant();
    QTest::newRow("pseudonym first") << true << QVariant() << "/choose-pseudonym"
                                     << QVariant(QStringLiteral("/chats"));
    QTest::newRow("pseudonym, then next") << true << QVariant(QStringLiteral("/friends"))
                                          << "/choose-pseudonym" << QVariant(QStringLiteral("/friends"));
}

void TestOAuth::pageSignsIn()
{
    QFETCH(bool, needsPseudonym);
    QFETCH(QVariant, next);
    QFETCH(QString, location);
    QFETCH(QVariant, extra);

    addAccount({{QStringLiteral("needsPseudonym"), needsPseudonym}});
    Setup setup(m_server.baseUrl());
    auto page = setup.page(next.isValid() ? std::optional(next.toString()) : std::nullopt);
    page->signInWithApple();
    // Busy and the running provider are set at once, when the button is pressed.
    QCOMPARE(page->runningProvider(), QStringLiteral("apple"));
    QVERIFY(page->busy());
    // A second press while one runs starts nothing.
    page->signInWithGoogle();
    QTRY_COMPARE(setup.fixture.router.location(), location);
    QCOMPARE(setup.fixture.router.currentPage()->inputs().value(QStringLiteral("next")), extra);
    // Only the Apple sign-in reached the provider, so the Google press made while busy started
    // nothing.
    QCOMPARE(setup.provider.calls, QStringList{QStringLiteral("signIn Apple")});
    // The running provider stays set after the sign-in has ended.
    QCOMPARE(page->runningProvider(), QStringLiteral("apple"));
    QVERIFY(page->errorText().isEmpty());
}

// A provider error is shown as its mapped text once the page is no longer busy.
void TestOAuth::pageShowsFailures()
{
    Setup setup(m_server.baseUrl());
    auto page = setup.page();
    setup.provider.account = {std::nullopt, QStringLiteral("popup_closed_by_user")};
    page->signInWithGoogle();
    QTRY_VERIFY(!page->busy());
    QCOMPARE(page->errorText(), QStringLiteral("Fenster geschlossen."));

    // A new attempt clears the text while it runs.
    setup.provider.account = {QStringLiteral("uid"), {}};
    page->signInWithGitHub();
    QVERIFY(page->errorText().isEmpty());
    QTRY_VERIFY(!page->busy());
    // The second run gets an account from the provider but still does not sign in, and it ends
    // with the cancelled text.
    QCOMPARE(page->errorText(), QStringLiteral("Anmeldung abgebrochen."));
}

// Checks email-link sign-in, both from the link the app started with and from a link received
// later.
void TestOAuth::emailLinks()
{
    addAccount({});
    const QString link = QStringLiteral("https://lumtra.example/__/auth/action?mode=signIn&oobCode=abc");
    {
        // The start link and a pending address: signed in at once, and the address forgotten.
        Setup setup(m_server.baseUrl());
        setup.provider.emailLinks = {link};
        setup.links.startLink = link;
        setup.fixture.preferences.setString(QStringLiteral("email_signin_pending"),
                                            QStringLiteral("a@b.example"));
        auto page = setup.page();
        // The pending address is read while the page is being built, before the sign-in finishes.
        QCOMPARE(page->fallbackEmail(), QStringLiteral("a@b.example"));
        QTRY_COMPARE(setup.fixture.router.location(), QStringLiteral("/chats"));
        QCOMPARE(setup.provider.calls,
                 QStringList{QStringLiteral("signInWithEmailLink a@b.example ") + link});
        // After the sign-in the pending address is removed, so a later link does not reuse it.
        QVERIFY(!setup.fixture.preferences.containsKey(QStringLiteral("email_signin_pending")));
        QCOMPARE(page->runningProvider(), QStringLiteral("emaillink"));
    }
    {
        // No address known: the dialog asks; other links are ignored.
        Setup setup(m_server.baseUrl());
        setup.provider.emailLinks = {link};
        auto page = setup.page();
        setup.links.receive(QStringLiteral("lumtra://chat/1"));
        // Gives the event loop time to react to the non-sign-in link before checking that no
        // dialog opened.
        QTest::qWait(50);
        QVERIFY(!page->emailDialogOpen());
        setup.links.receive(link);
        QTRY_VERIFY(page->emailDialogOpen());
        QVERIFY(!page->busy());
        // A blank address closes the dialog without calling the provider.
        page->confirmEmail(QStringLiteral("   "));
        QVERIFY(!page->emailDialogOpen());
        QVERIFY(setup.provider.calls.isEmpty());
        // The view reports the close of a dialog the state already closed: nothing changes.
        QSignalSpy changes(page.get(), &OAuthLoginScreenState::changed);
        page->dismissEmailDialog();
        QCOMPARE(changes.count(), 0);
        setup.links.receive(link);
        QTRY_VERIFY(page->emailDialogOpen());
        // Spaces around the address are trimmed before it is passed to the provider.
        page->confirmEmail(QStringLiteral("  c@d.example "));
        QTRY_COMPARE(setup.fixture.router.location(), QStringLiteral("/chats"));
        QCOMPARE(setup.provider.calls,
                 QStringList{QStringLiteral("signInWithEmailLink c@d.example ") + link});
    }
}

// Once the page is destroyed, it no longer reacts to links, and the start link is taken only once.
void TestOAuth::linkListenerEndsWithThePage()
{
    const QString link = QStringLiteral("https://lumtra.example/link");
    Setup setup(m_server.baseUrl());
    setup.provider.emailLinks = {link};
    setup.links.startLink = link;
    setup.fixture.preferences.setString(QStringLiteral("email_signin_pending"),
                                        QStringLiteral("a@b.example"));
    auto page = setup.page();
    QTRY_COMPARE(setup.provider.calls.size(), 1);
    page.reset();
    setup.links.receive(link);
    QTest::qWait(50);
    QCOMPARE(setup.provider.calls.size(), 1);

    // The start link was taken once: its one-time code is used, the next page does not read it.
    QVERIFY(!setup.links.startLink);
    auto again = setup.page();
    QVERIFY(!again->emailDialogOpen());
    QCOMPARE(setup.provider.calls.size(), 1);
}

// A sign-in link that arrives while a provider sign-in runs is ignored: it cannot start a second
// sign-in that would replace the session.
void TestOAuth::linkDuringASignInIsIgnored()
{
    addAccount({});
    // The held answer keeps the Google sign-in running until releaseHeld, which leaves time for a
    // link to arrive mid-run.
    m_server.setNextAnswer({.method = QStringLiteral("POST"),
                            .path = QStringLiteral("/api/auth/oauth"),
                            .status = 401,
                            .body = QJsonObject{{QStringLiteral("error"), QStringLiteral("nein")}},
                            .held = true});
    const QString link = QStringLiteral("https://lumtra.example/__/auth/action?mode=signIn&oobCode=xyz");
    Setup setup(m_server.baseUrl());
    setup.provider.emailLinks = {link};
    setup.fixture.preferences.setString(QStringLiteral("email_signin_pending"),
                                        QStringLiteral("a@b.example"));
    auto page = setup.page();
    page->signInWithGoogle();
    QTRY_COMPARE(m_server.requests(QStringLiteral("/api/auth/oauth")).size(), 1);
    setup.links.receive(link);
    // releaseHeld reports how many held answers it let go; one means only the Google exchange was
    // waiting.
    QCOMPARE(m_server.releaseHeld(), 1);
    QTRY_VERIFY(!page->busy());
    QCOMPARE(page->errorText(), QStringLiteral("Anmeldung abgebrochen."));
    QCOMPARE(setup.provider.calls, QStringList{QStringLiteral("signIn Google")});
    QCOMPARE(m_server.requests(QStringLiteral("/api/auth/oauth")).size(), 1);

    // Once it has ended, the same link signs in.
    setup.links.receive(link);
    QTRY_COMPARE(setup.fixture.router.location(), QStringLiteral("/chats"));
    QCOMPARE(setup.provider.calls.last(), QStringLiteral("signInWithEmailLink a@b.example ") + link);
}

// Destroying the page during a sign-in asks the provider to cancel once. The server exchange still
// completes, but its refusal stores nothing.
void TestOAuth::closingThePageCancelsItsSignIn()
{
    addAccount({});
    m_server.setNextAnswer({.method = QStringLiteral("POST"),
                            .path = QStringLiteral("/api/auth/oauth"),
                            .status = 401,
                            .body = QJsonObject{{QStringLiteral("error"), QStringLiteral("nein")}},
                            .held = true});
    Setup setup(m_server.baseUrl());
    auto page = setup.page();
    page->signInWithGoogle();
    QTRY_COMPARE(m_server.requests(QStringLiteral("/api/auth/oauth")).size(), 1);
    page.reset();
    QCOMPARE(setup.provider.cancels, 1);
    QCOMPARE(m_server.releaseHeld(), 1);
    // The exchange still ends, and nothing is stored.
    QTRY_COMPARE(
        m_server.requests(QStringLiteral("/api/auth/oauth")).first()[QStringLiteral("status")].toInt(), 401);
    QVERIFY(!setup.fixture.preferences.containsKey(QStringLiteral("chat_jwt")));

    // A page whose sign-in has ended cancels nothing.
    auto again = setup.page();
    setup.provider.account = {std::nullopt, QStringLiteral("popup_closed_by_user")};
    again->signInWithGitHub();
    QTRY_VERIFY(!again->busy());
    again.reset();
    QCOMPARE(setup.provider.cancels, 1);
}

// Loads the real QML screen over a page state and clicks the GitHub button. The provider error
// must show its generic text in the error box, and Google must stay enabled because the page is no
// longer busy.
void TestOAuth::viewButtons()
{
    Setup setup(m_server.baseUrl());
    setup.provider.account = {std::nullopt, QStringLiteral("operation-not-supported")};
    auto page = setup.page();
    QQuickView view;
    QmlWarnings warnings(*view.engine());
    QVERIFY(showView(view, QStringLiteral("screens/sign_in/OAuthLoginScreen.qml"),
                     {{QStringLiteral("state"), QVariant::fromValue(page.get())}}, {800, 700}));
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    QVERIFY(!findItem(view, QStringLiteral("oauthError"))->isVisible());
    clickItem(view, findItem(view, QStringLiteral("githubButton")));
    QTRY_VERIFY(findItem(view, QStringLiteral("oauthError"))->isVisible());
    QCOMPARE(findItem(view, QStringLiteral("oauthErrorText"))->property("text").toString(),
             QStringLiteral("Anmeldung fehlgeschlagen. Bitte erneut versuchen."));
    QCOMPARE(setup.provider.calls, QStringList{QStringLiteral("signIn GitHub")});
    QVERIFY(findItem(view, QStringLiteral("googleButton"))->isEnabled());
    QVERIFY2(warnings.warnings.isEmpty(), qPrintable(warnings.text()));
}

void TestOAuth::viewAppleOnlyWhereOffered_data()
{
    QTest::addColumn<bool>("offered");
    QTest::newRow("offered") << true;
    QTest::newRow("not on this platform") << false;
}

// The Apple button follows the provider's offersApple flag, while the Google and GitHub buttons
// are always visible.
void TestOAuth::viewAppleOnlyWhereOffered()
{
    QFETCH(bool, offered);
    Setup setup(m_server.baseUrl());
    setup.provider.offersApple = offered;
    auto page = setup.page();
    QQuickView view;
    QmlWarnings warnings(*view.engine());
    QVERIFY(showView(view, QStringLiteral("screens/sign_in/OAuthLoginScreen.qml"),
                     {{QStringLiteral("state"), QVariant::fromValue(page.get())}}, {800, 700}));
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QCOMPARE(findItem(view, QStringLiteral("appleButton"))->isVisible(), offered);
    QVERIFY(findItem(view, QStringLiteral("googleButton"))->isVisible());
    QVERIFY(findItem(view, QStringLiteral("githubButton"))->isVisible());
    QVERIFY2(warnings.warnings.isEmpty(), qPrintable(warnings.text()));
}

QTEST_MAIN(TestOAuth)
#include "tst_oauth.moc"
