/*
 * Tests the desktop shell: how router paths set the rail selection, the active chat, the events
 * list and the right panel; how chat locations are built and decoded; the rail model; the
 * attended-event set started after the first frame; sign-out and signing in again through the
 * dialog host; and the title bar, snack bar and dialog queues. The "view" tests show the fixture
 * in a QQuickView, find items by object name, click them, and fail on any QML warning. One test
 * server and one radio are shared by all tests: initTestCase installs the radio and puts the
 * shared API client into the app-wide container, and init resets the server before each test.
 */
#include "api/api_client.h"
#include "app/app_context.h"
#include "app/desktop_shell_state.h"
#include "app_radio.h"
#include "fake_audio_streams.h"
#include "manual_timer.h"
#include "navigation/route_page.h"
#include "platform/session_keys.h"
#include "providers/app_providers.h"
#include "providers/radio_notifier.h"
#include "qml_test_setup.h"
#include "root_view_fixture.h"
#include "services/radio/radio_audio_handler.h"
#include "stepped_animation_driver.h"
#include "test_server.h"
#include "theme/app_icons.h"
#include "widgets/radio_full_player.h"

#include <QAbstractItemModelTester>
#include <QJsonDocument>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>

#include <cmath>

using namespace std::chrono_literals;

using RightPanelMode = DesktopShellState::RightPanelMode;
using RailRole = RailDestinationModel::Role;

// The desktop shell's rules, its sign-out and first-frame start, and its frame on screen.
class TestShell : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The server has to be running before the AppServer is built from its base URL, and the
        // ApiClient is built on that AppServer.
        QVERIFY2(m_server.start(), qPrintable(m_server.errorText()));
        m_appServer = std::make_unique<AppServer>(m_network, nullptr, m_server.baseUrl());
        m_api = std::make_unique<ApiClient>(*m_appServer);
        // Pages opened over the shell show the radio's button, read through the app-wide container.
        installRadio(*m_api, m_radioHandler, &m_radioPreferences, m_server.baseUrl());
        // So do the band and venue pages.
        AppContext::providers().overrideWithValue(apiClientProvider, *m_api);
    }
    // Clears the server's queued answers and recorded requests so each test counts only its own.
    void init() { m_server.reset(); }

    void pathRules_data();
    void pathRules();
    void openChatLocation_data();
    void openChatLocation();
    void openedChatReachesThePage();
    void chatIdHoldingAnEscapeOpensThatChat();
    void selectedEventOpensItsPage();
    void railDestinations();
    void railIcons_data();
    void railIcons();
    void railModelStaysConsistent();
    void firstFrameLoadsAttendedEvents_data();
    void firstFrameLoadsAttendedEvents();
    void signOutCancelled();
    void signOutConfirmed();
    void signInAgainAfterARefusal_data();
    void signInAgainAfterARefusal();
    void viewSessionRefusedBar();
    void titleBarFollowsTheWindow();
    void snackBarsOneAfterAnother();
    void confirmDialogsOneAfterAnother();
    void viewLayout();
    void viewSignOutDialogClosedByEscape();
    void viewSignOutSaysWhatIsLost_data();
    void viewSignOutSaysWhatIsLost();
    void viewSplashSwallowsClicksUntilItFades();
    void viewPlayerOpensOnTheSelectedPage();
    void viewPlayerCloses_data();
    void viewPlayerCloses();
    void viewSignOutRemovesThePlayer();
    void viewQuickSwipesWhilePlaying();

private:
    // The radio lives in the app-wide container that installRadio filled, so every test and every
    // view works on the same notifier.
    static RadioNotifier &radio() { return *AppContext::providers().read(radioProvider).value(); }
    // Signs in, shows the root view on "/" and gives its shell the tests' radio.
    bool showShell(RootViewFixture &fixture, QQuickView &view);
    // Taps the mini bar and waits for the full player to be in place.
    static bool openPlayer(QQuickView &view);

    TestServer m_server;
    QNetworkAccessManager m_network;
    std::unique_ptr<AppServer> m_appServer;
    std::unique_ptr<ApiClient> m_api;
    MemoryPreferences m_radioPreferences;
    // Owned by the handler.
    FakeAudioStreamPlayer *m_radioPlayer = new FakeAudioStreamPlayer(QStringLiteral("ua"));
    RadioAudioHandler m_radioHandler{std::unique_ptr<AudioStreamPlayer>(m_radioPlayer)};
};

void TestShell::pathRules_data()
{
    // The rail index follows the section: 0 for "/" and "/friends", 1 for events and band pages, 2
    // for venues, 3 for the chat list and any conversation. RunningCalls shows only on "/", and
    // ActiveChat only under "/chat/<id>".
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("activeChat");
    QTest::addColumn<bool>("eventsList");
    QTest::addColumn<QString>("eventSlug");
    QTest::addColumn<RightPanelMode>("rightPanel");

    QTest::newRow("home") << "/" << 0 << "" << false << "" << RightPanelMode::RunningCalls;
    QTest::newRow("friends") << "/friends" << 0 << "" << false << "" << RightPanelMode::Context;
    QTest::newRow("events") << "/events" << 1 << "" << true << "" << RightPanelMode::Context;
    QTest::newRow("event page") << "/events/punk-im-bunker" << 1 << "" << true << "punk-im-bunker"
                                << RightPanelMode::Context;
    QTest::newRow("band page") << "/bands/x" << 1 << "" << true << "" << RightPanelMode::Context;
    QTest::newRow("venues") << "/locations" << 2 << "" << false << "" << RightPanelMode::Context;
    QTest::newRow("venue page") << "/locations/21" << 2 << "" << false << "" << RightPanelMode::Context;
    QTest::newRow("chats") << "/chats" << 3 << "" << false << "" << RightPanelMode::Context;
    QTest::newRow("conversation") << "/chat/x" << 3 << "x" << false << "" << RightPanelMode::ActiveChat;
    QTest::newRow("chat details") << "/chat/x/detail" << 3 << "x" << false << ""
                                  << RightPanelMode::ActiveChat;
    // Decoded, as the conversation receives it.
    QTest::newRow("encoded chat id") << "/chat/a%2Fb%20c%25" << 3 << "a/b c%" << false << ""
                                     << RightPanelMode::ActiveChat;
}

