/*
 * Tests ProfileSheetHost and the profile sheets it opens, against a local REST test double and a
 * root view fixture, by checking sheet state, the requests the server records, the router location
 * and snack bars. init builds a signed-in chat service and shell for each test and a host on top
 * of them, and cleanup closes any open sheet before resetting the three in reverse order. Most
 * tests queue a one-off server answer with setNextAnswer before opening a sheet, since a sheet
 * starts its requests as soon as it is shown. Two tests render the shell in a QQuickView and click
 * real items.
 */
#include "app/profile_sheet_host.h"
#include "app_radio.h"
#include "chat_rest_fixture.h"
#include "markup_probe.h"
#include "qml_test_setup.h"
#include "root_view_fixture.h"
#include "screens/profile/user_profile_sheet.h"

#include <QCoroTask>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>

#include <memory>

// The member profile sheet against the test double: its loads, ratings, the own sheet, writing,
// friend requests, and the rows that lead elsewhere.
class TestProfileSheet : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before all tests, so the server started here is shared and only reset between
    // tests; on failure the server's error text is printed.
    void initTestCase()
    {
        m_radio.install();
        QVERIFY2(m_fx.start(), qPrintable(m_fx.server.errorText()));
    }
    void init();
    void cleanup();
    // QtTest calls slots in declaration order, so this one runs first, ahead of the data-driven
    // tests below.
    void markupInNamesIsText();

    void ratings_data();
    void ratings();
    void loadedProfile();
    void ownSheet_data();
    void ownSheet();
    void failedProfileShowsTheGivenName();
    void writeOpensTheDirectChat_data();
    void writeOpensTheDirectChat();
    void writeTwiceSendsOneRequest();
    void writeWithoutChat();
    void befriend_data();
    void befriend();
    void mutualRows_data();
    void mutualRows();
    void mutualFriendKeepsReturnTo();
    void hostCompletesWhenTheSheetCloses();
    void avatarOpensThePictureAboveTheSheet();

private:
    // Shows a sheet on m_host and returns the state the host holds right after the call,
    // discarding the returned task; the sheet already exists at that point, as
    // hostCompletesWhenTheSheetCloses checks.
    UserProfileSheetState *open(ProfileSheetRequest request);

    ChatRestFixture m_fx;
    // Held through unique_ptr so init can build fresh instances for each test and cleanup can
    // destroy them in a chosen order.
    std::unique_ptr<ChatService> m_chat;
    std::unique_ptr<RootViewFixture> m_shell;
    // Built from the chat service and the shell's router and snack bars, so cleanup resets it
    // before either of them.
    std::unique_ptr<ProfileSheetHost> m_host;
    // The shell's mini bar reads it.
    AppRadio m_radio;
};

void TestProfileSheet::init()
{
    // Resets the shared server between tests, so an answer queued in one test does not reach the
    // next.
    m_fx.reset();
    m_chat = m_fx.makeService();
    // Alice's id becomes the service's own id, which the "none" row of ownSheet relies on.
    QVERIFY(m_fx.signIn(*m_chat, ChatRestFixture::aliceToken, ChatRestFixture::aliceId));
    // No splash: while shown it lies above the sheets and takes their clicks.
    m_shell = std::make_unique<RootViewFixture>(m_fx.server.baseUrl(),
                                                RootViewState::Timing{.splash = 0ms, .splashFade = 0ms});
    m_shell->signIn(ChatRestFixture::aliceToken);
    // Starting at /friends lets writeWithoutChat show that a failed write leaves the router where
    // it was.
    m_shell->router.go(QStringLiteral("/friends"));
    // The close delay is left empty; the tests expect sheet() to be null immediately after write()
    // or openEvent().
    m_host = std::make_unique<ProfileSheetHost>(ProfileSheetHost::Dependencies{
        .chat = *m_chat, .router = m_shell->router, .snackBars = m_shell->snackBars, .closeDelay = {}});
}

