/*
 * Drives the friends page on screen against the chat server double built by ChatRestFixture. Each
 * test starts the same way: init signs Alice in, builds the auth object and a Router opened at
 * "/friends", and clears any snack bars. show() then builds FriendsScreenState with a fake
 * scanner, a fake clipboard and a fixed clock, and loads the inline QML into a QQuickView. A
 * QmlWarnings collector is attached to that view's engine before loading. Clicks and key events go
 * to items found by objectName, and the effects are read back from the page state, the router and
 * the fixture's recorded API requests.
 */
#include "app_radio.h"
#include "chat_rest_fixture.h"
#include "fake_clipboard.h"
#include "fake_qr_code_scanner.h"
#include "navigation/dialog_host.h"
#include "navigation/route_page.h"
#include "navigation/router.h"
#include "navigation/snack_bar_host.h"
#include "providers/provider_container.h"
#include "qml_test_setup.h"
#include "screens/friends/friends_screen.h"
#include "services/session/desktop_auth.h"
#include "test_routes.h"
#include "widgets/qr_scanner.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include <memory>

namespace {

// The friends page as the shell's centre shows it, in the program's dark controls.
const QByteArray friendsView = R"(
import QtQuick
import QtQuick.Controls.Material
import Lumtra

Item {
    id: root

    required property FriendsScreenState page

    Material.theme: Material.Dark
    Material.accent: AppTheme.primary
    Material.background: AppTheme.surface
    Material.foreground: AppTheme.onSurface

    FriendsScreen {
        anchors.fill: parent
        state: root.page
    }
}
)";

// Fixed clock handed to the page's now dependency, so the page reads the same time on every run.
constexpr qint64 now = 1'750'000'000;

// Depth-first walk that skips a hidden item together with its whole subtree, so a card inside a
// hidden parent is never collected. Matches are appended in tree order, not screen order.
void collectShown(QQuickItem *parent, const QString &objectName, QList<QQuickItem *> &found)
{
    for (QQuickItem *child : parent->childItems()) {
        if (!child->isVisible())
            continue;
        if (child->objectName() == objectName)
            found.append(child);
        collectShown(child, objectName, found);
    }
}

// The names on the cards shown, top to bottom.
QStringList shownCards(QQuickWindow &window)
{
    QList<QQuickItem *> cards;
    collectShown(window.contentItem(), QStringLiteral("friendCard"), cards);
    // Orders the cards by the scene y of each card's top-left corner. std::sort is not stable, so
    // cards sharing a y have no fixed order.
    std::sort(cards.begin(), cards.end(),
              [](QQuickItem *a, QQuickItem *b) { return a->mapToScene({}).y() < b->mapToScene({}).y(); });
    QStringList names;
    for (QQuickItem *card : cards)
        names.append(card->property("label").toString());
    return names;
}

} // namespace

// The friends page on screen against the test double: its cards, accepting a request, the QR
// sheet with its copy and scan buttons, and the add-friend dialog. Any QML warning fails.
class TestFriendsView : public QObject
{
    Q_OBJECT

private slots:
    // Runs once for the whole class, so a server that fails to start stops every test, with the
    // server's error text as the message.
    void initTestCase()
    {
        // The page header's radio button reads the app-wide radio.
        m_radio.install();
        QVERIFY2(m_fx.start(), qPrintable(m_fx.server.errorText()));
    }

    void init()
    {
        // Each test gets a reset fixture and its own freshly signed-in service, so the request
        // counts taken later belong to this test alone.
        m_fx.reset();
        m_chat = m_fx.makeService();
        QVERIFY(m_fx.signIn(*m_chat, ChatRestFixture::aliceToken, ChatRestFixture::aliceId));
        // showsTheCards reads this stored name back from ownName.
        m_fx.preferences.setString(QStringLiteral("chat_display_name"), QStringLiteral("Alice"));
        m_auth = std::make_unique<DesktopAuth>(&m_fx.preferences);
        m_auth->setLoggedIn(true);
        // The router gets the test's own dialog and snack bar hosts. Pages it opens later, such as
        // the QR scanner and the add-friend dialog, therefore report to the hosts the tests
        // inspect.
        m_router = std::make_unique<Router>(
            testAppRoutes(m_container, *m_fx.appServer, &m_fx.preferences, m_fx.server.baseUrl()), *m_auth,
            PagePresenters{.dialogs = m_dialogs, .snackBars = m_snackBars});
        m_router->go(QStringLiteral("/friends"));
        // Dismisses every snack bar left from opening the route, so the later check of the copy
        // message sees only that message.
        while (m_snackBars.visible())
            m_snackBars.dismiss();
    }

    void cleanup()
    {
        // Tears down in reverse dependency order. The warnings collector holds the view's engine,
        // the view binds to the page object, and the router was built on *m_auth, so each goes
        // before what it uses.
        m_warnings.reset();
        m_view.reset();
        m_page.reset();
        m_router.reset();
        m_auth.reset();
        m_chat.reset();
        QCoreApplication::sendPostedEvents();
    }