void TestShell::pathRules()
{
    QFETCH(QString, path);
    QFETCH(int, selected);
    QFETCH(QString, activeChat);
    QFETCH(bool, eventsList);
    QFETCH(QString, eventSlug);
    QFETCH(RightPanelMode, rightPanel);

    // Through the router, as the shell sees its path.
    RootViewFixture fixture;
    // Each test signs in before navigating and then reads the shell that the root view holds for
    // the current path.
    fixture.signIn(QStringLiteral("token"));
    fixture.router.go(path);
    DesktopShellState *shell = fixture.root->shell();
    QVERIFY(shell);
    QCOMPARE(shell->path(), path);
    QCOMPARE(shell->selectedIndex(), selected);
    QCOMPARE(shell->activeChatIdText(), activeChat);
    // The static helper agrees with the shell: it finds an id exactly when the row expects a
    // non-empty active chat.
    QCOMPARE(DesktopShellState::activeChatIdFromPath(path).has_value(), !activeChat.isEmpty());
    QCOMPARE(shell->showEventsList(), eventsList);
    QCOMPARE(shell->selectedEventSlugText(), eventSlug);
    QCOMPARE(shell->rightPanelMode(), rightPanel);
}

void TestShell::openChatLocation_data()
{
    QTest::addColumn<QString>("chatId");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("chatType");
    QTest::addColumn<QVariant>("avatarUrl");
    QTest::addColumn<QString>("location");

    // The title and chatType are always in the query, and avatarUrl only when one is given. Values
    // are percent-encoded: "&" becomes %26, a space %20, "/" %2F and ":" %3A.
    QTest::newRow("with avatar") << "c1"
                                 << "Punk & Bier"
                                 << "group" << QVariant(QStringLiteral("https://x.example/a b.png"))
                                 << "/chat/c1?title=Punk%20%26%20Bier&chatType=group"
                                    "&avatarUrl=https%3A%2F%2Fx.example%2Fa%20b.png";
    QTest::newRow("without avatar") << "c2"
                                    << "Alice"
                                    << "direct" << QVariant() << "/chat/c2?title=Alice&chatType=direct";
    // An empty title still appears as "title=", and the id is encoded in the path as well ("a/b"
    // becomes "a%2Fb").
    QTest::newRow("id and type encoded") << "a/b"
                                         << ""
                                         << "x&y" << QVariant() << "/chat/a%2Fb?title=&chatType=x%26y";
}

void TestShell::openChatLocation()
{
    QFETCH(QString, chatId);
    QFETCH(QString, title);
    QFETCH(QString, chatType);
    QFETCH(QVariant, avatarUrl);
    QFETCH(QString, location);

    // An invalid avatar variant becomes nullopt, which leaves avatarUrl out of the location.
    const OpenChatArgs args{.chatId = chatId,
                            .title = title,
                            .avatarUrl =
                                avatarUrl.isValid() ? std::optional(avatarUrl.toString()) : std::nullopt,
                            .chatType = chatType};
    QCOMPARE(DesktopShellState::openChatLocation(args), location);
}

void TestShell::openedChatReachesThePage()
{
    RootViewFixture fixture;
    fixture.signIn(QStringLiteral("token"));
    fixture.router.go(QStringLiteral("/chats"));
    fixture.root->shell()->openChat({.chatId = QStringLiteral("a/b"),
                                     .title = QStringLiteral("Punk & Bier"),
                                     .avatarUrl = QStringLiteral("https://x.example/a.png"),
                                     .chatType = QStringLiteral("group")});
    // The page receives the decoded values plus showBack true.
    QCOMPARE(fixture.router.currentPage()->inputs(), (QVariantMap{{"chatId", "a/b"},
                                                                  {"title", "Punk & Bier"},
                                                                  {"chatType", "group"},
                                                                  {"avatarUrl", "https://x.example/a.png"},
                                                                  {"showBack", true}}));
    // The shell's active chat is the id the page received.
    QCOMPARE(fixture.root->shell()->activeChatIdText(), QStringLiteral("a/b"));
    // Nothing can be popped after moving from /chats to the conversation, so the conversation
    // replaced the list rather than stacking on it.
    QVERIFY(!fixture.router.canPop());
}

void TestShell::chatIdHoldingAnEscapeOpensThatChat()
{
    // "%41" is part of the id: decoded twice, it would read "roomA", another room.
    RootViewFixture fixture;
    fixture.signIn(QStringLiteral("token"));
    fixture.router.go(QStringLiteral("/chats"));
    DesktopShellState *shell = fixture.root->shell();
    QVERIFY(shell);
    shell->openChat({.chatId = QStringLiteral("room%41"),
                     .title = QStringLiteral("Prozent"),
                     .avatarUrl = std::nullopt,
                     .chatType = QStringLiteral("group")});
    // The "%" of the id is written as %25, so a single decode of "room%2541" gives back "room%41".
    QCOMPARE(fixture.router.location(), QStringLiteral("/chat/room%2541?title=Prozent&chatType=group"));
    QCOMPARE(fixture.router.currentPage()->inputs().value(QStringLiteral("chatId")).toString(),
             QStringLiteral("room%41"));
    QCOMPARE(shell->activeChatIdText(), QStringLiteral("room%41"));
    // The members panel and the chat split receive the same undecoded-twice id as the page.
    QCOMPARE(shell->membersPanel()->chatId(), QStringLiteral("room%41"));
    QCOMPARE(shell->chatSplit()->selectedChatId(), QStringLiteral("room%41"));
}

void TestShell::selectedEventOpensItsPage()
{
    RootViewFixture fixture;
    fixture.signIn(QStringLiteral("token"));
    fixture.router.go(QStringLiteral("/events"));
    // Selecting an event navigates to "/events/<slug>", and the shell reads the slug back from
    // that path.
    fixture.root->shell()->selectEvent(QStringLiteral("101"));
    QCOMPARE(fixture.router.location(), QStringLiteral("/events/101"));
    QCOMPARE(fixture.root->shell()->selectedEventSlugText(), QStringLiteral("101"));
}

