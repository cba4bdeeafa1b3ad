/*
 * Runs the friends screen state against the chat test server, through a signed-in chat service and
 * a router built from test routes. Each test opens the page with injected fakes: a fixed clock, a
 * QR scanner, a clipboard and a callback that records profile sheets in m_sheets instead of
 * showing them. Checks read the page's three list models, the add-friend dialog, the shared snack
 * bar host and the API requests the fixture recorded.
 */
#include "chat_rest_fixture.h"
#include "fake_clipboard.h"
#include "fake_qr_code_scanner.h"
#include "navigation/dialog_host.h"
#include "navigation/router.h"
#include "navigation/snack_bar_host.h"
#include "providers/provider_container.h"
#include "screens/friends/friends_screen.h"
#include "services/session/desktop_auth.h"
#include "test_routes.h"
#include "widgets/qr_code_sheet.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

constexpr qint64 now = 1'750'000'000;

} // namespace

// The friends page against the test double: its lists, the member sheet of a card, accepting a
// request and adding a friend by a scanned code.
class TestFriendsPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY2(m_fx.start(), qPrintable(m_fx.server.errorText())); }

    void init()
    {
        m_fx.reset();
        // Signing in stores the chat user id the page relies on; one test removes it to reach the
        // id-less state.
        m_chat = m_fx.makeService();
        QVERIFY(m_fx.signIn(*m_chat, ChatRestFixture::aliceToken, ChatRestFixture::aliceId));
        m_auth = std::make_unique<DesktopAuth>(&m_fx.preferences);
        m_auth->setLoggedIn(true);
        // The router is navigated to /friends so that returnTo values read that path.
        m_router = std::make_unique<Router>(
            testAppRoutes(m_container, *m_fx.appServer, &m_fx.preferences, m_fx.server.baseUrl()), *m_auth,
            PagePresenters{.dialogs = m_dialogs, .snackBars = m_snackBars});
        m_router->go(QStringLiteral("/friends"));
        // The snack bar host and recorded sheets are members that outlive each test, so the
        // previous test's leftovers are cleared.
        m_sheets.clear();
        while (m_snackBars.visible())
            m_snackBars.dismiss();
    }

    void cleanup()
    {
        // Reverse of construction: the page was given the router and chat service, and the router
        // the auth.
        m_page.reset();
        m_router.reset();
        m_auth.reset();
        m_chat.reset();
    }

    void loadsTheThreeLists()
    {
        // chat_display_name supplies the page's own name.
        m_fx.preferences.setString(QStringLiteral("chat_display_name"), QStringLiteral("Alice"));
        FriendsScreenState &page = open();
        QTRY_VERIFY(!page.loading());
        QCOMPARE(page.ownName(), QStringLiteral("Alice"));
        // Fixture data: Kalle is a friend, Jule an incoming request, and there is no outgoing one.
        QCOMPARE(page.friends()->count(), 1);
        QCOMPARE(page.friends()->entries().first().id, ChatRestFixture::kalleId);
        QCOMPARE(page.pendingIn()->count(), 1);
        QCOMPARE(page.pendingIn()->entries().first().id, ChatRestFixture::juleId);
        QCOMPARE(page.pendingOut()->count(), 0);
        QVERIFY(!page.showEmptyState());
    }

    void withoutAnIdNothingLoads()
    {
        // Without a stored chat user id the page loads nothing and reads its name from
        // beer_display_name; reload and openQrSheet then do nothing.
        m_fx.preferences.remove(QStringLiteral("chat_user_id"));
        m_fx.preferences.setString(QStringLiteral("beer_display_name"), QStringLiteral("Bierfreund"));
        const qsizetype before = m_fx.apiRequests().size();
        FriendsScreenState &page = open();
        QVERIFY(!page.loading() && !page.showSpinner() && !page.hasId());
        QCOMPARE(page.ownName(), QStringLiteral("Bierfreund"));
        page.reload();
        page.openQrSheet();
        QVERIFY(!page.qrSheet());
        // Gives any stray request time to reach the server before counting.
        QTest::qWait(50);
        QCOMPARE(m_fx.apiRequests().size(), before);
        QVERIFY(page.showEmptyState());
    }

    // Request rows carry no last activity: their sheet reads "Offline".
    void cardsOpenTheMemberSheet()
    {
        FriendsScreenState &page = open();
        QTRY_VERIFY(!page.loading());
        // Opens the first incoming request card; the callback records the sheet instead of showing
        // it.
        page.openProfile(FriendsScreenState::Section::PendingIn, 0);
        QCOMPARE(m_sheets.size(), 1);
        const ProfileSheetRequest &sheet = m_sheets.first();
        QCOMPARE(sheet.userId, ChatRestFixture::juleId);
        QCOMPARE(sheet.displayName, QStringLiteral("Jule"));
        QCOMPARE(sheet.returnTo, QStringLiteral("/friends"));
        QCOMPARE(sheet.subtitle, std::optional<QString>(QStringLiteral("Offline")));
    }

    void acceptSendsARequestBackAndReloads()
    {
        FriendsScreenState &page = open();
        QTRY_VERIFY(!page.loading());
        // Accepting answers Jule's request with one of our own, and the reload then lists her as a
        // friend.
        page.accept(0);
        QTRY_COMPARE(page.friends()->count(), 2);
        QCOMPARE(page.pendingIn()->count(), 0);
        const QJsonArray requests = m_fx.apiRequests();
        QJsonArray sent;
        // Collects the bodies of every friend-request post; exactly one, naming Jule, must have
        // been sent.
        for (const QJsonValue &request : requests) {
            if (request[QStringLiteral("path")].toString() == QLatin1StringView("/api/friends/request"))
                sent.append(request[QStringLiteral("body")]);
        }
        QCOMPARE(sent, QJsonArray({QJsonObject{{QStringLiteral("targetUserId"), ChatRestFixture::juleId}}}));
    }

    // A scanned code: the own one is told apart by its exact text; another member is asked about
    // by name, or by "Nutzer #" and the id's start when the profile cannot be read.
    void scannedCodes_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("profileStatus");
        // Empty: no dialog.
        QTest::addColumn<QString>("dialogName");
        QTest::addColumn<QString>("snackBar");
        QTest::newRow("own code") << ChatRestFixture::aliceId << 200 << QString()
                                  << QStringLiteral("Das ist dein eigener QR-Code 😄");
        QTest::newRow("own code in capitals")
            << ChatRestFixture::aliceId.toUpper() << 200 << QStringLiteral("Nutzer #3B8E5F0A")
            << QStringLiteral("Fehler beim Senden der Anfrage");
        QTest::newRow("a member") << ChatRestFixture::berndId << 200 << QStringLiteral("Bernd")
                                  << QStringLiteral("📩 Anfrage gesendet!");
        QTest::newRow("profile missing")
            << ChatRestFixture::berndId << 404 << QStringLiteral("Nutzer #b1e7d2c4")
            << QStringLiteral("📩 Anfrage gesendet!");
    }

    void scannedCodes()
    {
        QFETCH(QString, code);
        QFETCH(int, profileStatus);
        QFETCH(QString, dialogName);
        QFETCH(QString, snackBar);
        // A non-200 status queues an error answer for that one profile path; otherwise the fixture
        // answers with its stored profile.
        if (profileStatus != 200)
            m_fx.server.setNextAnswer(
                {.path = QStringLiteral("/api/users/") + code + QStringLiteral("/profile"),
                 .status = profileStatus,
                 .body = QJsonObject{{QStringLiteral("error"), QStringLiteral("weg")}}});
        FriendsScreenState &page = open();
        QTRY_VERIFY(!page.loading());
        // Scanning closes the QR sheet and starts the scanner, and see delivers the code as if it
        // had been read.
        page.openQrSheet();
        QVERIFY(page.qrSheet());
        page.qrSheet()->scan();
        QVERIFY(!page.qrSheet());
        QVERIFY(m_scanner.running);
        m_scanner.see({code});
        // An empty dialogName marks the own-code case, which ends in a snack bar without asking
        // anything.
        if (dialogName.isEmpty()) {
            QTRY_COMPARE(m_snackBars.text(), snackBar);
            QVERIFY(!page.addFriend()->open());
            return;
        }
        QTRY_VERIFY(page.addFriend()->open());
        QCOMPARE(page.addFriend()->name(), dialogName);
        page.addFriend()->answer(true);
        QTRY_COMPARE(m_snackBars.text(), snackBar);
    }

    // Declined, or the page closes while the dialog waits (the question then ends with no, and
    // the waiting flow finishes instead of leaking): nothing is sent, nothing shown.
    void addFriendEndsWithoutSending_data()
    {
        QTest::addColumn<bool>("closePage");
        QTest::newRow("declined") << false;
        QTest::newRow("page closed") << true;
    }

    void addFriendEndsWithoutSending()
    {
        QFETCH(bool, closePage);
        FriendsScreenState &page = open();
        QTRY_VERIFY(!page.loading());
        page.openQrSheet();
        page.qrSheet()->scan();
        m_scanner.see({ChatRestFixture::berndId});
        QTRY_VERIFY(page.addFriend()->open());
        // Resetting m_page destroys the page while its dialog is still waiting.
        if (closePage)
            m_page.reset();
        else
            page.addFriend()->answer(false);
        // Runs queued events and deferred deletions so the ended dialog flow can finish before the
        // checks.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTest::qWait(50);
        for (const QJsonValue &request : m_fx.apiRequests())
            QVERIFY(request[QStringLiteral("path")].toString() != QLatin1StringView("/api/friends/request"));
        QVERIFY(!m_snackBars.visible());
    }

    // The copy button shows the id's first 16 characters and "…", and copies the whole id.
    void qrSheetCopiesTheWholeId_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("label");
        QTest::newRow("uuid") << ChatRestFixture::aliceId << QStringLiteral("3b8e5f0a-7c21-4d…");
        // The ellipsis is appended even when nothing was cut.
        QTest::newRow("ten characters") << QStringLiteral("0123456789") << QStringLiteral("0123456789…");
    }

    void qrSheetCopiesTheWholeId()
    {
        QFETCH(QString, id);
        QFETCH(QString, label);
        FakeClipboard clipboard;
        // The sheet is built directly with its own clipboard; its message callback feeds the
        // shared snack bar host.
        QrCodeSheetState sheet({.userId = id, .displayName = QStringLiteral("Alice")},
                               {.clipboard = &clipboard,
                                .showMessage = [this](const QString &text) { m_snackBars.show(text); }});
        QCOMPARE(sheet.copyLabel(), label);
        sheet.copyId();
        QCOMPARE(clipboard.text, id);
        QCOMPARE(m_snackBars.text(), QStringLiteral("ID kopiert!"));
    }

    void listModels()
    {
        FriendsScreenState &page = open();
        // The testers attach before loading finishes, so they also check the rows the load
        // inserts.
        QAbstractItemModelTester friends(page.friends());
        QAbstractItemModelTester pendingIn(page.pendingIn());
        QTRY_VERIFY(!page.loading());
        const QModelIndex kalle = page.friends()->index(0);
        QCOMPARE(kalle.data(FriendListModel::LabelRole).toString(), QStringLiteral("Kalle"));
        QVERIFY(kalle.data(FriendListModel::StatusRole).toString().size() > 0);
    }

private:
    FriendsScreenState &open()
    {
        // The clock is pinned to now and profile sheets land in m_sheets, so tests can read both;
        // an earlier page is replaced.
        m_page = std::make_unique<FriendsScreenState>(FriendsScreenState::Dependencies{
            .chat = *m_chat,
            .preferences = &m_fx.preferences,
            .router = *m_router,
            .snackBars = m_snackBars,
            .scanner = &m_scanner,
            .clipboard = &m_clipboard,
            .showProfileSheet = [this](ProfileSheetRequest request) { m_sheets.append(std::move(request)); },
            .now = [] { return now; }});
        return *m_page;
    }

    ChatRestFixture m_fx;
    std::unique_ptr<ChatService> m_chat;
    DialogHost m_dialogs;
    SnackBarHost m_snackBars;
    ProviderContainer m_container;
    std::unique_ptr<DesktopAuth> m_auth;
    std::unique_ptr<Router> m_router;
    FakeQrCodeScanner m_scanner;
    FakeClipboard m_clipboard;
    QList<ProfileSheetRequest> m_sheets;
    std::unique_ptr<FriendsScreenState> m_page;
};

QTEST_MAIN(TestFriendsPage)
#include "tst_friends_page.moc"
