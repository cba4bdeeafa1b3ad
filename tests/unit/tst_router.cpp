/*
 * Unit tests for the router: the sign-in guard, how a location becomes page inputs, the shell and
 * full-window page stacks, notification taps, back navigation and the callbacks a page state
 * hears. Most tests build a RootViewFixture, sign in, and then drive its router through go, push,
 * pop or back, or sign out with auth.setLoggedIn(false). They then check location(),
 * shellActive(), canPop(), the two page models and the tagged log lines. pushPage returns a QCoro
 * task, and count attaches a continuation so a test can see how often a directly pushed page
 * finished and with what value. initTestCase installs the radio and the API client override once,
 * before any test runs.
 */
#include "api/api_client.h"
#include "app/app_context.h"
#include "app_radio.h"
#include "log_capture.h"
#include "navigation/page_pop_handler.h"
#include "navigation/page_shown_handler.h"
#include "navigation/placeholder_screen.h"
#include "navigation/route_page.h"
#include "providers/app_providers.h"
#include "qml_test_setup.h"
#include "root_view_fixture.h"

#include <QAbstractItemModelTester>
#include <QPointer>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>

namespace {

// How often a pushed page's task completed, and with what.
struct Completions
{
    // Rises once per completion; tests check that it ends at exactly 1.
    int count = 0;
    // Stays an invalid QVariant until the task completes, so tests can compare it with QVariant()
    // when a page closes without a result.
    QVariant result;
};

// QML view shared by pages pushed directly with pushPage rather than through a route.
const QUrl placeholderView(QStringLiteral("qrc:/Lumtra/navigation/PlaceholderScreen.qml"));

// Pushes a page with no location whose state carries the given name; the view test finds the
// page's item by that name, for example "Camera".
QCoro::Task<QVariant> pushPlaceholder(Router &router, const QString &name)
{
    return router.pushPage(placeholderView,
                           new PlaceholderScreenState({.name = name, .topLevel = true}, router));
}

// The continuation captures completions by reference and writes into it whenever the task
// finishes, which may be after the closing call returns, so callers wait with QTRY_COMPARE.
void count(QCoro::Task<QVariant> task, Completions &completions)
{
    task.then([&completions](const QVariant &result) {
        ++completions.count;
        completions.result = result;
    });
}

// Signed in on the events page, a page pushed over it with `state` as its page state.
void pushOverEvents(RootViewFixture &fixture, QObject *state, Completions &completions)
{
    fixture.signIn(QStringLiteral("token"));
    fixture.router.go(QStringLiteral("/events"));
    // The state object is handed to the router with the page; tests hold it only through a
    // QPointer to see when it is destroyed.
    count(fixture.router.pushPage(placeholderView, state), completions);
}

} // namespace

// The route table, the sign-in guard and the stacks of shell and full-window pages.
class TestRouter : public QObject
{
    Q_OBJECT

private slots:
    // The shell's mini bar reads the radio.
    void initTestCase()
    {
        // Installed here rather than per test so every fixture's shell finds the same radio.
        m_radio.install();
        // Band and venue pages fetch through this provider, so their requests go to m_api rather
        // than a real server.
        AppContext::providers().overrideWithValue(apiClientProvider, m_api);
    }
    void guard_data();
    void guard();
    void signOutMovesToQrLogin();
    void signOutWhilePageOverShellLeavesQrLoginAlone();
    void signInDoesNotLeaveQrLogin();
    void signedOutPushKeepsQrLoginAlone();
    void routeInputs_data();
    void routeInputs();
    void conversationKeyedByChatId();
    void topLevelPageOverShellAndBack();
    void shellLocationsShareOneShell();
    void unknownLocationIsIgnored();
    void pageModelsStayConsistent();
    void notificationTaps_data();
    void notificationTaps();
    void streamerTapKeepsCurrentPageBelow();
    void pushedPageCloses_data();
    void pushedPageCloses();
    void viewPushedPageOverShellClosesByEscape();
    void back_data();
    void back();
    void routeStatesReachBothHosts();
    void onlyAPopTellsThePage_data();
    void onlyAPopTellsThePage();
    void pageHearsWhenCoveredAndShown();

private:
    AppRadio m_radio;
    // Band and venue pages load through the app-wide client: from an address where nothing answers.
    QNetworkAccessManager m_network;
    // Declared after m_network and before m_api, so each member is constructed after the one it is
    // built from.
    AppServer m_nowhere{m_network, nullptr, QStringLiteral("http://127.0.0.1:9")};
    ApiClient m_api{m_nowhere};
};