void TestShell::railDestinations()
{
    RootViewFixture fixture;
    fixture.signIn(QStringLiteral("token"));
    fixture.router.go(QStringLiteral("/"));
    DesktopShellState *shell = fixture.root->shell();
    QSignalSpy pathChanged(shell, &DesktopShellState::pathChanged);
    const QStringList expected{"/", "/events", "/locations", "/chats"};
    // The loop counts down from 3 while the shell stands on "/", so every selection changes the
    // path, including the last one back to "/". That gives exactly four pathChanged signals.
    for (int index = 3; index >= 0; --index) {
        shell->selectDestination(index);
        QCOMPARE(fixture.router.location(), expected.at(index));
        QCOMPARE(shell->selectedIndex(), index);
    }
    QCOMPARE(pathChanged.count(), 4);
    // Moving between rail destinations keeps the same shell object.
    QCOMPARE(fixture.root->shell(), shell);

    // Settings opens over the shell: the router moves to /settings, but the shell's own path stays
    // "/".
    shell->openSettings();
    QCOMPARE(fixture.router.location(), QStringLiteral("/settings"));
    QCOMPARE(shell->path(), QStringLiteral("/"));
}

void TestShell::railIcons_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<bool>("outlineOnly");
    QTest::addColumn<bool>("selected");

    // A selected destination shows its filled icon. An unselected Chats shows messageOutline,
    // while an unselected Events or Home keeps the filled icon with outlineOnly set.
    QTest::newRow("chats selected") << "/chats" << 3 << AppIcons::message() << false << true;
    QTest::newRow("chats not selected") << "/events" << 3 << AppIcons::messageOutline() << false << false;
    // "/bands/x" selects Events and "/friends" selects Home, following the same section rule as
    // pathRules.
    QTest::newRow("events selected") << "/bands/x" << 1 << AppIcons::calendar() << false << true;
    // The icon font has no outlined calendar: the filled one is drawn as an outline.
    QTest::newRow("events not selected") << "/chat/c1" << 1 << AppIcons::calendar() << true << false;
    QTest::newRow("home not selected") << "/locations" << 0 << AppIcons::home() << true << false;
    QTest::newRow("home selected") << "/friends" << 0 << AppIcons::home() << false << true;
}

void TestShell::railIcons()
{
    QFETCH(QString, path);
    QFETCH(int, row);
    QFETCH(QString, icon);
    QFETCH(bool, outlineOnly);
    QFETCH(bool, selected);

    // The selection moves with the path inside one shell.
    RootViewFixture fixture;
    fixture.signIn(QStringLiteral("token"));
    // Going to /chats first means the selection then moves within one existing shell rather than
    // starting in a fresh one.
    fixture.router.go(QStringLiteral("/chats"));
    fixture.router.go(path);
    const RailDestinationModel *rail = fixture.root->shell()->destinations();
    QStringList labels;
    for (int i = 0; i < rail->rowCount(); ++i)
        labels.append(rail->index(i).data(RailRole::LabelRole).toString());
    QCOMPARE(labels, (QStringList{"Home", "Events", "Orte", "Chats"}));
    const QModelIndex destination = rail->index(row);
    QCOMPARE(destination.data(RailRole::IconRole).toString(), icon);
    QCOMPARE(destination.data(RailRole::OutlineOnlyRole).toBool(), outlineOnly);
    QCOMPARE(destination.data(RailRole::SelectedRole).toBool(), selected);
}

void TestShell::railModelStaysConsistent()
{
    RailDestinationModel model;
    // The tester checks every signal the model emits for consistency throughout the test, and
    // reports problems as test failures.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // The selection is set while there are no rows yet; it still applies once the destinations
    // arrive.
    model.setSelectedRow(1);
    // Each destination is given as label, location, icon and outline icon; the first one has no
    // outline icon.
    model.setDestinations({{"Eins", "/eins", "e", {}}, {"Zwei", "/zwei", "z", "z-outline"}});
    QVERIFY(model.index(1).data(RailRole::SelectedRole).toBool());
    QCOMPARE(model.location(1), QStringLiteral("/zwei"));
    // A row past the end gives an empty location.
    QCOMPARE(model.location(2), QString());

    model.setSelectedRow(0);
    // Moving the selection from 1 to 0 emits dataChanged twice: first for the row left, then for
    // the row entered.
    QCOMPARE(changed.count(), 2);
    QCOMPARE(changed.at(0).at(0).value<QModelIndex>().row(), 1);
    QCOMPARE(changed.at(1).at(0).value<QModelIndex>().row(), 0);
    // Row 1 is now unselected, so it reports its outline icon.
    QCOMPARE(model.index(1).data(RailRole::IconRole).toString(), QStringLiteral("z-outline"));
    model.setSelectedRow(0);
    // Selecting the row that is already selected emits nothing.
    QCOMPARE(changed.count(), 2);

    model.setSelectedRow(-1);
    // Clearing the selection with -1 emits one more change, for the row that was selected.
    QCOMPARE(changed.count(), 3);
    model.setDestinations({});
    QCOMPARE(model.rowCount(), 0);
}

void TestShell::firstFrameLoadsAttendedEvents_data()
{
    // The attended-event set is requested only for a non-empty stored token; an empty or missing
    // token requests nothing.
    QTest::addColumn<QVariant>("token");
    QTest::addColumn<bool>("requested");

    QTest::newRow("token") << QVariant(QStringLiteral("test-token-alice")) << true;
    QTest::newRow("empty token") << QVariant(QString()) << false;
    QTest::newRow("no token") << QVariant() << false;
}