void TestProfileSheet::cleanup()
{
    // As the window would close it; the waiting caller resumes through the event queue.
    m_host->sheetClosed();
    // The posted resume is flushed here so it runs while the host still exists, before the resets
    // below.
    QCoreApplication::sendPostedEvents();
    m_host.reset();
    m_shell.reset();
    m_chat.reset();
}

UserProfileSheetState *TestProfileSheet::open(ProfileSheetRequest request)
{
    m_host->showUserProfileSheet(std::move(request));
    return m_host->sheet();
}

void TestProfileSheet::ratings_data()
{
    QTest::addColumn<int>("up");
    QTest::addColumn<int>("down");
    QTest::addColumn<QString>("seller");
    QTest::addColumn<QString>("buyer");

    // The percentage is up/(up+down) and the count is up+down, e.g. 1 and 1 give 50% of 2; 1 and 7
    // give 12.5%, shown as 13%.
    QTest::newRow("half") << 1 << 1 << "50% positiv • 2 Angebote"
                          << "50% positiv • 2 Käufe";
    QTest::newRow("12.5 rounds up") << 1 << 7 << "13% positiv • 8 Angebote"
                                    << "13% positiv • 8 Käufe";
    // With no ratings at all, both lines show the same fixed text instead of "0% of 0".
    QTest::newRow("none") << 0 << 0 << "Noch keine Bewertungen"
                          << "Noch keine Bewertungen";
    QTest::newRow("three of four") << 3 << 1 << "75% positiv • 4 Angebote"
                                   << "75% positiv • 4 Käufe";
}

void TestProfileSheet::ratings()
{
    QFETCH(int, up);
    QFETCH(int, down);
    QFETCH(QString, seller);
    QFETCH(QString, buyer);

    // The same object serves as both ratings, so seller and buyer lines share their numbers and
    // differ only in the noun.
    const QJsonObject rating{{"up", up}, {"down", down}};
    m_fx.server.setNextAnswer(
        {.path = QStringLiteral("/api/users/u9/profile"),
         .body = QJsonObject{
             {"id", "u9"}, {"displayName", "Neun"}, {"sellerRating", rating}, {"buyerRating", rating}}});
    UserProfileSheetState *sheet = open({.displayName = "Neun", .returnTo = "/", .userId = "u9"});
    // Loading ends asynchronously, so QTRY keeps the event loop running until the answer is
    // applied.
    QTRY_VERIFY(!sheet->loading());
    QCOMPARE(sheet->sellerRating(), seller);
    QCOMPARE(sheet->buyerRating(), buyer);
}

void TestProfileSheet::loadedProfile()
{
    UserProfileSheetState *sheet = open({.displayName = "B.",
                                         .returnTo = "/",
                                         .userId = ChatRestFixture::berndId,
                                         .avatarUrl = "https://img.example/b.png",
                                         .myUserId = std::nullopt,
                                         .subtitle = "Mod"});
    // Still loading straight after open, because no event has been processed yet.
    QVERIFY(sheet->loading());
    QTRY_VERIFY(!sheet->loading());
    const QJsonArray requests = m_fx.apiRequests();
    // Exactly two requests, the profile first and then the mutual data, and nothing more.
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests.at(0)["path"].toString(), "/api/users/" + ChatRestFixture::berndId + "/profile");
    QCOMPARE(requests.at(1)["path"].toString(), "/api/users/" + ChatRestFixture::berndId + "/mutual");
    // The server's name replaces the "B." passed in, while the given subtitle is kept.
    QCOMPARE(sheet->displayName(), QStringLiteral("Bernd"));
    QCOMPARE(sheet->subtitle(), QStringLiteral("Mod"));
    // From the fixture's stored ratings for Bernd: 80% of 5 offers means 4 up and 1 down; 100% of
    // 2 purchases means 2 up.
    QCOMPARE(sheet->sellerRating(), QStringLiteral("80% positiv • 5 Angebote"));
    QCOMPARE(sheet->buyerRating(), QStringLiteral("100% positiv • 2 Käufe"));
    QVERIFY(sheet->mutualLoaded());
}