void TestRouter::guard_data()
{
    QTest::addColumn<bool>("loggedIn");
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QStringList>("log");

    // Signed out, the two public sign-in routes open as asked and nothing is logged; every other
    // path lands on /qr-login with one log line.
    QTest::newRow("signed out: sign-in page opens") << false << "/qr-login"
                                                    << "/qr-login" << QStringList{};
    QTest::newRow("signed out: pseudonym opens") << false << "/choose-pseudonym"
                                                 << "/choose-pseudonym" << QStringList{};
    QTest::newRow("signed out: settings redirected")
        << false << "/settings"
        << "/qr-login" << QStringList{"[Router] desktop path=/settings loggedIn=false"};
    QTest::newRow("signed out: start")
        << false << "/"
        << "/qr-login" << QStringList{"[Router] desktop path=/ loggedIn=false"};
    // The logged path drops the query: /chat/c1?title=x is logged as /chat/c1.
    QTest::newRow("signed out: path logged without query")
        << false << "/chat/c1?title=x"
        << "/qr-login" << QStringList{"[Router] desktop path=/chat/c1 loggedIn=false"};
    QTest::newRow("signed in: chats")
        << true << "/chats"
        << "/chats" << QStringList{"[Router] desktop path=/chats loggedIn=true"};
    // Signed in, asking for /qr-login keeps it and logs nothing, while /chats logs its path.
    QTest::newRow("signed in: sign-in page stays") << true << "/qr-login"
                                                   << "/qr-login" << QStringList{};
}

void TestRouter::guard()
{
    QFETCH(bool, loggedIn);
    QFETCH(QString, location);
    QFETCH(QString, shown);
    QFETCH(QStringList, log);

    RootViewFixture fixture;
    if (loggedIn)
        fixture.signIn(QStringLiteral("token"));
    // Started after signing in, so only lines written by the go call below are compared.
    LogCapture capture;
    fixture.router.go(location);
    QCOMPARE(fixture.router.location(), shown);
    QCOMPARE(capture.linesWithTag(QStringLiteral("[Router]")), log);
}

void TestRouter::signOutMovesToQrLogin()
{
    RootViewFixture fixture;
    fixture.signIn(QStringLiteral("token"));
    fixture.router.go(QStringLiteral("/chats"));
    QVERIFY(fixture.router.shellActive());

    LogCapture capture;
    // No navigation call follows: the sign-out alone moves the router, and the log names the path
    // that was showing, /chats, with loggedIn=false.
    fixture.auth.setLoggedIn(false);
    QCOMPARE(fixture.router.location(), QStringLiteral("/qr-login"));
    QVERIFY(!fixture.router.shellActive());
    QVERIFY(capture.linesWithTag(QStringLiteral("[Router]"))
                .contains(QStringLiteral("[Router] desktop path=/chats loggedIn=false")));
}