    // The program's route table shows the page in the shell.
    void routeOpensThePage()
    {
        // The page that init's go("/friends") opened.
        RoutePage *page = m_router->currentPage();
        QVERIFY(qobject_cast<FriendsScreenState *>(page->state()));
        QCOMPARE(page->view(), QUrl(QStringLiteral("qrc:/Lumtra/screens/friends/FriendsScreen.qml")));
        QVERIFY(!page->topLevel());
    }

    // Requests first, then friends; the own card carries the name.
    void showsTheCards()
    {
        // The cards appear only after the overview answer arrives, which is why QTRY_COMPARE polls
        // until they do.
        QVERIFY(show());
        QTRY_COMPARE(shownCards(*m_view), (QStringList{QStringLiteral("Jule"), QStringLiteral("Kalle")}));
        QCOMPARE(findItem(*m_view, QStringLiteral("ownName"))->property("text").toString(),
                 QStringLiteral("Alice"));
        QVERIFY(!findItem(*m_view, QStringLiteral("friendsEmpty"))->isVisible());
        keepShot(*m_view, QStringLiteral("31-friends-page"));
        QVERIFY2(m_warnings->warnings.isEmpty(), qPrintable(m_warnings->text()));
    }

    void withoutFriendsTheEmptyStateShows()
    {
        // With the stored user id and name gone, the page shows no cards and the own name falls
        // back to a placeholder text.
        m_fx.preferences.remove(QStringLiteral("chat_user_id"));
        m_fx.preferences.remove(QStringLiteral("chat_display_name"));
        QVERIFY(show());
        QQuickItem *empty = findItem(*m_view, QStringLiteral("friendsEmpty"));
        QTRY_VERIFY(empty->isVisible());
        QCOMPARE(shownCards(*m_view), QStringList());
        QCOMPARE(findItem(*m_view, QStringLiteral("ownName"))->property("text").toString(),
                 QStringLiteral("– kein Pseudonym –"));
        QVERIFY2(m_warnings->warnings.isEmpty(), qPrintable(m_warnings->text()));
    }

    void acceptMovesTheRequestToTheFriends()
    {
        QVERIFY(show());
        // Waits until both cards exist so that an acceptButton can be found. After the click, Jule
        // moves behind Kalle, and the one request body sent names juleId.
        QTRY_COMPARE(shownCards(*m_view).size(), 2);
        clickItem(*m_view, findItem(*m_view, QStringLiteral("acceptButton")));
        QTRY_COMPARE(shownCards(*m_view), (QStringList{QStringLiteral("Kalle"), QStringLiteral("Jule")}));
        QCOMPARE(sentFriendRequests(),
                 QJsonArray({QJsonObject{{QStringLiteral("targetUserId"), ChatRestFixture::juleId}}}));
        QVERIFY2(m_warnings->warnings.isEmpty(), qPrintable(m_warnings->text()));
    }

    void f5Reloads()
    {
        QVERIFY(show());
        // Waits for the first load to finish so that `before` already counts it. The F5 press must
        // then add exactly one more overview request.
        QTRY_VERIFY(!m_page->loading());
        const qsizetype before = overviewLoads();
        // Straight to the page: a window under Xvfb without a window manager never turns active.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
        QCoreApplication::sendEvent(findItem(*m_view, QStringLiteral("FriendsScreen")), &press);
        QTRY_COMPARE(overviewLoads(), before + 1);
    }