void TestShell::firstFrameLoadsAttendedEvents()
{
    QFETCH(QVariant, token);
    QFETCH(bool, requested);

    RootViewFixture fixture(m_server.baseUrl());
    // The flag is set directly rather than through signIn, so the stored token can be absent or
    // empty.
    fixture.auth.setLoggedIn(true);
    if (token.isValid())
        fixture.preferences.setString(SessionKeys::token, token.toString());
    // ownName trims the name and lower-cases it: "  Ali CE " becomes "ali ce", keeping the inner
    // space.
    fixture.preferences.setString(SessionKeys::beerDisplayName, QStringLiteral("  Ali CE "));
    fixture.router.go(QStringLiteral("/"));
    DesktopShellState *shell = fixture.root->shell();
    // With no window shown, the first-frame hook is called by hand.
    shell->afterFirstFrame();
    QCOMPARE(shell->ownName(), QStringLiteral("ali ce"));

    const QString path = QStringLiteral("/api/event-rsvp-list");
    if (requested) {
        // The ids from the server's answer are stored as JSON array text.
        QTRY_COMPARE(fixture.preferences.getString(QStringLiteral("rsvp_event_ids")),
                     QStringLiteral("[\"101\",\"103\"]"));
        // The holder's own start and the shell both ask.
        QTRY_COMPARE(m_server.requests(path).size(), 2);
        // The first request carries the stored token as a Bearer authorization header.
        QCOMPARE(m_server.requests(path).first()[u"headers"][u"authorization"].toString(),
                 QStringLiteral("Bearer test-token-alice"));
    } else {
        // Without a token the attended-event set is not even made.
        QVERIFY(!fixture.container.isAlive(rsvpProvider));
        QCOMPARE(m_server.requests(path).size(), 0);
        QVERIFY(!fixture.preferences.containsKey(QStringLiteral("rsvp_event_ids")));
    }
    // Every request the server received met the test server's contract checks.
    QVERIFY(m_server.contractFailures().isEmpty());
}

void TestShell::signOutCancelled()
{
    RootViewFixture fixture;
    fixture.signIn(QStringLiteral("token"));
    fixture.router.go(QStringLiteral("/chats"));
    fixture.root->shell()->confirmLogout();
    DialogHost *dialogs = fixture.root->dialogs();
    QVERIFY(dialogs->open());
    QCOMPARE(dialogs->title(), QStringLiteral("Abmelden?"));
    QCOMPARE(dialogs->text(), QStringLiteral("Von diesem Computer ausloggen?"));
    QCOMPARE(dialogs->cancelLabel(), QStringLiteral("Abbrechen"));
    QCOMPARE(dialogs->confirmLabel(), QStringLiteral("Abmelden"));

    // Answering with the current id and false closes the dialog. processEvents lets any queued
    // continuation run before the test checks that nothing changed.
    dialogs->answer(dialogs->currentId(), false);
    QVERIFY(!dialogs->open());
    QCoreApplication::processEvents();
    QVERIFY(fixture.auth.loggedIn());
    QCOMPARE(fixture.preferences.getString(QStringLiteral("chat_jwt")), QStringLiteral("token"));
    QCOMPARE(fixture.router.location(), QStringLiteral("/chats"));
}

void TestShell::signOutConfirmed()
{
    RootViewFixture fixture;
    fixture.signIn(QStringLiteral("token"));
    // Several session and drink keys are seeded next to the device id, the chat display name, a
    // notification level and the attended-event ids.
    for (const char *key :
         {"chat_user_id", "beer_client_id", "beer_display_name", "chat_avatar_url", "chat_draft_c1",
          "device_id", "chat_display_name", "notif_direct", "rsvp_event_ids"})
        fixture.preferences.setString(QString::fromLatin1(key), QStringLiteral("x"));
    fixture.router.go(QStringLiteral("/"));
    // A chat page is pushed over "/" so that the later canPop check shows the whole stack was
    // replaced by /qr-login.
    fixture.router.push(QStringLiteral("/chat/c1"));
    fixture.root->shell()->confirmLogout();
    DialogHost *dialogs = fixture.root->dialogs();
    dialogs->answer(dialogs->currentId(), true);

    // Sign-out completes asynchronously after the confirm, so the test retries until the flag
    // drops.
    QTRY_VERIFY(!fixture.auth.loggedIn());
    QCOMPARE(fixture.router.location(), QStringLiteral("/qr-login"));
    QVERIFY(!fixture.router.canPop());
    QStringList kept = fixture.preferences.keys();
    kept.sort();
    // Only these four keys survive: the token, user id, drink keys, avatar and drafts are all
    // gone.
    QCOMPARE(kept, (QStringList{"chat_display_name", "device_id", "notif_direct", "rsvp_event_ids"}));
}

void TestShell::signInAgainAfterARefusal_data()
{
    QTest::addColumn<qsizetype>("queued");
    QTest::addColumn<QString>("question");
    // The question uses the singular for one unsent text and the plural for two. With nothing
    // queued, no question is asked.
    QTest::newRow("nothing queued") << qsizetype(0) << QString();
    QTest::newRow("one text queued") << qsizetype(1)
                                     << QStringLiteral("1 ungesendete Nachricht geht dabei verloren.");
    QTest::newRow("two texts queued")
        << qsizetype(2) << QStringLiteral("2 ungesendete Nachrichten gehen dabei verloren.");
}

// "Neu anmelden" after the server refused the session: with unsent texts it asks first, and
// "Abbrechen" changes nothing; then the sign-out, the QR sign-in, and the refusal is over.
void TestShell::signInAgainAfterARefusal()
{
    QFETCH(qsizetype, queued);
    QFETCH(QString, question);
    RootViewFixture fixture;
    fixture.signIn(QStringLiteral("token"));
    fixture.router.go(QStringLiteral("/chats"));
    DesktopShellState *shell = fixture.root->shell();
    QSignalSpy refusedChanged(shell, &DesktopShellState::sessionRefusedChanged);
    QVERIFY(!shell->sessionRefused());
    // Reporting a refusal for the stored token marks the session refused and emits one change.
    fixture.refusal.report(QStringLiteral("token"));
    QVERIFY(shell->sessionRefused());
    QCOMPARE(refusedChanged.size(), 1);

    // The queue size is read when signInAgain runs, so setting it after the refusal is enough.
    fixture.queuedTexts = queued;
    DialogHost *dialogs = fixture.root->dialogs();
    // Cancelling the question leaves the token, the location and the refusal as they were.
    if (queued > 0) {
        shell->signInAgain();
        QVERIFY(dialogs->open());
        QCOMPARE(dialogs->text(), question);
        QCOMPARE(dialogs->cancelLabel(), QStringLiteral("Abbrechen"));
        QCOMPARE(dialogs->confirmLabel(), QStringLiteral("Trotzdem abmelden"));
        dialogs->answer(dialogs->currentId(), false);
        QCoreApplication::processEvents();
        QVERIFY(fixture.auth.loggedIn());
        QCOMPARE(fixture.preferences.getString(QStringLiteral("chat_jwt")), QStringLiteral("token"));
        QCOMPARE(fixture.router.location(), QStringLiteral("/chats"));
        QVERIFY(shell->sessionRefused());
    }

    // On the second try the question is confirmed, or, with nothing queued, no dialog opens at
    // all.
    shell->signInAgain();
    if (queued > 0)
        dialogs->answer(dialogs->currentId(), true);
    else
        QVERIFY(!dialogs->open());
    QTRY_VERIFY(!fixture.auth.loggedIn());
    QCOMPARE(fixture.router.location(), QStringLiteral("/qr-login"));
    // The token key is removed, and the refusal is over once the QR sign-in page is reached.
    QVERIFY(!fixture.preferences.getString(QStringLiteral("chat_jwt")));
    QVERIFY(!fixture.session.sessionRefused());
}