void TestRouter::signOutWhilePageOverShellLeavesQrLoginAlone()
{
    RootViewFixture fixture;
    fixture.signIn(QStringLiteral("token"));
    fixture.router.go(QStringLiteral("/"));
    fixture.router.push(QStringLiteral("/settings"));
    QCOMPARE(fixture.router.location(), QStringLiteral("/settings"));

    // Sign-out clears both stacks and leaves the sign-in page as the single top page, so canPop is
    // false and pop has nowhere to go.
    fixture.auth.setLoggedIn(false);
    QCOMPARE(fixture.router.location(), QStringLiteral("/qr-login"));
    QCOMPARE(fixture.router.topPages()->count(), 1);
    QCOMPARE(fixture.router.shellPages()->count(), 0);
    QVERIFY(!fixture.router.canPop());
    fixture.router.pop();
    QCOMPARE(fixture.router.location(), QStringLiteral("/qr-login"));
}

void TestRouter::signInDoesNotLeaveQrLogin()
{
    RootViewFixture fixture;
    fixture.router.start();
    QCOMPARE(fixture.router.location(), QStringLiteral("/qr-login"));
    // Signing in does not move the router away from the page it is on.
    fixture.signIn(QStringLiteral("token"));
    QCOMPARE(fixture.router.location(), QStringLiteral("/qr-login"));
}

void TestRouter::signedOutPushKeepsQrLoginAlone()
{
    RootViewFixture fixture;
    fixture.router.start();
    QPointer<RoutePage> qrLogin = fixture.router.currentPage();
    QVERIFY(qrLogin);

    // A guarded location pushed while signed out neither stacks a page nor replaces the current
    // one; the QPointer confirms it is the same object.
    fixture.router.push(QStringLiteral("/settings"));
    QCOMPARE(fixture.router.currentPage(), qrLogin.data());
    QCOMPARE(fixture.router.location(), QStringLiteral("/qr-login"));
    QVERIFY(!fixture.router.canPop());
}

void TestRouter::routeInputs_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<QVariant>("extra");
    QTest::addColumn<QVariantMap>("inputs");

    // Even without a query a conversation gets chatType "direct" and showBack true.
    QTest::newRow("conversation without query")
        << "/chat/c1" << QVariant()
        << QVariantMap{{"chatId", "c1"}, {"chatType", "direct"}, {"showBack", true}};
    // Both the path segment and query values are percent-decoded, and '+' becomes a space:
    // "Punk%20%26%20Bier+live" gives "Punk & Bier live".
    QTest::newRow("conversation with every key, decoded")
        << "/chat/a%2Fb?title=Punk%20%26%20Bier+live&chatType=group&avatarUrl=https%3A%2F%2Fx.example%2Fa.png"
           "&returnTo=%2Fchats"
        << QVariant() << QVariantMap{{"chatId", "a/b"},      {"title", "Punk & Bier live"},
                                     {"chatType", "group"},  {"avatarUrl", "https://x.example/a.png"},
                                     {"returnTo", "/chats"}, {"showBack", true}};
    // Chat details default title to an empty string and carry no showBack.
    QTest::newRow("chat details without query")
        << "/chat/c1/detail" << QVariant()
        << QVariantMap{{"chatId", "c1"}, {"title", ""}, {"chatType", "direct"}};
    // eventId is passed through as the text "7", not a number.
    QTest::newRow("chat details with event")
        << "/chat/c1/detail?title=T&eventId=7&chatType=event" << QVariant()
        << QVariantMap{{"chatId", "c1"}, {"title", "T"}, {"chatType", "event"}, {"eventId", "7"}};
    // The slug is decoded as UTF-8 from its percent escapes.
    QTest::newRow("event slug decoded")
        << "/events/s%C3%BC%C3%9F" << QVariant() << QVariantMap{{"slug", QString::fromUtf8("süß")}};
    QTest::newRow("band slug") << "/bands/stahlkappe" << QVariant() << QVariantMap{{"slug", "stahlkappe"}};
    QTest::newRow("venue slug") << "/locations/21" << QVariant() << QVariantMap{{"slug", "21"}};
    QTest::newRow("oauth next from query")
        << "/oauth-login?next=%2Ffriends" << QVariant() << QVariantMap{{"next", "/friends"}};
    // An extra given to go overrides next from the query.
    QTest::newRow("oauth extra wins over query")
        << "/oauth-login?next=%2Ffriends" << QVariant(QStringLiteral("/events"))
        << QVariantMap{{"next", "/events"}};
    // An extra that is not text gives no next key at all.
    QTest::newRow("oauth extra that is no text") << "/oauth-login" << QVariant(42) << QVariantMap{};
    // The QR sign-in page ignores next in its query and takes it only from the extra.
    QTest::newRow("qr sign-in next from extra only")
        << "/qr-login?next=%2Ffriends" << QVariant(QStringLiteral("/chats"))
        << QVariantMap{{"next", "/chats"}};
    // Without an extra the pseudonym page gets no inputs; its query is ignored.
    QTest::newRow("pseudonym without extra") << "/choose-pseudonym?next=x" << QVariant() << QVariantMap{};
}