    // The badge opens the sheet; it copies the whole id, and its scan button leads through the
    // scanner to the add-friend dialog.
    void qrSheetCopiesAndScans()
    {
        QVERIFY(show());
        QTRY_VERIFY(!m_page->loading());
        clickItem(*m_view, findItem(*m_view, QStringLiteral("ownQrBadge")));
        QQuickItem *copy = nullptr;
        // The assignment sits inside QTRY_VERIFY, so the lookup is repeated until the copy button
        // exists and is visible.
        QTRY_VERIFY((copy = findItem(*m_view, QStringLiteral("qrSheetCopy"))) && copy->isVisible());
        QTRY_COMPARE(findItem(*m_view, QStringLiteral("qrSheetCode"))->property("text").toString(),
                     ChatRestFixture::aliceId);
        // The label shows the id cut short with an ellipsis, while qrSheetCode above holds the
        // full id.
        QCOMPARE(findItem(*m_view, QStringLiteral("qrSheetCopyLabel"))->property("text").toString(),
                 QStringLiteral("3b8e5f0a-7c21-4d…"));
        // Waits for the slide-in to end, so the screenshot and the copy click meet the sheet in
        // its final position.
        QVERIFY(QTest::qWaitFor([this] { return sheetSettled(); }));
        keepShot(*m_view, QStringLiteral("31-friends-qr-sheet"));
        clickItem(*m_view, copy);
        // A plain QCOMPARE is used because the copy and its snack bar must already have happened
        // by the time the click returns.
        QCOMPARE(m_clipboard.text, ChatRestFixture::aliceId);
        QCOMPARE(m_snackBars.text(), QStringLiteral("ID kopiert!"));

        clickItem(*m_view, findItem(*m_view, QStringLiteral("qrSheetScan")));
        // The scan button closes the sheet and switches the router to the scanner page, which
        // starts the fake scanner.
        QTRY_VERIFY(!m_page->qrSheet());
        QVERIFY(qobject_cast<QrScannerState *>(m_router->currentPage()->state()));
        QVERIFY(m_scanner.running);
        // Feeds Kalle's id to the fake scanner as if it had been read from a QR code. The dialog
        // then shows the name "Kalle".
        m_scanner.see({ChatRestFixture::kalleId});
        QQuickItem *name = nullptr;
        QTRY_VERIFY((name = findItem(*m_view, QStringLiteral("addFriendName"))) && name->isVisible());
        QCOMPARE(name->property("text").toString(), QStringLiteral("Kalle"));
        // The dialog is looked up among the root object's QObject children with findChild, not
        // with findItem.
        const QObject *dialog = m_view->rootObject()->findChild<QObject *>(QStringLiteral("addFriendDialog"));
        QTRY_VERIFY(dialog->property("opened").toBool());
        keepShot(*m_view, QStringLiteral("31-friends-add-dialog"));
        clickItem(*m_view, findItem(*m_view, QStringLiteral("addFriendConfirm")));
        // Polled, since the request is sent asynchronously. It is the only friend request in this
        // test, so the array holds a single body.
        QTRY_COMPARE(sentFriendRequests(),
                     QJsonArray({QJsonObject{{QStringLiteral("targetUserId"), ChatRestFixture::kalleId}}}));
        QVERIFY2(m_warnings->warnings.isEmpty(), qPrintable(m_warnings->text()));
    }

private:
    // Builds the page state after init has made the router and the service it references, and
    // leaves showProfileSheet empty. Returns false if the QML fails to load or the window is never
    // exposed, which the callers turn into a failure with QVERIFY.
    bool show()
    {
        m_page = std::make_unique<FriendsScreenState>(
            FriendsScreenState::Dependencies{.chat = *m_chat,
                                             .preferences = &m_fx.preferences,
                                             .router = *m_router,
                                             .snackBars = m_snackBars,
                                             .scanner = &m_scanner,
                                             .clipboard = &m_clipboard,
                                             .showProfileSheet = {},
                                             .now = [] { return now; }});
        m_view = std::make_unique<QQuickView>();
        // Attached before showQml, so that warnings raised while loading are caught as well.
        m_warnings = std::make_unique<QmlWarnings>(*m_view->engine());
        return showQml(*m_view, friendsView, {{QStringLiteral("page"), QVariant::fromValue(m_page.get())}},
                       {480, 760}) &&
               QTest::qWaitForWindowExposed(m_view.get());
    }

    bool sheetSettled() const
    {
        // Returns false while the sheet does not exist yet.
        const QObject *sheet = m_view->rootObject()->findChild<QObject *>(QStringLiteral("qrCodeSheet"));
        // Open and no longer sliding in.
        return sheet && sheet->property("extent").toDouble() > 0 &&
               qFuzzyCompare(sheet->property("extent").toDouble(), sheet->property("startStop").toDouble());
    }

    // Filters the fixture's recorded requests by path and returns their bodies in the order they
    // were recorded.
    QJsonArray sentFriendRequests()
    {
        QJsonArray sent;
        for (const QJsonValue &request : m_fx.apiRequests()) {
            if (request[QStringLiteral("path")].toString() == QLatin1StringView("/api/friends/request"))
                sent.append(request[QStringLiteral("body")]);
        }
        return sent;
    }

    qsizetype overviewLoads()
    {
        qsizetype loads = 0;
        for (const QJsonValue &request : m_fx.apiRequests())
            loads += request[QStringLiteral("path")].toString() == QLatin1StringView("/api/friends/overview");
        return loads;
    }

    // Members are destroyed in reverse order, so the view, the page and the router go before the
    // hosts, the fakes and the fixture they refer to.
    AppRadio m_radio;
    ChatRestFixture m_fx;
    std::unique_ptr<ChatService> m_chat;
    DialogHost m_dialogs;
    SnackBarHost m_snackBars;
    ProviderContainer m_container;
    std::unique_ptr<DesktopAuth> m_auth;
    std::unique_ptr<Router> m_router;
    FakeQrCodeScanner m_scanner;
    FakeClipboard m_clipboard;
    std::unique_ptr<FriendsScreenState> m_page;
    std::unique_ptr<QQuickView> m_view;
    std::unique_ptr<QmlWarnings> m_warnings;
};

// QTEST_MAIN provides the GUI application object that the QQuickView needs.
QTEST_MAIN(TestFriendsView)
#include "tst_friends_view.moc"
