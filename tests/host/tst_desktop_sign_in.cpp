/*
 * Runs the desktop provider sign-in from start to finish against a local test server. Each case
 * builds either a Desktop, which is the sign-in alone with its own preference and secret files, or
 * a Program, which is the sign-in wired under the login page and the OAuth service. The case then
 * triggers a sign-in or a link and checks the requests the server recorded, the stored
 * preferences, the keyring entries, the files and the captured log. The server's behaviour is
 * switched per case through `/__test/` control endpoints before the objects are built. `keep` runs
 * a coroutine into an optional that the tests poll with QTRY macros, so the event loop drives each
 * flow.
 */
#include "app/app_context.h"
#include "fake_app_links.h"
#include "fake_keyring.h"
#include "log_capture.h"
#include "network_settled.h"
#include "screens/sign_in/oauth_login_screen.h"
#include "services/app_links_service.h"
#include "services/desktop_provider_sign_in.h"
#include "services/host_services.h"
#include "services/preferences_store.h"
#include "services/session/oauth_service.h"
#include "services/session_secret_store.h"
#include "services/single_instance.h"
#include "sign_in_fixture.h"
#include "test_browser.h"
#include "test_server.h"

#include <QCoroTask>
#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include <memory>

using namespace std::chrono_literals;

namespace {

// User id that the app server's exchange is expected to return. It is compared with `chat_user_id`
// after every successful sign-in through the page.
const QString aliceId = QStringLiteral("3b8e5f0a-7c21-4d9e-8f36-1a2b3c4d5e6f");
// Page texts are compared character for character, so any change to the page's wording must be
// made here too.
const QString failedText = QStringLiteral("Anmeldung fehlgeschlagen. Bitte erneut versuchen.");
const QString cancelledText = QStringLiteral("Anmeldung abgebrochen.");

// Writes the task's result into `*into`, which stays empty until the coroutine finishes; callers
// test it to know the work is done. Every caller drops the returned task and relies only on the
// optional, which must stay alive until the task finishes.
template <typename T> QCoro::Task<> keep(QCoro::Task<T> task, std::optional<T> *into)
{
    *into = co_await task;
}

// The build's sign-in settings, moved onto the test double's port.
DesktopProviderSignIn::Settings settingsFor(const QString &serverUrl)
{
    // Only the port of the test server is taken, for example 4321 from a base URL on port 4321.
    // Scheme, host and path stay as the build's settings have them.
    const int port = QUrl(serverUrl).port();
    // Starting from the built settings keeps every other field as shipped, so the cases exercise
    // the real configuration apart from the port.
    DesktopProviderSignIn::Settings settings = HostServices::providerSignInSettings();
    // The six endpoints moved are the authorization and token URLs of Google and GitHub, plus the
    // identity service's accounts and token URLs.
    for (QUrl *url :
         {&settings.google.authorizationUrl, &settings.google.tokenUrl, &settings.github.authorizationUrl,
          &settings.github.tokenUrl, &settings.identity.accountsUrl, &settings.identity.tokenUrl})
        url->setPort(port);
    return settings;
}

// Returns an empty object when the file can't be opened or holds no JSON object. A missing file
// therefore reads as "no key present", which the sign-out and revocation checks rely on.
QJsonObject readJson(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Computes the PKCE S256 challenge: SHA-256 of the verifier, then base64url without padding. The
// 32-byte hash becomes 43 characters. Converting to Latin-1 assumes the verifier is ASCII.
QString challengeOf(const QString &verifier)
{
    return QString::fromLatin1(QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// A provider sign-in on this desktop with its homes: preferences and secrets in `folder`, the
// keyring fake, the test browser, and a clock the test moves.
struct Desktop
{
    // Members are built in declaration order (now, browser, secrets, preferences, signIn), so
    // every address handed to signIn already exists. The `now` lambda reads the field when called,
    // so a test moves the clock just by assigning `now`. A second Desktop on the same folder reads
    // the files the first one wrote, which is how the restart cases work.
    Desktop(const QString &serverUrl, const QString &folder, FakeKeyring &keyring,
            std::chrono::milliseconds redirectLimit = 5min)
        : secrets(&keyring, folder + QStringLiteral("/session.json")),
          preferences({.filePath = folder + QStringLiteral("/preferences.json"), .secrets = &secrets}),
          signIn({.settings = settingsFor(serverUrl),
                  .preferences = &preferences,
                  .secrets = &secrets,
                  .opener = &browser,
                  .redirectLimit = redirectLimit,
                  .now = [this] { return now; }})
    {
        // Blocks until the preferences file has been read, so `currentUserId` right after
        // construction already sees an account stored by an earlier run.
        QCoro::waitFor(preferences.load());
    }

    // Everything written has reached the files and the keyring.
    void settle()
    {
        // Writes the preferences file at once. The secret store may still be writing to the
        // keyring or its file on its own schedule.
        preferences.flushNow();
        // The wait happens only when work is pending; a spy on an idle store would never see
        // `settled` and would time out after the default 5 s.
        if (!secrets.isIdle())
            QVERIFY(QSignalSpy(&secrets, &SessionSecretStore::settled).wait());
    }

    // QTRY_VERIFY returns from its enclosing function on failure, so it sits in a void lambda and
    // this method can still return a value. If the wait times out, the failure is already recorded
    // and a default Account comes back.
    ProviderSignIn::Account signInWith(ProviderSignIn::Provider provider)
    {
        std::optional<ProviderSignIn::Account> account;
        keep(signIn.signIn(provider), &account);
        [&] { QTRY_VERIFY(account); }();
        return account.value_or(ProviderSignIn::Account{});
    }

    // Same pattern as signInWith, for the ID token call.
    ProviderSignIn::IdToken idToken()
    {
        std::optional<ProviderSignIn::IdToken> token;
        keep(signIn.idToken(), &token);
        [&] { QTRY_VERIFY(token); }();
        return token.value_or(ProviderSignIn::IdToken{});
    }

    // Fixed starting clock, so time-based refreshes are deterministic; accountOutlivesARestart
    // moves it 55 minutes forward.
    QDateTime now = QDateTime(QDate(2030, 6, 10), QTime(12, 0), Qt::UTC);
    TestBrowser browser;
    SessionSecretStore secrets;
    PreferencesStore preferences;
    DesktopProviderSignIn signIn;
};

// The program's sign-in as a member meets it: the provider page, the library's exchange and
// session, and this desktop's provider sign-in on the same preferences.
struct Program
{
    // The sign-in here shares the fixture's in-memory preferences with the page and the session,
    // while its secrets go to `session.json` in the folder. No `.now` is given, unlike Desktop.
    // `keyring` is declared before `secrets`, so its address is valid when `secrets` is built.
    Program(const QString &serverUrl, const QString &folder, std::chrono::milliseconds redirectLimit = 5min)
        : fixture(serverUrl), secrets(&keyring, folder + QStringLiteral("/session.json")),
          signIn({.settings = settingsFor(serverUrl),
                  .preferences = &fixture.preferences,
                  .secrets = &secrets,
                  .opener = &browser,
                  .redirectLimit = redirectLimit}),
          oauth({.server = fixture.server, .session = fixture.session, .provider = &signIn})
    {}

    // The page with the fake link source, or with `source`.
    std::unique_ptr<OAuthLoginScreenState> page(AppLinks *source = nullptr)
    {
        // A page built here begins its work on construction: emailLinkSignsIn reaches `/chats`
        // just by creating a page after setting the start link. Passing `source` lets a case use a
        // real AppLinksService instead of the fake.
        return std::make_unique<OAuthLoginScreenState>(
            OAuthLoginScreenState::Dependencies{.router = fixture.router,
                                                .oauth = oauth,
                                                .links = source ? source : &links,
                                                .preferences = &fixture.preferences},
            std::nullopt);
    }

    SignInFixture fixture;
    FakeKeyring keyring;
    TestBrowser browser;
    FakeAppLinks links;
    SessionSecretStore secrets;
    DesktopProviderSignIn signIn;
    OAuthService oauth;
};

} // namespace

// Provider sign-in on this desktop against the test double: the browser flow, the identity
// service, the account across restarts, e-mail links, and what is never logged.
class TestDesktopSignIn : public QObject
{
    Q_OBJECT

private slots:
    // The server is started once for all cases; its error text explains a failed start.
    void initTestCase() { QVERIFY2(m_server.start(), qPrintable(m_server.errorText())); }
    // A signed-in session reports the app version without waiting for the answer. Its request
    // must end within its case: at the program's exit a request still on its way leaves Qt's
    // network thread running, and a late one would land after the next case's reset.
    void cleanup()
    {
        // Waits for requests on the shared network manager from AppContext, the one the signed-in
        // session's app-version report goes through.
        QVERIFY2(waitForNetworkSettled(AppContext::network()), "requests still on their way after 30 s");
    }
    void init()
    {
        // Every case counts the requests the server recorded, for example exactly one
        // `/api/auth/oauth` exchange, so the server is reset before each case.
        m_server.reset();
        // A new folder per case, so files from one case never reach the next; replacing the old
        // QTemporaryDir deletes it.
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    void signsInThroughTheBrowser_data();
    void signsInThroughTheBrowser();
    void failuresLeaveNothingStored_data();
    void failuresLeaveNothingStored();
    void closingThePageCancels();
    void listenerTakesOnlyItsRedirect();
    void appleKeepsFailing();
    void accountOutlivesARestart_data();
    void accountOutlivesARestart();
    void revokedAccountGivesNoUser();
    void signOutForgetsTheAccount_data();
    void signOutForgetsTheAccount();
    void startLinkFromArguments_data();
    void startLinkFromArguments();
    void recognisesEmailLinks_data();
    void recognisesEmailLinks();
    void emailLinkSignsIn();
    void aLaterStartHandsOverAnEmailLink();

private:
    QString folder() const { return m_dir->path(); }
    // Looks up the identity service's local id for a provider, such as "google.com" or "password".
    // It returns an empty string when there is no such account.
    QString localIdOf(const QString &providerId);

    TestServer m_server;
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Asks the server's control endpoint for its identity accounts and returns the `localId` of the
// first one whose `providerId` matches. An empty result makes the callers' non-empty checks fail.
QString TestDesktopSignIn::localIdOf(const QString &providerId)
{
    for (const QJsonValue &account :
         m_server.control("GET", QStringLiteral("/__test/identity/accounts")).toArray()) {
        if (account[QStringLiteral("providerId")].toString() == providerId)
            return account[QStringLiteral("localId")].toString();
    }
    return {};
}

void TestDesktopSignIn::signsInThroughTheBrowser_data()
{
    // `button` picks the page method; `providerId` is what the identity request must name;
    // `tokenPath` is the provider's token endpoint on the server; `credentialKey` is the field in
    // `postBody` that carries the provider credential.
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("providerId");
    QTest::addColumn<QString>("tokenPath");
    QTest::addColumn<QString>("credentialKey");

    // Google hands the identity service its `id_token`, while GitHub hands over its
    // `access_token`.
    QTest::newRow("Google") << "google"
                            << "google.com"
                            << "/oauth/google/token"
                            << "id_token";
    QTest::newRow("GitHub") << "github"
                            << "github.com"
                            << "/oauth/github/access_token"
                            << "access_token";
}

void TestDesktopSignIn::signsInThroughTheBrowser()
{
    QFETCH(QString, button);
    QFETCH(QString, providerId);
    QFETCH(QString, tokenPath);
    QFETCH(QString, credentialKey);

    Program program(m_server.baseUrl(), folder());
    // Stores an earlier session first (failuresLeaveNothingStored shows its `chat_jwt` is
    // "old-token"), so a successful sign-in must replace it.
    program.fixture.seedPreviousSession();
    // Log capture starts before the page exists, so every line the flow writes is scanned for
    // secrets at the end.
    LogCapture log;
    auto page = program.page();
    if (button == QLatin1StringView("google"))
        page->signInWithGoogle();
    else
        page->signInWithGitHub();
    // Checked straight after the call, so the page must set its running provider before any
    // network step completes.
    QCOMPARE(page->runningProvider(), button);
    // Reaching `/chats` means the browser flow, the identity call and the app server exchange have
    // all finished.
    QTRY_COMPARE(program.fixture.router.location(), QStringLiteral("/chats"));
    QVERIFY(page->errorText().isEmpty());

    // The browser was sent to the provider with PKCE and came back to the loopback listener.
    QCOMPARE(program.browser.opened.size(), 1);
    // The first URL opened is the provider's authorization URL; its query carries the PKCE
    // challenge, the state and the loopback `redirect_uri`.
    const QUrlQuery authorization(program.browser.opened.first());
    const QUrl redirectUri(authorization.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded));
    QCOMPARE(redirectUri.host(), QStringLiteral("127.0.0.1"));
    QCOMPARE(authorization.queryItemValue(QStringLiteral("code_challenge_method")), QStringLiteral("S256"));
    // 43 characters is the length of 32 bytes in unpadded base64url.
    QCOMPARE(authorization.queryItemValue(QStringLiteral("state")).size(), 43);
    // Status 200 on the same port as `redirect_uri` shows the browser followed the provider's
    // redirect and the loopback listener served the closing page.
    QTRY_COMPARE(program.browser.lastStatus, 200);
    QCOMPARE(program.browser.lastUrl.port(), redirectUri.port());
    QVERIFY2(program.browser.lastPage.contains(
                 QStringLiteral("Du kannst dieses Fenster jetzt schließen und zu Lumtra zurückkehren.")),
             qPrintable(program.browser.lastPage));

    // The code went to the token endpoint with the verifier; the credential to the identity
    // service; its ID token to the app server.
    const QJsonArray tokenRequests = m_server.requests(tokenPath);
    // Exactly one token request per sign-in; a retry or a duplicate would fail here.
    QCOMPARE(tokenRequests.size(), 1);
    const QJsonObject tokenRequest = tokenRequests.first()[QStringLiteral("body")].toObject();
    const QString verifier = tokenRequest[QStringLiteral("code_verifier")].toString();
    // The verifier sent to the token endpoint must hash to the challenge sent earlier, tying both
    // requests to one attempt.
    QCOMPARE(challengeOf(verifier), authorization.queryItemValue(QStringLiteral("code_challenge")));
    // The token request must repeat the exact `redirect_uri` of the authorization request.
    QCOMPARE(tokenRequest[QStringLiteral("redirect_uri")].toString(), redirectUri.toString());
    const QJsonObject idpRequest = m_server.requests(QStringLiteral("/identity/v1/accounts:signInWithIdp"))
                                       .first()[QStringLiteral("body")]
                                       .toObject();
    // `postBody` is a URL-encoded query string inside the JSON body, so it is parsed again to read
    // the provider id and the credential.
    const QUrlQuery postBody(idpRequest[QStringLiteral("postBody")].toString());
    QCOMPARE(postBody.queryItemValue(QStringLiteral("providerId")), providerId);
    const QString credential = postBody.queryItemValue(credentialKey, QUrl::FullyDecoded);
    QVERIFY(!credential.isEmpty());
    const QJsonArray exchanges = m_server.requests(QStringLiteral("/api/auth/oauth"));
    QCOMPARE(exchanges.size(), 1);
    QCOMPARE(exchanges.first()[QStringLiteral("status")].toInt(), 200);
    // The ID token the app server received is kept so the log scan below can look for it.
    const QString idToken = exchanges.first()[QStringLiteral("body")][QStringLiteral("idToken")].toString();
    // Anything the test server judged malformed in a request is listed in `contractFailures`.
    QVERIFY(m_server.contractFailures().isEmpty());

    // Stored as after the exchange, and the provider account kept beside it.
    const MemoryPreferences &prefs = program.fixture.preferences;
    // The local id comes from the identity service's own record, not from the client, so the
    // stored `beer_client_id` is checked against the server's truth.
    const QString localId = localIdOf(providerId);
    QVERIFY(!localId.isEmpty());
    const std::optional<QString> session = prefs.getString(QStringLiteral("chat_jwt"));
    QVERIFY(session && session->startsWith(QLatin1StringView("session-")));
    QCOMPARE(prefs.getString(QStringLiteral("chat_user_id")), std::optional(aliceId));
    QCOMPARE(prefs.getString(QStringLiteral("beer_client_id")), std::optional(localId));
    QCOMPARE(prefs.getString(QStringLiteral("beer_display_name")), std::optional(QStringLiteral("Alice")));
    QCOMPARE(program.signIn.currentUserId(), std::optional(localId));
    QCOMPARE(prefs.getString(DesktopProviderSignIn::providerKey), std::optional(providerId));
    QCOMPARE(prefs.getString(DesktopProviderSignIn::emailKey),
             std::optional(QStringLiteral("alice@example.test")));
    // The refresh token must stay out of the in-memory preferences.
    QVERIFY(!prefs.containsKey(DesktopProviderSignIn::refreshTokenKey));
    // QTRY because the secret store writes to the keyring on its own schedule; the keyring must
    // then hold exactly one entry.
    QTRY_COMPARE(program.keyring.entries.keys(), QList<QString>{DesktopProviderSignIn::refreshTokenKey});
    const QString refreshToken = program.keyring.entries.value(DesktopProviderSignIn::refreshTokenKey);

    const QString code = tokenRequest[QStringLiteral("code")].toString();
    // Each value must be non-empty first, so the scan below checks a real secret against every
    // captured log line.
    for (const QString &secret : {code, verifier, credential, idToken, refreshToken, *session}) {
        QVERIFY(!secret.isEmpty());
        for (const QString &line : log.lines())
            QVERIFY2(!line.contains(secret), qPrintable(line));
    }
}

void TestDesktopSignIn::failuresLeaveNothingStored_data()
{
    QTest::addColumn<QString>("consent");
    QTest::addColumn<TestBrowser::Behaviour>("browser");
    QTest::addColumn<QString>("credentials");
    QTest::addColumn<int>("redirectLimitMs");
    QTest::addColumn<QString>("text");

    // Five minutes in milliseconds (300000), for rows where the redirect wait must not be what
    // ends the attempt. Rows with 300 ms end by running that wait out.
    const int minutes = 5 * 60 * 1000;
    // The listener ignores the redirect and waits on until its limit.
    QTest::newRow("wrong state") << "wrong-state" << TestBrowser::Behaviour::Follow << "accept" << 300
                                 << cancelledText;
    QTest::newRow("denied consent") << "deny" << TestBrowser::Behaviour::Follow << "accept" << minutes
                                    << cancelledText;
    // SwapChallenge makes the verifier fail at the token endpoint, which shows as the general
    // failure text, not as cancelled.
    QTest::newRow("wrong verifier") << "approve" << TestBrowser::Behaviour::SwapChallenge << "accept"
                                    << minutes << failedText;
    // An idle browser never comes back, so the 300 ms limit ends the attempt as cancelled.
    QTest::newRow("time-out") << "approve" << TestBrowser::Behaviour::StayIdle << "accept" << 300
                              << cancelledText;
    // The identity service's `mode` setting makes it refuse the credential or report it linked to
    // another method. The second of these has its own page text.
    QTest::newRow("invalid credential")
        << "approve" << TestBrowser::Behaviour::Follow << "refuse" << minutes << failedText;
    QTest::newRow("address of another method")
        << "approve" << TestBrowser::Behaviour::Follow << "linked-elsewhere" << minutes
        << QStringLiteral("Konto mit anderer Methode verknüpft.");
    // Missing and OpenerFails both end with the no-browser text; with a five-minute limit, the row
    // can only pass quickly if the attempt ends without waiting for a redirect.
    QTest::newRow("no browser") << "approve" << TestBrowser::Behaviour::Missing << "accept" << minutes
                                << QStringLiteral("Kein Browser gefunden.");
    // The opener starts but finds no browser: no waiting for a redirect that cannot come.
    QTest::newRow("opener finds no browser") << "approve" << TestBrowser::Behaviour::OpenerFails << "accept"
                                             << minutes << QStringLiteral("Kein Browser gefunden.");
}

void TestDesktopSignIn::failuresLeaveNothingStored()
{
    QFETCH(QString, consent);
    QFETCH(TestBrowser::Behaviour, browser);
    QFETCH(QString, credentials);
    QFETCH(int, redirectLimitMs);
    QFETCH(QString, text);

    // Consent and credential modes are set on the server before anything is built, so the whole
    // attempt sees them.
    m_server.control("POST", QStringLiteral("/__test/providers/consent"),
                     QJsonObject{{QStringLiteral("consent"), consent}});
    m_server.control("POST", QStringLiteral("/__test/identity/credentials"),
                     QJsonObject{{QStringLiteral("mode"), credentials}});
    Program program(m_server.baseUrl(), folder(), std::chrono::milliseconds(redirectLimitMs));
    program.browser.behaviour = browser;
    program.fixture.seedPreviousSession();
    // Key snapshot after seeding, compared below to prove no key was added or removed.
    const QStringList keys = program.fixture.preferences.keys();

    auto page = program.page();
    page->signInWithGoogle();
    // `busy` clears once the attempt ends, whatever the outcome, so the checks below see the final
    // state.
    QTRY_VERIFY(!page->busy());
    QCOMPARE(page->errorText(), text);
    // The earlier session and its keys survive untouched, nothing reaches the keyring or
    // `session.json`, and no exchange with the app server happens.
    QCOMPARE(program.fixture.preferences.keys(), keys);
    QCOMPARE(program.fixture.preferences.getString(QStringLiteral("chat_jwt")),
             std::optional(QStringLiteral("old-token")));
    QVERIFY(!program.signIn.currentUserId());
    QVERIFY(program.keyring.entries.isEmpty());
    QVERIFY(!QFile::exists(folder() + QStringLiteral("/session.json")));
    QVERIFY(m_server.requests(QStringLiteral("/api/auth/oauth")).isEmpty());
    QVERIFY(!program.fixture.auth.loggedIn());
}

// Destroying the page while the browser waits must stop the attempt and close its loopback
// listener.
void TestDesktopSignIn::closingThePageCancels()
{
    Program program(m_server.baseUrl(), folder());
    program.browser.behaviour = TestBrowser::Behaviour::StayIdle;
    auto page = program.page();
    page->signInWithGitHub();
    // Waits until the authorization URL is opened, so the listener exists before the page is
    // destroyed.
    QTRY_COMPARE(program.browser.opened.size(), 1);
    const QUrl authorization = program.browser.opened.first();
    // Destroying the page must end the attempt and close the listener.
    page.reset();

    // The listener has gone: a browser coming back later finds no one, and nothing is stored.
    const QUrl redirectUri(
        QUrlQuery(authorization).queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded));
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(redirectUri.port()));
    // The connection must fail within 2 s, because nothing listens on the port any more.
    QVERIFY(!socket.waitForConnected(2000));
    // Loading the saved authorization URL lets the provider redirect to the old port, which
    // refuses the connection.
    program.browser.load(authorization);
    QVERIFY(QSignalSpy(&program.browser, &TestBrowser::pageLoaded).wait());
    QCOMPARE(program.browser.lastError, QNetworkReply::ConnectionRefusedError);
    // No code reached the GitHub token endpoint, so nothing can have been exchanged.
    QVERIFY(m_server.requests(QStringLiteral("/oauth/github/access_token")).isEmpty());
    QVERIFY(!program.signIn.currentUserId());
    QVERIFY(!program.fixture.preferences.containsKey(QStringLiteral("chat_jwt")));

    // The attempt itself ended as cancelled.
    std::optional<ProviderSignIn::Account> account;
    // A second attempt, started directly on the sign-in rather than through a page, shows what
    // `cancelSignIn` yields.
    keep(program.signIn.signIn(ProviderSignIn::Provider::Google), &account);
    // Cancelling only after the second URL is opened makes sure the attempt is really waiting on
    // its listener.
    QTRY_COMPARE(program.browser.opened.size(), 2);
    program.signIn.cancelSignIn();
    QTRY_VERIFY(account);
    QVERIFY(!account->userId);
    QCOMPARE(OAuthLoginScreenState::errorTextFor(account->error), cancelledText);
}

void TestDesktopSignIn::listenerTakesOnlyItsRedirect()
{
    FakeKeyring keyring;
    Desktop desktop(m_server.baseUrl(), folder(), keyring);
    desktop.browser.behaviour = TestBrowser::Behaviour::StayIdle;
    std::optional<ProviderSignIn::Account> account;
    keep(desktop.signIn.signIn(ProviderSignIn::Provider::Google), &account);
    QTRY_COMPARE(desktop.browser.opened.size(), 1);
    const QUrl authorization = desktop.browser.opened.first();
    const QUrl redirectUri(
        QUrlQuery(authorization).queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded));
    // The listener answers only on `/callback`.
    QCOMPARE(redirectUri.path(), QStringLiteral("/callback"));

    // Only the loopback address 127.0.0.1 listens.
    QTcpSocket elsewhere;
    elsewhere.connectToHost(QStringLiteral("127.0.0.2"), quint16(redirectUri.port()));
    QVERIFY(!elsewhere.waitForConnected(2000));

    // Other paths get 404 and the wait goes on.
    for (const QString &path :
         {QStringLiteral("/favicon.ico"), QStringLiteral("/callbackx?code=1&state=2")}) {
        QUrl other = redirectUri;
        // Clearing the path keeps scheme, host and port, so each test path is appended to the bare
        // listener address.
        other.setPath(QString());
        desktop.browser.load(QUrl(other.toString() + path));
        QVERIFY(QSignalSpy(&desktop.browser, &TestBrowser::pageLoaded).wait());
        QCOMPARE(desktop.browser.lastStatus, 404);
    }
    // A redirect with another state (a page that found the port) gets 400, and the wait goes on.
    desktop.browser.load(QUrl(redirectUri.toString() + QStringLiteral("?code=1&state=guessed")));
    QVERIFY(QSignalSpy(&desktop.browser, &TestBrowser::pageLoaded).wait());
    QCOMPARE(desktop.browser.lastStatus, 400);
    // None of the wrong requests ended the attempt.
    QVERIFY(!account);

    // The real authorization URL makes the provider redirect with the right state, and the sign-in
    // completes.
    desktop.browser.load(authorization);
    QTRY_VERIFY(account);
    QVERIFY2(account->error.isEmpty(), qPrintable(account->error));
    QCOMPARE(account->userId, std::optional(localIdOf(QStringLiteral("google.com"))));

    // One redirect only: the listener has closed.
    QCOMPARE(desktop.browser.lastStatus, 200);
    // Reloading the same callback URL must be refused, because the listener closes after its one
    // good redirect.
    desktop.browser.load(desktop.browser.lastUrl);
    QVERIFY(QSignalSpy(&desktop.browser, &TestBrowser::pageLoaded).wait());
    QCOMPARE(desktop.browser.lastError, QNetworkReply::ConnectionRefusedError);
}

void TestDesktopSignIn::appleKeepsFailing()
{
    FakeKeyring keyring;
    Desktop desktop(m_server.baseUrl(), folder(), keyring);
    // An Apple sign-in returns a failure without opening the browser, as checked below.
    const ProviderSignIn::Account account = desktop.signInWith(ProviderSignIn::Provider::Apple);
    QVERIFY(!account.userId);
    QCOMPARE(OAuthLoginScreenState::errorTextFor(account.error), failedText);
    // So the page does not offer it.
    QVERIFY(!desktop.signIn.offers(ProviderSignIn::Provider::Apple));
    QVERIFY(desktop.signIn.offers(ProviderSignIn::Provider::Google));
    QVERIFY(desktop.browser.opened.isEmpty());
    QVERIFY(!desktop.signIn.currentUserId());
    // Signing out with no account returns an empty error text.
    QCOMPARE(QCoro::waitFor(desktop.signIn.signOut()), QString());
    AppLinksService links;
    // A service built without an argument has no initial link to give.
    QVERIFY(!links.takeInitialLink());
}

void TestDesktopSignIn::accountOutlivesARestart_data()
{
    QTest::addColumn<bool>("keyringAnswers");
    QTest::newRow("keyring") << true;
    QTest::newRow("owner-only file") << false;
}

void TestDesktopSignIn::accountOutlivesARestart()
{
    // With `keyringAnswers` false, the fake keyring is unavailable and the refresh token must go
    // to the owner-only `session.json` instead.
    QFETCH(bool, keyringAnswers);
    const QString tokenPath = QStringLiteral("/securetoken/v1/token");
    FakeKeyring keyring;
    keyring.available = keyringAnswers;
    QString refreshToken;
    QString localId;
    {
        Desktop desktop(m_server.baseUrl(), folder(), keyring);
        const ProviderSignIn::Account account = desktop.signInWith(ProviderSignIn::Provider::GitHub);
        QVERIFY2(account.error.isEmpty(), qPrintable(account.error));
        localId = *account.userId;
        // A fresh ID token is handed out as it is.
        QVERIFY(desktop.idToken().token);
        // Files and keyring are written out before the first Desktop is destroyed, so the restart
        // reads them.
        desktop.settle();
    }
    QVERIFY(m_server.requests(tokenPath).isEmpty());

    // The refresh token lives in the keyring, or in the owner-only file; never in the preferences.
    const QJsonObject preferences = readJson(folder() + QStringLiteral("/preferences.json"));
    QCOMPARE(preferences[DesktopProviderSignIn::userIdKey].toString(), localId);
    QCOMPARE(preferences[DesktopProviderSignIn::displayNameKey].toString(), QStringLiteral("Alice GitHub"));
    QVERIFY(!preferences.contains(DesktopProviderSignIn::refreshTokenKey));
    const QJsonObject secretsFile = readJson(folder() + QStringLiteral("/session.json"));
    refreshToken = keyringAnswers ? keyring.entries.value(DesktopProviderSignIn::refreshTokenKey)
                                  : secretsFile[DesktopProviderSignIn::refreshTokenKey].toString();
    QVERIFY(refreshToken.startsWith(QLatin1StringView("refresh-")));
    // The secrets file holds the refresh token only when the keyring did not answer.
    QCOMPARE(secretsFile.contains(DesktopProviderSignIn::refreshTokenKey), !keyringAnswers);

    // Capture starts before the restart, so the refreshes' log lines are scanned below.
    LogCapture log;
    Desktop restarted(m_server.baseUrl(), folder(), keyring);
    // The user is known again from the preferences file without any network call.
    QCOMPARE(restarted.signIn.currentUserId(), std::optional(localId));
    // The first ID token of the run is refreshed, once.
    const ProviderSignIn::IdToken first = restarted.idToken();
    QVERIFY2(first.error.isEmpty(), qPrintable(first.error));
    QVERIFY(first.token);
    // A second call in the same run reuses the refreshed token; the count of one below confirms
    // it.
    QCOMPARE(restarted.idToken().token, first.token);
    const QJsonArray refreshes = m_server.requests(tokenPath);
    QCOMPARE(refreshes.size(), 1);
    QCOMPARE(refreshes.first()[QStringLiteral("body")][QStringLiteral("refresh_token")].toString(),
             refreshToken);

    // 55 minutes later it is refreshed again, once.
    restarted.now = restarted.now.addSecs(55 * 60);
    const ProviderSignIn::IdToken later = restarted.idToken();
    QVERIFY(later.token && later.token != first.token);
    QCOMPARE(restarted.idToken().token, later.token);
    QCOMPARE(m_server.requests(tokenPath).size(), 2);
    // Neither the refresh token nor any ID token may appear in the log.
    for (const QString &secret : {refreshToken, *first.token, *later.token}) {
        for (const QString &line : log.lines())
            QVERIFY2(!line.contains(secret), qPrintable(line));
    }
}

void TestDesktopSignIn::revokedAccountGivesNoUser()
{
    FakeKeyring keyring;
    {
        Desktop desktop(m_server.baseUrl(), folder(), keyring);
        QVERIFY(desktop.signInWith(ProviderSignIn::Provider::Google).userId);
        desktop.settle();
    }
    // The server revokes the stored account, so the next refresh fails.
    m_server.control("POST", QStringLiteral("/__test/identity/revoke"), QJsonObject{});
    Desktop restarted(m_server.baseUrl(), folder(), keyring);
    // After the restart, the user is still reported from the stored preferences until a refresh is
    // tried.
    QVERIFY(restarted.signIn.currentUserId());
    const ProviderSignIn::IdToken token = restarted.idToken();
    QVERIFY(!token.token);
    QVERIFY(!token.error.isEmpty());
    // A failed refresh drops the user; after settling, the keyring entry and the stored user id
    // are gone too.
    QVERIFY(!restarted.signIn.currentUserId());
    restarted.settle();
    QVERIFY(keyring.entries.isEmpty());
    QVERIFY(
        !readJson(folder() + QStringLiteral("/preferences.json")).contains(DesktopProviderSignIn::userIdKey));
    // Without a user there is nothing to refresh.
    QCOMPARE(restarted.idToken().error, QString());
    QCOMPARE(m_server.requests(QStringLiteral("/securetoken/v1/token")).size(), 1);
}

void TestDesktopSignIn::signOutForgetsTheAccount_data()
{
    // Runs the same keyring and owner-only file rows as accountOutlivesARestart.
    accountOutlivesARestart_data();
}

void TestDesktopSignIn::signOutForgetsTheAccount()
{
    QFETCH(bool, keyringAnswers);
    FakeKeyring keyring;
    keyring.available = keyringAnswers;
    Desktop desktop(m_server.baseUrl(), folder(), keyring);
    QVERIFY(desktop.signInWith(ProviderSignIn::Provider::Google).userId);
    desktop.settle();
    // Depending on the row, the refresh token sits either in the keyring or in `session.json`.
    QVERIFY(!keyring.entries.isEmpty() || QFile::exists(folder() + QStringLiteral("/session.json")));

    QCOMPARE(QCoro::waitFor(desktop.signIn.signOut()), QString());
    QVERIFY(!desktop.signIn.currentUserId());
    desktop.settle();
    QVERIFY(keyring.entries.isEmpty());
    // No refresh token is left in the file; a removal mark may be.
    QVERIFY(!readJson(folder() + QStringLiteral("/session.json"))
                 .value(DesktopProviderSignIn::refreshTokenKey)
                 .isString());
    const QJsonObject preferences = readJson(folder() + QStringLiteral("/preferences.json"));
    // Every account key the sign-in stores must be gone from the preferences file.
    for (const QLatin1StringView key :
         {DesktopProviderSignIn::userIdKey, DesktopProviderSignIn::displayNameKey,
          DesktopProviderSignIn::emailKey, DesktopProviderSignIn::providerKey})
        QVERIFY2(!preferences.contains(key), key.data());

    Desktop restarted(m_server.baseUrl(), folder(), keyring);
    // A new start on the same folder finds no account.
    QVERIFY(!restarted.signIn.currentUserId());
}

void TestDesktopSignIn::startLinkFromArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QVariant>("link");