void TestRouter::routeInputs()
{
    QFETCH(QString, location);
    QFETCH(QVariant, extra);
    QFETCH(QVariantMap, inputs);

    RootViewFixture fixture;
    fixture.signIn(QStringLiteral("token"));
    // extra is an invalid QVariant in most rows, the same as calling go without it.
    fixture.router.go(location, extra);
    RoutePage *page = fixture.router.currentPage();
    QVERIFY(page);
    QCOMPARE(page->inputs(), inputs);
    // Every route page has a state, even when its screen is still a placeholder.
    QVERIFY(page->state());
    // Pages still to come keep their inputs in a placeholder state.
    if (auto *state = qobject_cast<PlaceholderScreenState *>(page->state()))
        QCOMPARE(state->inputs(), inputs);
}

void TestRouter::conversationKeyedByChatId()
{
    RootViewFixture fixture;
    fixture.signIn(QStringLiteral("token"));
    fixture.router.go(QStringLiteral("/chat/a?title=Eins"));
    QPointer<RoutePage> first = fixture.router.currentPage();
    QPointer<QObject> firstState = first->state();

    // Same chatId: the page and its state are kept and only the inputs change, so title now reads
    // "Zwei".
    fixture.router.go(QStringLiteral("/chat/a?title=Zwei"));
    QCOMPARE(fixture.router.currentPage(), first.data());
    QCOMPARE(first->state(), firstState.data());
    QCOMPARE(first->inputs().value(QStringLiteral("title")), QVariant(QStringLiteral("Zwei")));

    // A different chatId gets a new page and state; the old state is destroyed, but not at once,
    // hence QTRY_VERIFY.
    fixture.router.go(QStringLiteral("/chat/b?title=Eins"));
    QVERIFY(fixture.router.currentPage() != first.data());
    QVERIFY(fixture.router.currentPage()->state() != firstState.data());
    QTRY_VERIFY(!firstState);
}

void TestRouter::topLevelPageOverShellAndBack()
{
    RootViewFixture fixture;
    fixture.signIn(QStringLiteral("token"));
    fixture.router.go(QStringLiteral("/events"));
    QPointer<RoutePage> shellPage = fixture.router.currentPage();
    QPointer<DesktopShellState> shell = fixture.root->shell();
    QVERIFY(shell);

    // /settings opens over the shell; the shell stays active and shellPath still names /events
    // beneath it.
    fixture.router.push(QStringLiteral("/settings"));
    QCOMPARE(fixture.router.location(), QStringLiteral("/settings"));
    QVERIFY(fixture.router.shellActive());
    QCOMPARE(fixture.router.shellPath(), QStringLiteral("/events"));
    QVERIFY(fixture.router.canPop());

    // Popping reveals the very same shell page and shell instance, not rebuilt copies.
    fixture.router.pop();
    QCOMPARE(fixture.router.location(), QStringLiteral("/events"));
    QCOMPARE(fixture.router.currentPage(), shellPage.data());
    QCOMPARE(fixture.root->shell(), shell.data());
    QCOMPARE(fixture.router.topPages()->count(), 0);
    QVERIFY(!fixture.router.canPop());
}