// The lasting bar shows while the session is refused; its button starts the new sign-in.
void TestShell::viewSessionRefusedBar()
{
    // A zero-length splash lets clicks reach the shell as soon as it is shown.
    RootViewFixture fixture(m_server.baseUrl(), {.splash = std::chrono::milliseconds(0)});
    fixture.signIn(QStringLiteral("test-token-alice"));
    fixture.router.start();
    QQuickView view;
    QmlWarnings warnings(*view.engine());
    QVERIFY(fixture.show(view));
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTRY_VERIFY(findItem(view, QStringLiteral("rail")));
    // The bar is part of the shell from the start but stays hidden while the session is accepted.
    QVERIFY(!findItem(view, QStringLiteral("sessionRefusedBar"))->isVisible());

    fixture.refusal.report(QStringLiteral("test-token-alice"));
    QTRY_VERIFY(findItem(view, QStringLiteral("sessionRefusedBar"))->isVisible());
    clickItem(view, findItem(view, QStringLiteral("signInAgainButton")));
    QTRY_COMPARE(fixture.router.location(), QStringLiteral("/qr-login"));
    QVERIFY(!fixture.auth.loggedIn());
    QVERIFY2(warnings.warnings.isEmpty(), qPrintable(warnings.text()));
}

void TestShell::titleBarFollowsTheWindow()
{
    // The frame reads the maximized state from the control it is built with; its tooltip reads
    // "Wiederherstellen" while maximized and "Maximieren" otherwise.
    FakeWindowControl control;
    control.maximized = true;
    WindowFrameState frame(&control);
    QCOMPARE(frame.maximizeTooltip(), QStringLiteral("Wiederherstellen"));

    QSignalSpy changed(&frame, &WindowFrameState::maximizedChanged);
    // A change made on the control itself reaches the frame's tooltip and signal, and it is not
    // recorded among the frame's calls.
    control.setMaximized(false); // e.g. a system gesture
    QCOMPARE(frame.maximizeTooltip(), QStringLiteral("Maximieren"));
    QCOMPARE(changed.count(), 1);

    frame.toggleMaximize();
    QCOMPARE(frame.maximizeTooltip(), QStringLiteral("Wiederherstellen"));
    frame.startResize(Qt::LeftEdge); // nothing to resize while maximised
    frame.toggleMaximize();
    frame.startResize(Qt::LeftEdge);
    frame.minimize();
    frame.close();
    // Only one startResize is recorded: the one made while maximized was dropped, and the one
    // after the second toggle went through.
    QCOMPARE(control.calls,
             (QStringList{"toggleMaximized", "toggleMaximized",
                          QStringLiteral("startResize(%1)").arg(int(Qt::LeftEdge)), "minimize", "close"}));
}

void TestShell::snackBarsOneAfterAnother()
{
    SnackBarHost host;
    QSignalSpy changed(&host, &SnackBarHost::currentChanged);
    // The second message waits until the first one's 50 ms are over. The host shows it with the
    // error flag and hides once its 400 ms end.
    host.show(QStringLiteral("Gespeichert"), false, std::chrono::milliseconds(50));
    host.show(QStringLiteral("Fehler 500"), true, std::chrono::milliseconds(400));
    QVERIFY(host.visible());
    QCOMPARE(host.text(), QStringLiteral("Gespeichert"));
    QVERIFY(!host.error());
    QTRY_COMPARE(host.text(), QStringLiteral("Fehler 500"));
    QVERIFY(host.error());
    QTRY_VERIFY(!host.visible());
    QCOMPARE(changed.count(), 3);
}

void TestShell::confirmDialogsOneAfterAnother()
{
    DialogHost host;
    std::optional<bool> first;
    std::optional<bool> second;
    // Both dialogs are queued; then() records each answer when its promise settles.
    host.confirm({.title = QStringLiteral("Eins")}).then([&first](bool answer) { first = answer; });
    host.confirm({.title = QStringLiteral("Zwei")}).then([&second](bool answer) { second = answer; });
    QCOMPARE(host.title(), QStringLiteral("Eins"));
    const int firstId = host.currentId();
    host.answer(firstId, true);
    QCOMPARE(host.title(), QStringLiteral("Zwei"));
    // An answer carrying the id of the dialog already closed is ignored, so "Zwei" stays open.
    host.answer(firstId, true); // a late answer to the closed dialog
    QCOMPARE(host.title(), QStringLiteral("Zwei"));
    host.answer(host.currentId(), false);
    QVERIFY(!host.open());
    // The continuations run after answer() returns, so the recorded values are awaited.
    QTRY_COMPARE(first, std::optional(true));
    QTRY_COMPARE(second, std::optional(false));
}