    // A wrapped app link, used in both the direct and the handed-over paths.
    const QString link = QStringLiteral("lumtra://sign-in?link=https%3A%2F%2Fx.example%2F");
    QTest::newRow("none") << QStringList() << QVariant();
    QTest::newRow("link") << QStringList{link} << QVariant(link);
    QTest::newRow("after an option") << QStringList{QStringLiteral("--flag"), link} << QVariant(link);
    // In these rows, an argument starting with a dash is never taken as the link.
    QTest::newRow("options only") << QStringList{QStringLiteral("-x")} << QVariant();
}

void TestDesktopSignIn::startLinkFromArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(QVariant, link);
    // Each row expects either the link or no value at all.
    const std::optional<QString> found = AppLinksService::linkFromArguments(arguments);
    QCOMPARE(found, link.isValid() ? std::optional(link.toString()) : std::nullopt);
    // A service built with the found link hands it back as its initial link.
    QCOMPARE(AppLinksService(found).takeInitialLink(), found);

    // Handed over by a later start, the same link arrives as a later link; no link, no signal.
    AppLinksService links;
    QSignalSpy received(&links, &AppLinks::linkReceived);
    // The same arguments arriving from a later start must emit `linkReceived` once with the link,
    // or not at all.
    links.receiveArguments(arguments);
    QCOMPARE(received.size(), link.isValid() ? 1 : 0);
    if (link.isValid())
        QCOMPARE(received.first().first().toString(), link.toString());
}