void TestRouter::shellLocationsShareOneShell()
{
    RootViewFixture fixture;
    fixture.signIn(QStringLiteral("token"));
    fixture.router.go(QStringLiteral("/"));
    QPointer<DesktopShellState> shell = fixture.root->shell();
    fixture.router.go(QStringLiteral("/events"));
    fixture.router.go(QStringLiteral("/chat/c1"));
    // go replaces rather than stacks: three shell locations leave one shell page and one shell.
    QCOMPARE(fixture.router.shellPages()->count(), 1);
    QCOMPARE(fixture.root->shell(), shell.data());

    // Going to a full-window location ends the shell; the next shell location makes a new one.
    fixture.router.go(QStringLiteral("/qr-login"));
    QVERIFY(!fixture.router.shellActive());
    QVERIFY(!fixture.root->shell());
    // The old shell object goes away only after deferred deletion runs, so the wait is needed.
    QTRY_VERIFY(!shell);
    fixture.router.go(QStringLiteral("/"));
    QVERIFY(fixture.root->shell());
}

void TestRouter::unknownLocationIsIgnored()
{
    RootViewFixture fixture;
    fixture.signIn(QStringLiteral("token"));
    fixture.router.go(QStringLiteral("/friends"));
    // The warning is expected here, so it does not count as a stray message in the test output.
    QTest::ignoreMessage(QtWarningMsg, "[Router] no page for /nirgendwo");
    fixture.router.go(QStringLiteral("/nirgendwo"));
    QCOMPARE(fixture.router.location(), QStringLiteral("/friends"));
}