void TestShell::viewLayout()
{
    RootViewFixture fixture(m_server.baseUrl(), {.splash = std::chrono::milliseconds(0)});
    fixture.signIn(QStringLiteral("test-token-alice"));
    fixture.router.start();
    QQuickView view;
    QmlWarnings warnings(*view.engine());
    QVERIFY(fixture.show(view));
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    // A missing item gives -1, so QTRY_COMPARE keeps retrying instead of dereferencing null.
    auto widthOf = [&view](const char *name) {
        QQuickItem *item = findItem(view, QString::fromLatin1(name));
        return item ? item->width() : -1.0;
    };
    QTRY_COMPARE(widthOf("rail"), 64.0);
    QCOMPARE(widthOf("leftColumn"), 360.0);
    QCOMPARE(widthOf("rightPanel"), 320.0);
    // The centre takes what is left of the 1280 wide window: 1280 - 64 - 360 - 320 - 3 = 533.
    QCOMPARE(widthOf("centre"), 1280.0 - 64 - 360 - 320 - 3);
    // The rail starts 45 units down, below the window strip. The settings screen later gets the
    // remaining 720 - 45 = 675 of height.
    QCOMPARE(findItem(view, QStringLiteral("rail"))->mapToScene({0, 0}).y(), 45.0);
    QVERIFY(findItem(view, QStringLiteral("HomeScreen"))->isVisible());
    QVERIFY(findItem(view, QStringLiteral("runningCalls"))->isVisible());
    QVERIFY(findItem(view, QStringLiteral("chatList"))->isVisible());

    // The first frame started the attended-event set.
    QTRY_VERIFY(!m_server.requests(QStringLiteral("/api/event-rsvp-list")).isEmpty());

    // Clicking "Events" on the rail.
    clickItem(view, findItem(view, QStringLiteral("destination1")));
    QCOMPARE(fixture.router.location(), QStringLiteral("/events"));
    // The rail's selected property follows through a binding, so it is awaited.
    QTRY_VERIFY(findItem(view, QStringLiteral("destination1"))->property("selected").toBool());
    QVERIFY(!findItem(view, QStringLiteral("destination0"))->property("selected").toBool());
    QTRY_VERIFY(findItem(view, QStringLiteral("eventsList"))->isVisible());
    QTRY_VERIFY(findItem(view, QStringLiteral("context"))->isVisible());

    // Settings over the shell, under the window strip, and back.
    clickItem(view, findItem(view, QStringLiteral("settingsButton")));
    QCOMPARE(fixture.router.location(), QStringLiteral("/settings"));
    QTRY_VERIFY(findItem(view, QStringLiteral("ProfileSettingsScreen")));
    QCOMPARE(findItem(view, QStringLiteral("ProfileSettingsScreen"))->height(), 720.0 - 45);
    fixture.router.pop();
    QTRY_VERIFY(!findItem(view, QStringLiteral("ProfileSettingsScreen")));
    QVERIFY2(warnings.warnings.isEmpty(), qPrintable(warnings.text()));
}

void TestShell::viewSignOutDialogClosedByEscape()
{
    RootViewFixture fixture(m_server.baseUrl(), {.splash = std::chrono::milliseconds(0)});
    fixture.signIn(QStringLiteral("test-token-alice"));
    fixture.router.start();
    QQuickView view;
    QmlWarnings warnings(*view.engine());
    QVERIFY(fixture.show(view));
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    QTRY_VERIFY(findItem(view, QStringLiteral("logoutButton")));
    clickItem(view, findItem(view, QStringLiteral("logoutButton")));
    QVERIFY(fixture.root->dialogs()->open());
    QQuickItem *confirm = nullptr;
    // The same confirm item is used again for the second dialog below.
    QTRY_VERIFY((confirm = findItem(view, QStringLiteral("confirmButton"))) && confirm->isVisible());

    // Escape closes the dialog as a cancel: the user stays signed in on "/".
    QTest::keyClick(&view, Qt::Key_Escape);
    QTRY_VERIFY(!fixture.root->dialogs()->open());
    QCoreApplication::processEvents();
    QVERIFY(fixture.auth.loggedIn());
    QCOMPARE(fixture.router.location(), QStringLiteral("/"));

    // Once more, confirmed this time.
    clickItem(view, findItem(view, QStringLiteral("logoutButton")));
    // The test waits for the button to be both visible and enabled, so the click lands on a live
    // button.
    QTRY_VERIFY(confirm->isVisible() && confirm->isEnabled());
    clickItem(view, confirm);
    QTRY_VERIFY(!fixture.auth.loggedIn());
    QCOMPARE(fixture.router.location(), QStringLiteral("/qr-login"));
    QTRY_VERIFY(findItem(view, QStringLiteral("QrLoginScreen")));
    QVERIFY2(warnings.warnings.isEmpty(), qPrintable(warnings.text()));
}

void TestShell::viewSignOutSaysWhatIsLost_data()
{
    QTest::addColumn<qsizetype>("queued");
    QTest::addColumn<QString>("question");
    // With texts queued, their count is added to the usual question on a second line.
    QTest::newRow("nothing queued") << qsizetype(0) << QStringLiteral("Von diesem Computer ausloggen?");
    QTest::newRow("two texts queued") << qsizetype(2)
                                      << QStringLiteral("Von diesem Computer ausloggen?\n"
                                                        "2 ungesendete Nachrichten gehen dabei verloren.");
}