void TestDesktopSignIn::recognisesEmailLinks_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("recognised");

    // A recognised link needs `mode=signIn` and an `oobCode`. The rows show a wrapped link is
    // judged by the URL inside it.
    const QString action =
        QStringLiteral("https://auth.example/__/auth/action?apiKey=k&mode=signIn&oobCode=abc");
    QTest::newRow("service link") << action << true;
    QTest::newRow("wrapped in link") << QStringLiteral("lumtra://sign-in?link=") +
                                            QUrl::toPercentEncoding(action)
                                     << true;
    QTest::newRow("other mode") << QStringLiteral("https://auth.example/?mode=resetPassword&oobCode=abc")
                                << false;
    QTest::newRow("no code") << QStringLiteral("https://x.example/?mode=signIn") << false;
    QTest::newRow("wrapped other link")
        << QStringLiteral("lumtra://sign-in?link=https%3A%2F%2Fx.example%2F") << false;
    QTest::newRow("chat link") << QStringLiteral("lumtra://chat/1") << false;
    QTest::newRow("not a link") << QStringLiteral("%%% ::") << false;
}

void TestDesktopSignIn::recognisesEmailLinks()
{
    QFETCH(QString, link);
    QFETCH(bool, recognised);
    FakeKeyring keyring;
    Desktop desktop(m_server.baseUrl(), folder(), keyring);
    // `isEmailSignInLink` is a coroutine; waitFor blocks until it answers.
    QCOMPARE(QCoro::waitFor(desktop.signIn.isEmailSignInLink(link)), recognised);
}