void TestRouter::pageModelsStayConsistent()
{
    RootViewFixture fixture;
    // Both testers watch every row change on the models until the end of the test and report
    // misuse of insert and remove signals as test failures.
    QAbstractItemModelTester shellTester(fixture.router.shellPages(),
                                         QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester topTester(fixture.router.topPages(),
                                       QAbstractItemModelTester::FailureReportingMode::QtTest);
    fixture.signIn(QStringLiteral("token"));
    fixture.router.go(QStringLiteral("/"));
    fixture.router.push(QStringLiteral("/chat/c1"));
    fixture.router.push(QStringLiteral("/settings"));
    fixture.router.push(QStringLiteral("/moderatoren"));
    // Trace: go("/") puts home on the shell stack, /chat/c1 adds a second shell page, and
    // /settings and /moderatoren go onto the top stack, giving 2 and 2.
    QCOMPARE(fixture.router.topPages()->count(), 2);
    QCOMPARE(fixture.router.shellPages()->count(), 2);
    const QModelIndex last = fixture.router.topPages()->index(1);
    QCOMPARE(last.data(RoutePageModel::PageRole).value<RoutePage *>()->path(),
             QStringLiteral("/moderatoren"));
    // Pop removes /moderatoren; pushing /events, a shell location, then clears /settings from the
    // top stack and adds a third shell page, giving 0 top and 3 shell.
    fixture.router.pop();
    fixture.router.push(QStringLiteral("/events"));
    QCOMPARE(fixture.router.topPages()->count(), 0);
    QCOMPARE(fixture.router.shellPages()->count(), 3);
    // A full-window location by go empties the shell stack.
    fixture.router.go(QStringLiteral("/qr-login"));
    QCOMPARE(fixture.router.shellPages()->count(), 0);
}

void TestRouter::notificationTaps_data()
{
    QTest::addColumn<QVariantMap>("tap");
    QTest::addColumn<QString>("location");

    // beer_map opens /locations, while beer_friends and friends both open home.
    QTest::newRow("drink map") << QVariantMap{{"action", "beer_map"}} << "/locations";
    QTest::newRow("drinking friends") << QVariantMap{{"action", "beer_friends"}} << "/";
    QTest::newRow("friends") << QVariantMap{{"action", "friends"}} << "/";
    // A chat tap builds the location with chatType (default direct), the name percent-encoded as
    // title, and returnTo=%2Fchats, in that order.
    QTest::newRow("chat with name containing &")
        << QVariantMap{{"action", "chat"}, {"chatId", "c1"}, {"chatName", "Punk & Bier"}}
        << "/chat/c1?chatType=direct&title=Punk%20%26%20Bier&returnTo=%2Fchats";
    QTest::newRow("chat with type, without name")
        << QVariantMap{{"action", "chat"}, {"chatId", "42"}, {"chatType", "group"}}
        << "/chat/42?chatType=group&returnTo=%2Fchats";
    // An empty name adds no title, and a slash in the id is encoded as %2F.
    QTest::newRow("chat id encoded") << QVariantMap{{"action", "chat"}, {"chatId", "a/b"}, {"chatName", ""}}
                                     << "/chat/a%2Fb?chatType=direct&returnTo=%2Fchats";
    // A missing or empty chat id falls back to /chats.
    QTest::newRow("chat without id") << QVariantMap{{"action", "chat"}} << "/chats";
    QTest::newRow("chat with empty id") << QVariantMap{{"action", "chat"}, {"chatId", ""}} << "/chats";
    // An unknown or missing action leaves the router on /friends, where the test started.
    QTest::newRow("unknown action") << QVariantMap{{"action", "gathering"}} << "/friends";
    QTest::newRow("no action") << QVariantMap{} << "/friends";
}

void TestRouter::notificationTaps()
{
    QFETCH(QVariantMap, tap);
    QFETCH(QString, location);

    RootViewFixture fixture;
    fixture.signIn(QStringLiteral("token"));
    fixture.router.go(QStringLiteral("/friends"));
    // The tap signal is emitted directly, as the notification source would.
    emit fixture.notifications.onTap(tap);
    QCOMPARE(fixture.router.location(), location);
    // Each of these taps leaves nothing to pop.
    QVERIFY(!fixture.router.canPop());
}

void TestRouter::streamerTapKeepsCurrentPageBelow()
{
    RootViewFixture fixture;
    fixture.signIn(QStringLiteral("token"));
    fixture.router.go(QStringLiteral("/chats"));
    // streamer_live pushes /moderatoren over the current page instead of replacing it, so a pop
    // returns to /chats.
    emit fixture.notifications.onTap({{QStringLiteral("action"), QStringLiteral("streamer_live")}});
    QCOMPARE(fixture.router.location(), QStringLiteral("/moderatoren"));
    fixture.router.pop();
    QCOMPARE(fixture.router.location(), QStringLiteral("/chats"));
}

void TestRouter::pushedPageCloses_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QVariant>("result");
    QTest::addColumn<QString>("location");

    // Only a pop can hand back a result; pages removed by go or by sign-out complete with an
    // invalid QVariant.
    QTest::newRow("popped with a result") << "pop" << QVariant(QStringLiteral("/tmp/photo.jpg")) << "/events";
    QTest::newRow("removed by go: no result") << "go" << QVariant() << "/chats";
    QTest::newRow("removed by sign-out: no result") << "sign-out" << QVariant() << "/qr-login";
}

void TestRouter::pushedPageCloses()
{
    QFETCH(QString, how);
    QFETCH(QVariant, result);

    RootViewFixture fixture;
    fixture.signIn(QStringLiteral("token"));
    fixture.router.go(QStringLiteral("/events"));
    Completions completions;
    count(pushPlaceholder(fixture.router, QStringLiteral("Camera")), completions);
    QPointer<RoutePage> page = fixture.router.currentPage();
    // A directly pushed page has no location but can still be popped.
    QVERIFY(!page->hasLocation());
    QVERIFY(fixture.router.canPop());
    // The page has no location: the one below still names where the user is.
    QCOMPARE(fixture.router.location(), QStringLiteral("/events"));

    if (how == QLatin1StringView("pop"))
        fixture.router.pop(result);
    else if (how == QLatin1StringView("go"))
        fixture.router.go(QStringLiteral("/chats"));
    else
        fixture.auth.setLoggedIn(false);
    // Compares against the "location" column of the current row.
    QTEST(fixture.router.location(), "location");
    // The task completes exactly once, whichever way the page closed.
    QTRY_COMPARE(completions.count, 1);
    QCOMPARE(completions.result, result);
    // The page object is destroyed after completion; the count is checked again so destruction
    // does not complete the task a second time.
    QTRY_VERIFY(!page);
    QCOMPARE(completions.count, 1);
}