// The rail's "Abmelden" asks with the title, text and buttons it always had, and names the queued
// texts that signing out deletes; cancelled it keeps them, confirmed the queue is emptied.
void TestShell::viewSignOutSaysWhatIsLost()
{
    QFETCH(qsizetype, queued);
    QFETCH(QString, question);
    RootViewFixture fixture(m_server.baseUrl(), {.splash = std::chrono::milliseconds(0)});
    fixture.signIn(QStringLiteral("test-token-alice"));
    fixture.queuedTexts = queued;
    fixture.router.start();
    QQuickView view;
    QmlWarnings warnings(*view.engine());
    QVERIFY(fixture.show(view));
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    QTRY_VERIFY(findItem(view, QStringLiteral("logoutButton")));
    clickItem(view, findItem(view, QStringLiteral("logoutButton")));
    QQuickItem *cancel = nullptr;
    QTRY_VERIFY((cancel = findItem(view, QStringLiteral("cancelButton"))) && cancel->isVisible());
    QCOMPARE(findItem(view, QStringLiteral("confirmTitle"))->property("text").toString(),
             QStringLiteral("Abmelden?"));
    QCOMPARE(findItem(view, QStringLiteral("confirmText"))->property("text").toString(), question);
    QCOMPARE(cancel->property("text").toString(), QStringLiteral("Abbrechen"));
    QQuickItem *confirm = findItem(view, QStringLiteral("confirmButton"));
    QCOMPARE(confirm->property("text").toString(), QStringLiteral("Abmelden"));

    QTRY_VERIFY(cancel->isEnabled());
    clickItem(view, cancel);
    QTRY_VERIFY(!fixture.root->dialogs()->open());
    QCoreApplication::processEvents();
    QVERIFY(fixture.auth.loggedIn());
    // Cancelling keeps the queue; confirming later empties it to 0.
    QCOMPARE(fixture.queuedTexts, queued);
    QCOMPARE(fixture.router.location(), QStringLiteral("/"));

    // Once the dialog has gone, once more, confirmed this time.
    QTRY_VERIFY(!confirm->isVisible());
    clickItem(view, findItem(view, QStringLiteral("logoutButton")));
    QTRY_VERIFY(fixture.root->dialogs()->open());
    QTRY_VERIFY(confirm->isVisible() && confirm->isEnabled());
    clickItem(view, confirm);
    QTRY_VERIFY(!fixture.auth.loggedIn());
    QCOMPARE(fixture.queuedTexts, 0);
    QCOMPARE(fixture.router.location(), QStringLiteral("/qr-login"));
    QVERIFY2(warnings.warnings.isEmpty(), qPrintable(warnings.text()));
}

void TestShell::viewSplashSwallowsClicksUntilItFades()
{
    // The splash ends when the test says, however long showing the window takes.
    auto splashTimer = std::make_unique<ManualTimer>();
    // A raw pointer is kept because the unique_ptr is moved into the fixture.
    ManualTimer *splashEnd = splashTimer.get();
    RootViewFixture fixture(
        m_server.baseUrl(),
        {.splash = std::chrono::milliseconds(4000), .splashFade = std::chrono::milliseconds(200)}, nullptr,
        std::move(splashTimer));
    fixture.signIn(QStringLiteral("test-token-alice"));
    fixture.router.start();
    QQuickView view;
    QmlWarnings warnings(*view.engine());
    QVERIFY(fixture.show(view));
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    QQuickItem *events = findItem(view, QStringLiteral("destination1"));
    QVERIFY(events);
    QVERIFY(fixture.root->splashShown());
    clickItem(view, events);
    // While the splash shows, a click on Events does not navigate.
    QCOMPARE(fixture.router.location(), QStringLiteral("/"));

    // As soon as the splash starts to fade, clicks reach the shell.
    splashEnd->advance(std::chrono::milliseconds(4000));
    QVERIFY(!fixture.root->splashShown());
    clickItem(view, events);
    QCOMPARE(fixture.router.location(), QStringLiteral("/events"));
    QVERIFY2(warnings.warnings.isEmpty(), qPrintable(warnings.text()));
}

bool TestShell::showShell(RootViewFixture &fixture, QQuickView &view)
{
    // The fixture's container is given the shared radio before sign-in, start and show, so the
    // shell it shows uses the tests' radio.
    fixture.container.overrideWithValue(radioProvider, radio());
    fixture.signIn(QStringLiteral("test-token-alice"));
    fixture.router.start();
    return fixture.show(view) && QTest::qWaitForWindowExposed(&view);
}

bool TestShell::openPlayer(QQuickView &view)
{
    QQuickItem *bar = nullptr;
    // Returns false if the mini bar never appears within qWaitFor's timeout.
    if (!QTest::qWaitFor([&] { return (bar = findItem(view, QStringLiteral("miniBar"))) != nullptr; }))
        return false;
    // On the title, away from the play button.
    QTest::mouseClick(&view, Qt::LeftButton, {}, bar->mapToScene(QPointF(150, 32)).toPoint());
    return QTest::qWaitFor([&] {
        QQuickItem *player = findItem(view, QStringLiteral("fullPlayer"));
        // The player counts as in place once its y offset is within half a unit of 0, so it has
        // slid fully in.
        return player && std::abs(player->y()) < 0.5;
    });
}

// The bar's tap opens one player, on the selected station's page, fetching only the catalog.
void TestShell::viewPlayerOpensOnTheSelectedPage()
{
    RootViewFixture fixture(m_server.baseUrl(), {.splash = std::chrono::milliseconds(0)});
    QQuickView view;
    QmlWarnings warnings(*view.engine());
    QVERIFY(showShell(fixture, view));
    // Station 1 is chosen before opening, so the player opens on page 1 with that station's name.
    QCoro::waitFor(radio().switchStation(1));
    // The test waits for the first frame's attended-event request first, so it falls before the
    // snapshot and is not counted as a player fetch.
    QTRY_VERIFY(!m_server.requests(QStringLiteral("/api/event-rsvp-list")).isEmpty());
    const qsizetype before = m_server.requests().size();
    QSignalSpy changed(fixture.root->shell(), &DesktopShellState::playerChanged);

    QVERIFY(openPlayer(view));
    QVERIFY(fixture.root->shell()->playerOpen());
    QCOMPARE(findItem(view, QStringLiteral("fullPlayerStation"))->property("text").toString(),
             QStringLiteral("Kellerfunk"));
    QCOMPARE(findItem(view, QStringLiteral("fullPlayerPages"))->property("currentIndex").toInt(), 1);
    QCOMPARE(findItem(view, QStringLiteral("fullPlayer"))->size(), QSizeF(1280, 720));
    // A second open does nothing.
    fixture.root->shell()->openPlayer();
    // The second open emits nothing: playerChanged fired once, for the first open.
    QCOMPARE(changed.size(), 1);

    QTRY_VERIFY(!m_server.requests(QStringLiteral("/api/streamers")).isEmpty());
    const QJsonArray all = m_server.requests();
    QStringList api;
    // Only requests made after the snapshot whose path starts with "/api/" are collected; other
    // paths are ignored.
    for (qsizetype i = before; i < all.size(); ++i)
        if (const QString path = all.at(i)[u"path"].toString(); path.startsWith(QLatin1StringView("/api/")))
            api.append(path);
    QCOMPARE(api, QStringList{QStringLiteral("/api/streamers")});
    // The radio is shared, so the test leaves it on station 0 for the next test.
    QCoro::waitFor(radio().switchStation(0));
    QVERIFY2(warnings.warnings.isEmpty(), qPrintable(warnings.text()));
}