void TestProfileSheet::ownSheet_data()
{
    QTest::addColumn<QVariant>("myUserId");
    QTest::addColumn<bool>("own");

    QTest::newRow("given own id") << QVariant(ChatRestFixture::aliceId) << true;
    // The given id is compared after trimming blanks.
    QTest::newRow("given with blanks") << QVariant("  " + ChatRestFixture::aliceId + " ") << true;
    QTest::newRow("none: the chat service's id") << QVariant() << true;
    // A given id that is blank after trimming never matches, and it does not fall back to the
    // service's id as a missing one does.
    QTest::newRow("blank: never own") << QVariant(QStringLiteral("  ")) << false;
    QTest::newRow("another id") << QVariant(ChatRestFixture::berndId) << false;
}

void TestProfileSheet::ownSheet()
{
    QFETCH(QVariant, myUserId);
    QFETCH(bool, own);

    UserProfileSheetState *sheet =
        open({.displayName = "Alice",
              .returnTo = "/",
              .userId = ChatRestFixture::aliceId,
              .avatarUrl = std::nullopt,
              .myUserId = myUserId.isValid() ? std::optional(myUserId.toString()) : std::nullopt});
    QCOMPARE(sheet->isOwnSheet(), own);
}

void TestProfileSheet::failedProfileShowsTheGivenName()
{
    // Only the profile request fails; the mutual request keeps the fixture's default answer.
    m_fx.server.setNextAnswer({.path = "/api/users/" + ChatRestFixture::berndId + "/profile",
                               .status = 500,
                               .body = QJsonObject{{"error", "kaputt"}}});
    UserProfileSheetState *sheet = open({.displayName = "Der Bernd",
                                         .returnTo = "/",
                                         .userId = ChatRestFixture::berndId,
                                         .avatarUrl = "https://img.example/b.png"});
    QTRY_VERIFY(!sheet->loading());
    // Without a profile, the sheet keeps the name and picture it was opened with and falls back to
    // offline, "add" and the no-ratings text.
    QCOMPARE(sheet->displayName(), QStringLiteral("Der Bernd"));
    QCOMPARE(sheet->avatarUrl(), QStringLiteral("https://img.example/b.png"));
    QVERIFY(!sheet->online());
    QCOMPARE(sheet->friendState(), QStringLiteral("add"));
    QCOMPARE(sheet->sellerRating(), QStringLiteral("Noch keine Bewertungen"));
}

void TestProfileSheet::writeOpensTheDirectChat_data()
{
    QTest::addColumn<QString>("returnTo");
    QTest::addColumn<QString>("location");

    // The title is percent-encoded as UTF-8 (ä becomes %C3%A4, space becomes %20), and returnTo is
    // encoded again as a query value.
    QTest::newRow("returnTo home") << "/"
                                   << "/chat/chat-kalle?chatType=direct&title=K%C3%A4lle%20K.&returnTo=%2F";
    // A returnTo that is blank after trimming leaves the returnTo parameter out.
    QTest::newRow("blank returnTo") << "  "
                                    << "/chat/chat-kalle?chatType=direct&title=K%C3%A4lle%20K.";
    // The %2F already inside returnTo is encoded once more, to %252F, so it survives decoding of
    // the query.
    QTest::newRow("a chat")
        << "/chat/a%2Fb"
        << "/chat/chat-kalle?chatType=direct&title=K%C3%A4lle%20K.&returnTo=%2Fchat%2Fa%252Fb";
}

void TestProfileSheet::writeOpensTheDirectChat()
{
    QFETCH(QString, returnTo);
    QFETCH(QString, location);

    UserProfileSheetState *sheet = open({.displayName = QStringLiteral("Källe K."),
                                         .returnTo = returnTo,
                                         .userId = ChatRestFixture::kalleId});
    QTRY_VERIFY(!sheet->loading());
    sheet->write();
    // The sheet closes at once, while navigation waits for the direct chat to be created; hence
    // QTRY on the location.
    QVERIFY(!m_host->sheet());
    QTRY_COMPARE(m_shell->router.location(), location);
}