void TestRouter::viewPushedPageOverShellClosesByEscape()
{
    // A zero splash lets the shell appear without waiting.
    RootViewFixture fixture(QStringLiteral("http://127.0.0.1:9"), {.splash = std::chrono::milliseconds(0)});
    fixture.signIn(QStringLiteral("token"));
    fixture.router.start();
    QQuickView view;
    QmlWarnings warnings(*view.engine());
    QVERIFY(fixture.show(view));
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // The rail item appears once the shell is on screen, so pushes after this land over a visible
    // shell.
    QTRY_VERIFY(findItem(view, QStringLiteral("rail")));

    Completions completions;
    count(pushPlaceholder(fixture.router, QStringLiteral("Camera")), completions);
    QQuickItem *page = nullptr;
    QTRY_VERIFY((page = findItem(view, QStringLiteral("Camera"))) && page->isVisible());
    // Above the shell, across the window under its strip.
    QCOMPARE(page->width(), 1280.0);
    QCOMPARE(page->height(), 720.0 - 45);

    // Escape closes a page without a location, and its task completes with no result.
    QTest::keyClick(&view, Qt::Key_Escape);
    QTRY_COMPARE(completions.count, 1);
    QVERIFY(!completions.result.isValid());
    QTRY_VERIFY(!findItem(view, QStringLiteral("Camera")));
    QCOMPARE(fixture.router.location(), QStringLiteral("/"));
    // Escape on a page with a location does not close it.
    QTest::keyClick(&view, Qt::Key_Escape);
    QCOMPARE(fixture.router.location(), QStringLiteral("/"));
    QCOMPARE(completions.count, 1);
    // Any QML warning raised during the test fails it, with the warning text as the message.
    QVERIFY2(warnings.warnings.isEmpty(), qPrintable(warnings.text()));
}

void TestRouter::back_data()
{
    QTest::addColumn<QStringList>("pushed");
    QTest::addColumn<QString>("fallback");
    QTest::addColumn<QString>("location");

    // With a page below, back pops, whether that page is full-window or on the shell.
    QTest::newRow("a page below: pops") << QStringList{"/events", "/settings"} << ""
                                        << "/events";
    QTest::newRow("a shell page below: pops") << QStringList{"/chats", "/chat/c1"} << ""
                                              << "/chats";
    // With nothing below and no fallback given, back goes home to "/".
    QTest::newRow("nothing below: home") << QStringList{"/chat/c1"} << ""
                                         << "/";
    // With nothing below, the given fallback is used instead of home.
    QTest::newRow("nothing below: the fallback given") << QStringList{"/events/punk-im-keller"} << "/events"
                                                       << "/events";
}

void TestRouter::back()
{
    QFETCH(QStringList, pushed);
    QFETCH(QString, fallback);

    RootViewFixture fixture;
    fixture.signIn(QStringLiteral("token"));
    // The first location by go, as a link from outside would open it; the rest pushed.
    fixture.router.go(pushed.first());
    for (const QString &location : pushed.mid(1))
        fixture.router.push(location);
    // An empty fallback column tests back() with no argument at all.
    if (fallback.isEmpty())
        fixture.router.back();
    else
        fixture.router.back(fallback);
    QTEST(fixture.router.location(), "location");
    // In every row back leaves nothing further to pop.
    QVERIFY(!fixture.router.canPop());
}