void TestShell::viewPlayerCloses_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("location");

    // An empty control closes the player with Escape. The two shortcuts close it and then navigate
    // to their own page.
    QTest::newRow("chevron") << "fullPlayerClose"
                             << "/";
    QTest::newRow("Escape") << ""
                            << "/";
    QTest::newRow("Wunschbox") << "fullPlayerSongRequests"
                               << "/wunschbox";
    QTest::newRow("Moderatoren") << "fullPlayerStreamers"
                                 << "/moderatoren";
}

// The player slides out and goes; a shortcut's page opens only after that.
void TestShell::viewPlayerCloses()
{
    QFETCH(QString, control);
    RootViewFixture fixture(m_server.baseUrl(), {.splash = std::chrono::milliseconds(0)});
    QQuickView view;
    QmlWarnings warnings(*view.engine());
    QVERIFY(showShell(fixture, view));
    QVERIFY(openPlayer(view));
    QString locationAtClose;
    // Records the location at the moment the player reports its change, to show that a shortcut's
    // page opens only after the close.
    connect(fixture.root->shell(), &DesktopShellState::playerChanged, this,
            [&] { locationAtClose = fixture.router.location(); });
    // The slide property sits on the player's parent sheet, not on the player item.
    QQuickItem *sheet = findItem(view, QStringLiteral("fullPlayer"))->parentItem();
    // The driver takes over animation time, so the close advances only through step().
    SteppedAnimationDriver animations;

    if (control.isEmpty())
        QTest::keyClick(&view, Qt::Key_Escape);
    else
        clickItem(view, findItem(view, control));
    QVERIFY(fixture.root->shell()->playerOpen());
    // After 120 ms the slide is strictly between 0 and 1 and the player still counts as open; 200
    // ms more ends it.
    animations.step(120ms);
    const qreal halfway = sheet->property("slide").toReal();
    QVERIFY2(halfway > 0 && halfway < 1, qPrintable(QString::number(halfway)));
    QVERIFY(fixture.root->shell()->playerOpen());
    animations.step(200ms);
    QVERIFY(!fixture.root->shell()->playerOpen());
    QCOMPARE(locationAtClose, QStringLiteral("/"));
    QTRY_VERIFY(!findItem(view, QStringLiteral("fullPlayer")));
    // QTEST compares against the row's "location" column: "/" for the chevron and Escape,
    // otherwise the shortcut's page.
    QTEST(fixture.router.location(), "location");
    QVERIFY2(warnings.warnings.isEmpty(), qPrintable(warnings.text()));
}

void TestShell::viewSignOutRemovesThePlayer()
{
    RootViewFixture fixture(m_server.baseUrl(), {.splash = std::chrono::milliseconds(0)});
    QQuickView view;
    QmlWarnings warnings(*view.engine());
    QVERIFY(showShell(fixture, view));
    QVERIFY(openPlayer(view));
    fixture.root->shell()->confirmLogout();
    DialogHost *dialogs = fixture.root->dialogs();
    dialogs->answer(dialogs->currentId(), true);
    QTRY_COMPARE(fixture.router.location(), QStringLiteral("/qr-login"));
    QTRY_VERIFY(!findItem(view, QStringLiteral("fullPlayer")));
    // Signing out removes the shell itself along with the player.
    QVERIFY(!fixture.root->shell());
    QVERIFY2(warnings.warnings.isEmpty(), qPrintable(warnings.text()));
}

// Two swipes from the first page, one after the other: the radio ends on the third station and
// plays.
void TestShell::viewQuickSwipesWhilePlaying()
{
    RootViewFixture fixture(m_server.baseUrl(), {.splash = std::chrono::milliseconds(0)});
    QQuickView view;
    QmlWarnings warnings(*view.engine());
    QVERIFY(showShell(fixture, view));
    // The test starts on station 0 and playing, so the swipes must carry the playback over to the
    // new station.
    QCoro::waitFor(radio().switchStation(0));
    radio().toggle();
    QTRY_VERIFY(radio().isPlaying());
    QVERIFY(openPlayer(view));
    QQuickItem *pages = findItem(view, QStringLiteral("fullPlayerPages"));
    const QPoint middle = pages->mapToScene(QPointF(pages->width() / 2, pages->height() / 2)).toPoint();
    // Each swipe presses in the middle of the pages and drags 8 × 60 = 480 units to the left, with
    // a 5 ms delay per move. The next swipe starts only once the page count has risen and the view
    // has stopped moving.
    for (int swipe = 0; swipe < 2; ++swipe) {
        QPoint at = middle;
        QTest::mousePress(&view, Qt::LeftButton, {}, at);
        for (int i = 0; i < 8; ++i) {
            at += QPoint(-60, 0);
            QTest::mouseMove(&view, at, 5);
        }
        QTest::mouseRelease(&view, Qt::LeftButton, {}, at, 5);
        QTRY_COMPARE(fixture.root->shell()->player()->page(), swipe + 1);
        QTRY_VERIFY(!pages->property("moving").toBool());
    }
    QTRY_COMPARE(fixture.root->shell()->player()->page(), 2);
    // The radio must land on station 2, playing and no longer loading.
    QTRY_VERIFY(radio().selectedIndex() == 2 && radio().isPlaying() && !radio().isLoading());
    // The fake player records every source it was given; the last one must be the third station's
    // stream.
    QCOMPARE(m_radioPlayer->sources.constLast().path(), QStringLiteral("/listen/bruchwelle/radio.mp3"));
    // The radio is stopped and set back to station 0 for the tests that follow.
    QCoro::waitFor(radio().stop());
    QCoro::waitFor(radio().switchStation(0));
    QVERIFY2(warnings.warnings.isEmpty(), qPrintable(warnings.text()));
}

// A GUI main, since the view tests need a window.
QTEST_MAIN(TestShell)
#include "tst_shell.moc"