void TestProfileSheet::writeTwiceSendsOneRequest()
{
    UserProfileSheetState *sheet =
        open({.displayName = "Kalle", .returnTo = "/", .userId = ChatRestFixture::kalleId});
    QTRY_VERIFY(!sheet->loading());
    sheet->write();
    // The second call comes while the first is pending and the sheet is already closed; only one
    // POST may result.
    sheet->write();
    QTRY_VERIFY(m_shell->router.location().startsWith(QStringLiteral("/chat/chat-kalle")));
    QCOMPARE(m_fx.server.requests(QStringLiteral("/api/chats/direct")).size(), 1);
}

void TestProfileSheet::writeWithoutChat()
{
    // Only the creation of the direct chat fails, after the profile has loaded normally.
    m_fx.server.setNextAnswer({.method = "POST",
                               .path = "/api/chats/direct",
                               .status = 500,
                               .body = QJsonObject{{"error", "kaputt"}}});
    UserProfileSheetState *sheet =
        open({.displayName = "Kalle", .returnTo = "/", .userId = ChatRestFixture::kalleId});
    QTRY_VERIFY(!sheet->loading());
    sheet->write();
    QTRY_VERIFY(m_shell->snackBars.visible());
    QCOMPARE(m_shell->snackBars.text(), QStringLiteral("Chat konnte nicht geöffnet werden"));
    // The failure leaves the router at the /friends set in init.
    QCOMPARE(m_shell->router.location(), QStringLiteral("/friends"));
}

void TestProfileSheet::befriend_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("snack");

    // A 200 keeps the fixture's default answer; the state moves to "sent" and no snack bar text is
    // set.
    QTest::newRow("sent") << 200 << "sent"
                          << "";
    // A refusal puts the state back to "add" and shows the error snack bar.
    QTest::newRow("refused") << 409 << "add"
                             << "Freundschaftsanfrage konnte nicht gesendet werden.";
}

void TestProfileSheet::befriend()
{
    QFETCH(int, status);
    QFETCH(QString, state);
    QFETCH(QString, snack);

    UserProfileSheetState *sheet =
        open({.displayName = "Jule", .returnTo = "/", .userId = ChatRestFixture::juleId});
    QTRY_VERIFY(!sheet->loading());
    QCOMPARE(sheet->friendState(), QStringLiteral("add"));
    // The failing answer is queued only after loading, so it applies to the friend request and not
    // to the profile.
    if (status != 200)
        m_fx.server.setNextAnswer({.method = "POST",
                                   .path = "/api/friends/request",
                                   .status = status,
                                   .body = QJsonObject{{"error", "schon da"}}});
    sheet->befriend();
    // requesting is set synchronously by befriend(), before the request returns.
    QVERIFY(sheet->requesting());
    // No second request while one runs.
    sheet->befriend();
    QTRY_VERIFY(!sheet->requesting());
    QCOMPARE(sheet->friendState(), state);
    QCOMPARE(m_fx.server.requests(QStringLiteral("/api/friends/request")).size(), 1);
    QCOMPARE(m_shell->snackBars.text(), snack);
    // error() must be false exactly when the snack text is empty.
    QCOMPARE(m_shell->snackBars.error(), !snack.isEmpty());
}

void TestProfileSheet::mutualRows_data()
{
    QTest::addColumn<QString>("eventId");
    QTest::addColumn<QString>("location");

    // The event id is trimmed, so " 101 " leads to the event page.
    QTest::newRow("event page") << " 101 "
                                << "/events/101";
    // A blank event id falls back to the event chat, with id e/1 as e%2F1, & in the title as %26
    // and returnTo "/" as %2F.
    QTest::newRow("blank event id: the event chat")
        << "  "
        << "/chat/e%2F1?chatType=event&title=Konzert%20%26%20Bier&returnTo=%2F";
}