void TestRouter::routeStatesReachBothHosts()
{
    MemoryPreferences preferences;
    DesktopAuth auth(&preferences);
    DialogHost dialogs;
    SnackBarHost snackBars;
    // A one-route table built by hand, without the fixture, so the state factory can be checked
    // against these two hosts.
    RouteTable routes(
        {{.pattern = QStringLiteral("/"),
          .isPublic = true,
          .view = placeholderView,
          .inputs = [](const RouteParams &) { return QVariantMap(); },
          .makeState = [](const QVariantMap &, Router &, const PagePresenters &presenters) -> QObject * {
              // makeState reaches both presenters while the page is being built.
              presenters.snackBars.show(QStringLiteral("Gespeichert"), SnackBarHost::Kind::Success);
              presenters.dialogs.confirm({.title = QStringLiteral("Sicher?")});
              return new QObject;
          }}});
    Router router(std::move(routes), auth, {.dialogs = dialogs, .snackBars = snackBars});
    // "/" is public, so start opens it while signed out and runs makeState.
    router.start();
    QCOMPARE(snackBars.text(), QStringLiteral("Gespeichert"));
    QCOMPARE(dialogs.title(), QStringLiteral("Sicher?"));
    // Answers the pending confirm with false, closing the open dialog.
    dialogs.answer(dialogs.currentId(), false);
}

void TestRouter::onlyAPopTellsThePage_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("pops");

    QTest::newRow("popped") << "pop" << 1;
    QTest::newRow("removed by go") << "go" << 0;
    QTest::newRow("removed by sign-out") << "sign-out" << 0;
}

void TestRouter::onlyAPopTellsThePage()
{
    // A page state that counts the pops it hears.
    class PopCounter : public QObject, public PagePopHandler
    {
    public:
        // Called only when the router pops this page.
        void pagePopped() override { ++pops; }
        int pops = 0;
    };
    QFETCH(QString, how);

    RootViewFixture fixture;
    QPointer<PopCounter> state = new PopCounter;
    Completions completions;
    pushOverEvents(fixture, state, completions);

    // Only a pop calls pagePopped; go and sign-out close the page without it.
    if (how == QLatin1StringView("pop"))
        fixture.router.pop();
    else if (how == QLatin1StringView("go"))
        fixture.router.go(QStringLiteral("/chats"));
    else
        fixture.auth.setLoggedIn(false);
    // Right after the navigation the state still exists, so its count can be read before it is
    // destroyed.
    QVERIFY(state);
    QTEST(state->pops, "pops");
    QTRY_COMPARE(completions.count, 1);
    QTRY_VERIFY(!state);
}

// A page state hears each change between on screen and covered, and nothing once it closes.
void TestRouter::pageHearsWhenCoveredAndShown()
{
    // Records every pageShownChanged value in order.
    class ShownLog : public QObject, public PageShownHandler
    {
    public:
        void pageShownChanged(bool shown) override { heard.append(shown); }
        QList<bool> heard;
    };

    RootViewFixture fixture;
    QPointer<ShownLog> state = new ShownLog;
    Completions completions;
    pushOverEvents(fixture, state, completions);
    // Pushing the page reports it shown once.
    QCOMPARE(state->heard, QList<bool>{true});

    // Covering it with another page reports false, and the pop that uncovers it reports true.
    fixture.router.push(QStringLiteral("/settings"));
    QCOMPARE(state->heard, (QList<bool>{true, false}));
    fixture.router.pop();
    QCOMPARE(state->heard, (QList<bool>{true, false, true}));
    // Closed by another navigation, it hears nothing more.
    fixture.router.go(QStringLiteral("/events"));
    QVERIFY(state);
    QCOMPARE(state->heard, (QList<bool>{true, false, true}));
    QTRY_COMPARE(completions.count, 1);
}

// Creates the application object and runs each private slot in order, feeding each test the rows
// of its _data slot.
QTEST_MAIN(TestRouter)
#include "tst_router.moc"