void TestDesktopSignIn::emailLinkSignsIn()
{
    // The server issues an e-mail link for the address and returns both the `appLink` to open and
    // its `oobCode`.
    const QJsonObject handed =
        m_server
            .control("POST", QStringLiteral("/__test/identity/email-link"),
                     QJsonObject{{QStringLiteral("email"), QStringLiteral("bea@example.test")}})
            .toObject();
    Program program(m_server.baseUrl(), folder());
    // The pending address is stored before the page exists; the page pairs it with the link's
    // code.
    program.fixture.preferences.setString(QStringLiteral("email_signin_pending"),
                                          QStringLiteral("bea@example.test"));
    // The fake link source gives this link as the start link when the page is created.
    program.links.startLink = handed[QStringLiteral("appLink")].toString();
    LogCapture log;
    auto page = program.page();
    QTRY_COMPARE(program.fixture.router.location(), QStringLiteral("/chats"));
    // The page reports the e-mail link as its running provider.
    QCOMPARE(page->runningProvider(), QStringLiteral("emaillink"));

    const QJsonObject request = m_server.requests(QStringLiteral("/identity/v1/accounts:signInWithEmailLink"))
                                    .first()[QStringLiteral("body")]
                                    .toObject();
    // The identity request carries exactly the pending address and the link's code, nothing more.
    QCOMPARE(request,
             QJsonObject({{QStringLiteral("email"), QStringLiteral("bea@example.test")},
                          {QStringLiteral("oobCode"), handed[QStringLiteral("oobCode")].toString()}}));
    const QString localId = localIdOf(QStringLiteral("password"));
    QCOMPARE(program.fixture.preferences.getString(QStringLiteral("beer_client_id")), std::optional(localId));
    QCOMPARE(program.fixture.preferences.getString(QStringLiteral("chat_user_id")), std::optional(aliceId));
    QCOMPARE(program.signIn.currentUserId(), std::optional(localId));
    // The pending address is removed once the sign-in succeeds.
    QVERIFY(!program.fixture.preferences.containsKey(QStringLiteral("email_signin_pending")));
    // The one-time code must never appear in the log.
    for (const QString &line : log.lines())
        QVERIFY2(!line.contains(handed[QStringLiteral("oobCode")].toString()), qPrintable(line));
}