void TestProfileSheet::mutualRows()
{
    QFETCH(QString, eventId);
    QFETCH(QString, location);

    m_fx.server.setNextAnswer(
        {.path = "/api/users/" + ChatRestFixture::berndId + "/mutual",
         .body = QJsonObject{
             {"groups", QJsonArray{}},
             {"events",
              QJsonArray{QJsonObject{{"id", "e/1"}, {"name", "Konzert & Bier"}, {"event_id", eventId}}}},
             {"mutualFriends", QJsonArray{}}}});
    UserProfileSheetState *sheet =
        open({.displayName = "Bernd", .returnTo = "/", .userId = ChatRestFixture::berndId});
    QTRY_VERIFY(!sheet->loading());
    QCOMPARE(sheet->mutualEvents().size(), 1);
    // Rows are addressed by their id "e/1", not by event_id.
    sheet->openEvent(QStringLiteral("e/1"));
    QVERIFY(!m_host->sheet());
    QTRY_COMPARE(m_shell->router.location(), location);
}

void TestProfileSheet::mutualFriendKeepsReturnTo()
{
    m_fx.server.setNextAnswer(
        {.path = "/api/users/" + ChatRestFixture::berndId + "/mutual",
         .body = QJsonObject{
             {"groups", QJsonArray{}},
             {"events", QJsonArray{}},
             {"mutualFriends", QJsonArray{QJsonObject{{"id", ChatRestFixture::juleId},
                                                      {"display_name", "Jule"},
                                                      {"avatar_url", "https://img.example/j.png"}}}}}});
    // The first sheet carries the returnTo and the subtitle that the second sheet is checked
    // against.
    UserProfileSheetState *first = open({.displayName = "Bernd",
                                         .returnTo = "/chat/chat-oi",
                                         .userId = ChatRestFixture::berndId,
                                         .myUserId = ChatRestFixture::aliceId,
                                         .subtitle = "Mod"});
    QTRY_VERIFY(!first->loading());
    // A QPointer keeps the comparison below valid even if the first sheet is destroyed when it is
    // replaced.
    QPointer<UserProfileSheetState> firstSheet(first);
    first->openFriend(ChatRestFixture::juleId);
    // Opening a friend replaces the host's sheet asynchronously, so the test waits for a
    // different, non-null sheet.
    QTRY_VERIFY(m_host->sheet() && m_host->sheet() != firstSheet.data());
    UserProfileSheetState *second = m_host->sheet();
    // The new sheet is named from the mutual friend's display_name.
    QCOMPARE(second->initialsName(), QStringLiteral("Jule"));
    // The subtitle is not carried over to the friend's sheet.
    QCOMPARE(second->subtitle(), QString());
    QTRY_VERIFY(!second->loading());
    second->write();
    QTRY_VERIFY(m_shell->router.location().startsWith(QStringLiteral("/chat/")));
    // The returnTo of the first sheet carries over, so writing from the second sheet returns to
    // /chat/chat-oi.
    QVERIFY(m_shell->router.location().endsWith(QStringLiteral("&returnTo=%2Fchat%2Fchat-oi")));
}

void TestProfileSheet::hostCompletesWhenTheSheetCloses()
{
    // The task stays pending while the sheet is open and completes only after sheetClosed().
    QCoro::Task<> shown =
        m_host->showUserProfileSheet({.displayName = "Bernd", .returnTo = "/", .userId = "x"});
    QVERIFY(!shown.isReady());
    QVERIFY(m_host->sheet());
    m_host->sheetClosed();
    // Closing clears the sheet synchronously; the task resumes only through the event loop, which
    // waitFor runs.
    QVERIFY(!m_host->sheet());
    QCoro::waitFor(shown);
    QVERIFY(shown.isReady());
}