void TestDesktopSignIn::aLaterStartHandsOverAnEmailLink()
{
    const QString appLink =
        m_server
            .control("POST", QStringLiteral("/__test/identity/email-link"),
                     QJsonObject{{QStringLiteral("email"), QStringLiteral("bea@example.test")}})
            .toObject()[QStringLiteral("appLink")]
            .toString();
    // The running program: its one copy, its link source wired as the program wires it, and the
    // provider page open with an address waiting for its link.
    SingleInstance running(folder());
    // The first instance claims the folder and receives what later starts hand over.
    QCOMPARE(running.claim(), SingleInstance::Claim::Ours);
    AppLinksService links;
    // Handed-over arguments reach the link service the same way arguments given at start do, so
    // the page sees them as `linkReceived`.
    QObject::connect(&running, &SingleInstance::handedOver, &links, &AppLinksService::receiveArguments);
    Program program(m_server.baseUrl(), folder());
    program.fixture.preferences.setString(QStringLiteral("email_signin_pending"),
                                          QStringLiteral("bea@example.test"));
    auto page = program.page(&links);

    // A later start with the link hands it over and is done.
    SingleInstance later(folder());
    // A second instance on the same folder finds it taken and must hand over instead of running.
    QCOMPARE(later.claim(), SingleInstance::Claim::Taken);
    // `Delivered` means the running instance received the arguments; the page then signs in from
    // the link.
    QCOMPARE(QCoro::waitFor(later.handOver({appLink})), SingleInstance::HandOver::Delivered);
    QTRY_COMPARE(program.fixture.router.location(), QStringLiteral("/chats"));
    QCOMPARE(program.fixture.preferences.getString(QStringLiteral("beer_client_id")),
             std::optional(localIdOf(QStringLiteral("password"))));
    QCOMPARE(program.fixture.preferences.getString(QStringLiteral("chat_user_id")), std::optional(aliceId));
}

// QTEST_MAIN creates the application object whose event loop drives the coroutines, sockets and
// signal waits above; the moc include is needed for a Q_OBJECT class defined in a .cpp file.
QTEST_MAIN(TestDesktopSignIn)
#include "tst_desktop_sign_in.moc"