void TestProfileSheet::avatarOpensThePictureAboveTheSheet()
{
    QQuickView view;
    // Collects the QML engine's warnings so the test can fail on any of them at the end.
    QmlWarnings warnings(*view.engine());
    QVERIFY(m_shell->show(view));
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // The view shows the shell's own host, not m_host, so this host is the one used here.
    ProfileSheetHost &host = m_shell->profileSheets;
    // The picture is served by the test server, so the viewer loads a real image.
    const QString picture = m_fx.server.baseUrl() + QStringLiteral("/media/files/a.png");
    host.showUserProfileSheet(
        {.displayName = "Bernd", .returnTo = "/", .userId = "u9", .avatarUrl = picture});

    QQuickItem *avatar = nullptr;
    QTRY_VERIFY((avatar = findItem(view, QStringLiteral("profileAvatar"))) && avatar->isVisible());
    QTRY_VERIFY(!host.sheet()->loading());
    clickItem(view, avatar);
    QQuickItem *close = nullptr;
    QTRY_VERIFY((close = findItem(view, QStringLiteral("viewerClose"))) && close->isVisible());
    // The viewer is the close button's parent, and its imageUrl must be the avatar URL the sheet
    // was opened with.
    QCOMPARE(close->parentItem()->property("imageUrl").toString(), picture);
    // The viewer opens above the sheet without closing it.
    QVERIFY(host.sheet());

    clickItem(view, close);
    QTRY_VERIFY(!findItem(view, QStringLiteral("viewerClose")));
    QVERIFY(host.sheet());
    // After the viewer closes, the sheet and its avatar are still shown.
    QVERIFY(findItem(view, QStringLiteral("profileAvatar"))->isVisible());
    QVERIFY2(warnings.warnings.isEmpty(), qPrintable(warnings.text()));
}

// A member's name that looks like HTML is shown as it is in the profile sheet, a confirmation
// that names it and a snack bar; its picture is never fetched.
void TestProfileSheet::markupInNamesIsText()
{
    QQuickView view;
    QmlWarnings warnings(*view.engine());
    QVERIFY(m_shell->show(view));
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // The probe works with the test server; check() returns a non-empty message when the view
    // fails on the given text.
    MarkupProbe probe(m_fx.server);

    const QString sheetName = probe.text(QStringLiteral("Bernd"));
    m_shell->profileSheets.showUserProfileSheet({.displayName = sheetName, .returnTo = "/", .userId = "u9"});
    QString failure = probe.check(view, sheetName);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    // The sheet is closed before the dialog opens, so the dialog's check does not see the sheet.
    m_shell->profileSheets.sheetClosed();

    const QString dialogName = probe.text(QStringLiteral("Jule"));
    // confirm() returns a task that stays pending until the dialog is answered.
    QCoro::Task<bool> asking = m_shell->dialogs.confirm(
        {.title = QStringLiteral("Nachricht löschen?"),
         .text = QStringLiteral("Die Nachricht von %1 wird gelöscht.").arg(dialogName),
         .cancelLabel = QStringLiteral("Abbrechen"),
         .confirmLabel = QStringLiteral("Löschen"),
         .destructive = true});
    failure = probe.check(view, dialogName);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    // Answers the dialog currently shown with "cancel", so the task must yield false.
    m_shell->dialogs.answer(m_shell->dialogs.currentId(), false);
    QVERIFY(QCoro::waitFor(asking) == false);

    const QString snackName = probe.text(QStringLiteral("Kalle"));
    m_shell->snackBars.show(QStringLiteral("%1 ist jetzt dein Freund.").arg(snackName));
    failure = probe.check(view, snackName);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    // The whole walk through the sheet, the dialog and the snack bar must leave no QML warning.
    QVERIFY2(warnings.warnings.isEmpty(), qPrintable(warnings.text()));
}

// Creates the application object and runs each slot, with init and cleanup around every test
// function.
QTEST_MAIN(TestProfileSheet)
#include "tst_profile_sheet.moc"
