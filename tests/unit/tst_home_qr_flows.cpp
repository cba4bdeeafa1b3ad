/*
 * Runs HomeQrFlows end to end against HomeFeedFixture's HTTP double. Each test opens the home
 * screen at doubleNow and feeds a scanned text to handleScannedQr or to the fake scanner. It then
 * answers whichever item choice, add-friend or confirmation dialog appears. Finally it checks the
 * snack bar, the requests the double recorded (paths, bodies, headers) and the pages on the
 * router. Before each test, init restores sign-in, the stored client id and name, the scanner and
 * the clipboard, and setNextAnswer scripts the double's reply to one path for the failure rows.
 * cleanup closes the page and runs deferred deletions, so nothing from one test outlives it.
 */
#include "home_feed_fixture.h"
#include "navigation/route_page.h"
#include "screens/home/home_qr_flows.h"
#include "widgets/qr_scanner.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

namespace {

// The double's "now", a Monday: its gathering is active.
const QDateTime doubleNow(QDate(2030, 6, 10), QTime(18, 0), Qt::UTC);

// Paths used to pick the recorded desktop sign-in and friend-request calls out of the double's
// log.
const QString qrConfirmPath = QStringLiteral("/api/auth/qr-confirm");
const QString friendRequestPath = QStringLiteral("/api/beer-friend-request");

// The requests only the QR flows send.
bool isFlowRequest(const QString &path)
{
    // Matches gathering joins, desktop sign-in confirmations, friend requests and client lookups.
    // The home page's own gathering list loads are left out, so flowRequests lists only what a QR
    // flow sent.
    return path.endsWith(QLatin1StringView("/join")) || path == qrConfirmPath || path == friendRequestPath ||
           path.startsWith(QLatin1StringView("/api/beer-clients/"));
}

} // namespace

// The home page's QR flows against the test double: what a scanned text leads to, the requests
// each flow sends and the snack bar it ends with, and nothing once the home page has closed.
class TestHomeQrFlows : public QObject
{
    Q_OBJECT

private slots:
    // The double starts once for the whole class; if it fails, its error text becomes the failure
    // message.
    void initTestCase() { QVERIFY2(m_home.start(), qPrintable(m_home.fx.server.errorText())); }

    void init()
    {
        // Resets the fixture, restoring the signed-in state that earlier rows may have changed.
        QVERIFY(m_home.init());
        // The stored drink client id equals the fixture's signed-in user, so scanning that id
        // counts as one's own code.
        m_home.fx.preferences.setString(QStringLiteral("beer_client_id"), ChatRestFixture::aliceId);
        m_home.fx.preferences.setString(QStringLiteral("beer_display_name"), QStringLiteral("Alice"));
        m_home.scanner.running = false;
        // Cleared so that the sheet test can tell a copied id, including an empty one, from text
        // left over from earlier.
        m_home.clipboard.text.clear();
    }

    void cleanup()
    {
        m_home.cleanup();
        // Objects released with deleteLater when the page closed are destroyed now, before the
        // next test opens a new page.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Texts that end before any dialog or request: each shows its snack bar and sends nothing.
    void refusedBeforeAnyDialog_data()
    {
        // Each row gives the scanned text, whether the user stays signed in, the stored client id
        // (empty means removed) and the expected snack bar.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("ownClientId");
        QTest::addColumn<QString>("snack");
        const QString alice = ChatRestFixture::aliceId;
        // After the prefix and trimming, nothing is left as a sign-in token.
        QTest::newRow("sign-in code of blanks") << QStringLiteral("  lumtra-login:   ") << true << alice
                                                << QStringLiteral("Ungültiger Desktop-Login-QR-Code");
        QTest::newRow("gathering code without id") << QStringLiteral("lumtra-gathering: ") << true << alice
                                                   << QStringLiteral("Ungültiger Gathering-QR-Code");
        // An id of two dots is refused like a blank one.
        QTest::newRow("gathering id ..") << QStringLiteral("lumtra-gathering:..") << true << alice
                                         << QStringLiteral("Ungültiger Gathering-QR-Code");
        QTest::newRow("gathering id with a control character")
            << QStringLiteral("lumtra-gathering:g\u000177") << true << alice
            << QStringLiteral("Ungültiger Gathering-QR-Code");
        // The id is valid; only the missing sign-in stops the join.
        QTest::newRow("join signed out") << QStringLiteral("lumtra-gathering:g-77") << false << alice
                                         << QStringLiteral("Bitte zuerst einloggen.");
        // A bare text that equals the stored client id is treated as one's own friend code.
        QTest::newRow("own code") << alice << true << alice
                                  << QStringLiteral("Das ist dein eigener QR-Code 😄");
        // With the stored client id removed, a friend code cannot be sent, although the user is
        // signed in.
        QTest::newRow("friend code without own client id")
            << ChatRestFixture::berndId << true << QString()
            << QStringLiteral("Bitte zuerst einloggen und Pseudonym setzen.");
        QTest::newRow("friend code signed out")
            << ChatRestFixture::berndId << false << alice << QStringLiteral("Bitte zuerst einloggen.");
    }

    void refusedBeforeAnyDialog()
    {
        QFETCH(QString, text);
        QFETCH(bool, signedIn);
        QFETCH(QString, ownClientId);
        QFETCH(QString, snack);
        // The sign-in state and preferences are changed before open(), so the page starts with
        // them.
        if (!signedIn)
            m_home.signOut();
        if (ownClientId.isEmpty())
            m_home.fx.preferences.remove(QStringLiteral("beer_client_id"));
        HomeQrFlows &flows = *open().qr();
        // No dialog opens on these paths, so the flow's task finishes without any answer from the
        // test.
        QCoro::waitFor(flows.handleScannedQr(text));
        QCOMPARE(m_home.snackBars.text(), snack);
        QVERIFY(!m_home.dialogs.open());
        QVERIFY(!flows.itemChoice()->open());
        QVERIFY(!flows.addFriend()->open());
        // Gives any request sent late time to reach the double before the log is checked for flow
        // requests.
        QTest::qWait(50);
        QCOMPARE(flowRequests(), QStringList());
    }

    // Scanned through the sheet: the chosen things in the order chosen, the id as one path
    // segment, then the gatherings again, the snack bar and the venues page over the home page.
    void joinsAGatheringFromTheScanner()
    {
        // The scanned id "ab/c" is percent-encoded, so its slash stays inside one path segment.
        const QString joinPath = QStringLiteral("/api/gatherings/ab%2Fc/join");
        // Scripts the join to succeed with an empty JSON object.
        m_home.fx.server.setNextAnswer(
            {.method = QStringLiteral("POST"), .path = joinPath, .body = QJsonObject()});
        HomeScreenState &page = open();
        HomeQrFlows &flows = *page.qr();
        // Opening the page loads the gathering list once; the join later triggers a second load.
        QTRY_COMPARE(sent(QStringLiteral("/api/gatherings")), 1);
        flows.openSheet();
        QVERIFY(flows.sheet());
        // Scanning closes the sheet and pushes the scanner page.
        flows.sheet()->scan();
        QVERIFY(!flows.sheet());
        auto *scanner = qobject_cast<QrScannerState *>(m_home.router->currentPage()->state());
        QVERIFY(scanner);
        QCOMPARE(scanner->title(), QStringLiteral("QR scannen"));
        // Surrounding spaces, including one after the colon, are trimmed before the id is read.
        m_home.scanner.see({QStringLiteral(" lumtra-gathering: ab/c ")});
        QTRY_VERIFY(flows.itemChoice()->open());
        // The scanner page is popped before the item choice appears, leaving the home page on top.
        QCOMPARE(m_home.router->currentPage()->path(), QStringLiteral("/"));
        // "grill" goes on, "bier" on, "grill" off and on again, so the body lists "bier" then
        // "grill": each item appears once, in the order of its last selection.
        for (const char *key : {"grill", "bier", "grill", "grill"})
            flows.itemChoice()->toggle(QString::fromLatin1(key));
        flows.itemChoice()->finish(true);
        QTRY_COMPARE(m_home.snackBars.text(),
                     QStringLiteral("Gathering beigetreten. Jetzt seid ihr sichtbar!"));
        QVERIFY(!m_home.snackBars.error());

        const QJsonArray joins = m_home.fx.server.requests(joinPath);
        QCOMPARE(joins.size(), 1);
        // The chosen items are the only body field.
        QCOMPARE(joins[0][QStringLiteral("body")].toObject(),
                 (QJsonObject{{QStringLiteral("inventory"),
                               QJsonArray{QStringLiteral("bier"), QStringLiteral("grill")}}}));
        const QJsonObject headers = joins[0][QStringLiteral("headers")].toObject();
        // The join carries the signed-in user's session token as a bearer header and asks for
        // JSON.
        QCOMPARE(headers[QStringLiteral("authorization")].toString(),
                 QStringLiteral("Bearer test-token-alice"));
        QCOMPARE(headers[QStringLiteral("accept")].toString(), QStringLiteral("application/json"));
        QTRY_COMPARE(sent(QStringLiteral("/api/gatherings")), 2);
        QStringList shell;
        for (RoutePage *shown : m_home.router->shellPages()->pages())
            shell.append(shown->path());
        // After a join, the venues page sits above the home page in the shell.
        QCOMPARE(shell, (QStringList{QStringLiteral("/"), QStringLiteral("/locations")}));
        // The double checks each request against its expected contract; none may fail.
        QVERIFY(m_home.fx.server.contractFailures().isEmpty());
    }

    void joinOutcomes_data()
    {
        QTest::addColumn<bool>("withItems");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("snack");
        // Status 0 means no scripted answer: the double's default join for g-77 succeeds.
        QTest::newRow("no items, joined")
            << false << 0 << QString() << QStringLiteral("Gathering beigetreten. Jetzt seid ihr sichtbar!");
        // A refusal whose error field is a string shows that string as it is.
        QTest::newRow("refused with a reason")
            << true << 409 << QStringLiteral(R"({"error":"Gathering ist schon vorbei"})")
            << QStringLiteral("Gathering ist schon vorbei");
        // A non-text error field falls back to the generic failure text.
        QTest::newRow("refused, reason no text")
            << true << 400 << QStringLiteral(R"({"error":7})") << QStringLiteral("Teilnahme fehlgeschlagen");
        // A non-JSON body also ends in the generic text.
        QTest::newRow("unreadable") << true << 502 << QStringLiteral("<html>Bad Gateway</html>")
                                    << QStringLiteral("Teilnahme fehlgeschlagen");
    }

    // Against the double's gathering g-77: "Ohne Angabe" sends an empty list; a refusal shows
    // the server's reason when it is a text, and the page stays where it is.
    void joinOutcomes()
    {
        QFETCH(bool, withItems);
        QFETCH(int, status);
        QFETCH(QString, raw);
        QFETCH(QString, snack);
        const QString joinPath = QStringLiteral("/api/gatherings/g-77/join");
        if (status != 0)
            m_home.fx.server.setNextAnswer(
                {.method = QStringLiteral("POST"), .path = joinPath, .status = status, .raw = raw});
        HomeQrFlows &flows = *open().qr();
        // The item choice opens before the flow's first wait, so it can be checked without QTRY.
        QCoro::Task<> join = flows.handleScannedQr(QStringLiteral("lumtra-gathering:g-77"));
        QVERIFY(flows.itemChoice()->open());
        if (withItems)
            flows.itemChoice()->toggle(QStringLiteral("hunde"));
        // With no items toggled, finish(false) still sends the join, with an empty inventory list.
        flows.itemChoice()->finish(withItems);
        QCoro::waitFor(std::move(join));
        QCOMPARE(m_home.snackBars.text(), snack);
        // The snack bar is marked as an error exactly when the row scripted a failure status.
        QCOMPARE(m_home.snackBars.error(), status != 0);
        const QJsonArray joins = m_home.fx.server.requests(joinPath);
        QCOMPARE(joins.size(), 1);
        const QJsonArray inventory = withItems ? QJsonArray{QStringLiteral("hunde")} : QJsonArray();
        QCOMPARE(joins[0][QStringLiteral("body")].toObject(),
                 (QJsonObject{{QStringLiteral("inventory"), inventory}}));
        // Only a successful join pushes the venues page; a refusal leaves the home page alone in
        // the shell.
        QCOMPARE(m_home.router->shellPages()->count(), status == 0 ? 2 : 1);
    }

    void desktopSignIn_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("snack");
        // An empty object with status 200 means success.
        QTest::newRow("confirmed") << true << 200 << QStringLiteral("{}")
                                   << QStringLiteral("Desktop erfolgreich angemeldet!");
        // Without an error field, the snack bar shows the bare HTTP status.
        QTest::newRow("gone without reason")
            << true << 410 << QStringLiteral("{}") << QStringLiteral("Fehler 410");
        QTest::newRow("refused with reason")
            << true << 404 << QStringLiteral(R"({"error":"QR-Code abgelaufen"})")
            << QStringLiteral("QR-Code abgelaufen");
        // A non-JSON body shows the network error text, not the status code.
        QTest::newRow("HTML from a proxy") << true << 502 << QStringLiteral("<html>Bad Gateway</html>")
                                           << QStringLiteral("Netzwerkfehler: Ungültige Antwort des Servers");
        // Declining sends nothing and shows no snack bar.
        QTest::newRow("cancelled") << false << 0 << QString() << QString();
    }

    // The scanned token goes to the server only after the user agreed, with the session token;
    // neither token shows in what the user reads.
    void desktopSignIn()
    {
        QFETCH(bool, confirm);
        QFETCH(int, status);
        QFETCH(QString, raw);
        QFETCH(QString, snack);
        if (status != 0)
            m_home.fx.server.setNextAnswer(
                {.method = QStringLiteral("POST"), .path = qrConfirmPath, .status = status, .raw = raw});
        HomeQrFlows &flows = *open().qr();
        // The token's surrounding spaces are trimmed; the body below carries "tok-123" only.
        QCoro::Task<> signIn = flows.handleScannedQr(QStringLiteral("lumtra-login: tok-123 "));
        QVERIFY(m_home.dialogs.open());
        QCOMPARE(m_home.dialogs.title(), QStringLiteral("Desktop-Anmeldung"));
        QCOMPARE(m_home.dialogs.text(), QStringLiteral("Diesen Computer in deinem Konto anmelden?"));
        QCOMPARE(m_home.dialogs.confirmLabel(), QStringLiteral("Anmelden"));
        // The answer is addressed by the current dialog's id.
        m_home.dialogs.answer(m_home.dialogs.currentId(), confirm);
        QCoro::waitFor(std::move(signIn));
        // An empty expected snack means none was visible.
        QCOMPARE(m_home.snackBars.visible() ? m_home.snackBars.text() : QString(), snack);
        // The shown text must contain neither the scanned token nor the session token.
        QVERIFY(!snack.contains(QLatin1StringView("tok-123")) &&
                !snack.contains(ChatRestFixture::aliceToken));
        const QJsonArray confirms = m_home.fx.server.requests(qrConfirmPath);
        if (!confirm) {
            QVERIFY(confirms.isEmpty());
            return;
        }
        QCOMPARE(confirms.size(), 1);
        QCOMPARE(confirms[0][QStringLiteral("body")].toObject(),
                 (QJsonObject{{QStringLiteral("token"), QStringLiteral("tok-123")}}));
        QCOMPARE(confirms[0][QStringLiteral("headers")][QStringLiteral("authorization")].toString(),
                 QStringLiteral("Bearer test-token-alice"));
    }

    // Signed out, the question still comes first; then nothing is sent.
    void desktopSignInSignedOut()
    {
        // Signs out before opening, so the flow knows the user is signed out.
        m_home.signOut();
        HomeQrFlows &flows = *open().qr();
        QCoro::Task<> signIn = flows.handleScannedQr(QStringLiteral("lumtra-login:tok-123"));
        QVERIFY(m_home.dialogs.open());
        // Confirming still leads to the signed-out message and to no request at all.
        m_home.dialogs.answer(m_home.dialogs.currentId(), true);
        QCoro::waitFor(std::move(signIn));
        QCOMPARE(m_home.snackBars.text(), QStringLiteral("Du bist nicht eingeloggt."));
        QVERIFY(m_home.fx.server.requests(qrConfirmPath).isEmpty());
    }

    void friendRequests_data()
    {
        QTest::addColumn<QString>("code");
        // Empty: the double's own answer.
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("snack");
        // Each row gives the scanned code, an optional scripted reply to the friend request, the
        // name the dialog shows and the expected snack bar.
        QTest::newRow("a member") << ChatRestFixture::berndId << QString() << QStringLiteral("Bernd")
                                  << QStringLiteral("📩 Anfrage gesendet!");
        // The double's default answer for this member reports the friendship as accepted.
        QTest::newRow("already a friend") << ChatRestFixture::kalleId << QString() << QStringLiteral("Kalle")
                                          << QStringLiteral("Ihr seid jetzt Freunde!");
        // The lookup does not know the upper-case id, so the dialog falls back to a generated
        // name. The scripted accepted answer then ends in the friends message.
        QTest::newRow("capitals unknown to the lookup")
            << ChatRestFixture::berndId.toUpper() << QStringLiteral(R"({"ok":true,"status":"accepted"})")
            << QStringLiteral("Trinker #B1E7D2C4") << QStringLiteral("Ihr seid jetzt Freunde!");
        // A JSON array instead of an object counts as a failed send.
        QTest::newRow("answer no object")
            << ChatRestFixture::berndId << QStringLiteral("[]") << QStringLiteral("Bernd")
            << QStringLiteral("Fehler beim Senden der Anfrage");
    }

    // The name comes from the lookup (sent without any header), the request with the session.
    void friendRequests()
    {
        QFETCH(QString, code);
        QFETCH(QString, answer);
        QFETCH(QString, name);
        QFETCH(QString, snack);
        // Only rows with an answer script the friend request; the others get the double's own
        // reply.
        if (!answer.isEmpty())
            m_home.fx.server.setNextAnswer(
                {.method = QStringLiteral("POST"), .path = friendRequestPath, .raw = answer});
        HomeQrFlows &flows = *open().qr();
        QCoro::Task<> adding = flows.handleScannedQr(code);
        // The lookup runs before the dialog opens, so the test waits for it.
        QTRY_VERIFY(flows.addFriend()->open());
        QCOMPARE(flows.addFriend()->name(), name);
        flows.addFriend()->answer(true);
        QCoro::waitFor(std::move(adding));
        QCOMPARE(m_home.snackBars.text(), snack);

        // The lookup path is the code exactly as scanned, including upper case.
        const QJsonArray lookups = m_home.fx.server.requests(QStringLiteral("/api/beer-clients/") + code);
        QCOMPARE(lookups.size(), 1);
        QVERIFY(!lookups[0][QStringLiteral("headers")].toObject().contains(QStringLiteral("authorization")));
        const QJsonArray requests = m_home.fx.server.requests(friendRequestPath);
        QCOMPARE(requests.size(), 1);
        // fromId is the stored client id and toId the scanned code, unchanged.
        QCOMPARE(requests[0][QStringLiteral("body")].toObject(),
                 (QJsonObject{{QStringLiteral("fromId"), ChatRestFixture::aliceId},
                              {QStringLiteral("toId"), code}}));
        QCOMPARE(requests[0][QStringLiteral("headers")][QStringLiteral("authorization")].toString(),
                 QStringLiteral("Bearer test-token-alice"));
    }

    // Declining the add-friend dialog ends the flow with no request and no snack bar.
    void declinedFriendSendsNothing()
    {
        HomeQrFlows &flows = *open().qr();
        QCoro::Task<> adding = flows.handleScannedQr(ChatRestFixture::berndId);
        QTRY_VERIFY(flows.addFriend()->open());
        flows.addFriend()->answer(false);
        QCoro::waitFor(std::move(adding));
        QVERIFY(m_home.fx.server.requests(friendRequestPath).isEmpty());
        QVERIFY(!m_home.snackBars.visible());
    }

    // The home page closes while a flow waits for the user: the flow ends, sends nothing and
    // shows nothing, also when the window-wide sign-in question is answered afterwards.
    void nothingOnceTheHomePageClosed_data()
    {
        QTest::addColumn<QString>("text");
        // Each text stops at a different question: the item choice, the add-friend dialog or the
        // sign-in confirmation.
        QTest::newRow("item choice open") << QStringLiteral("lumtra-gathering:g-77");
        QTest::newRow("add-friend dialog open") << ChatRestFixture::berndId;
        QTest::newRow("sign-in question open") << QStringLiteral("lumtra-login:tok-123");
    }

    void nothingOnceTheHomePageClosed()
    {
        QFETCH(QString, text);
        HomeQrFlows &flows = *open().qr();
        QCoro::Task<> flow = flows.handleScannedQr(text);
        // Waits for whichever of the three dialogs the row's text opens.
        QTRY_VERIFY(flows.itemChoice()->open() || flows.addFriend()->open() || m_home.dialogs.open());
        // Closes the home page while its flow is still waiting for the user.
        m_home.page.reset();
        // The sign-in question belongs to the window and can outlive the page. Answering yes must
        // still send nothing.
        if (m_home.dialogs.open())
            m_home.dialogs.answer(m_home.dialogs.currentId(), true);
        QCoro::waitFor(std::move(flow));
        // Leaves time for any late request or snack bar before the checks.
        QTest::qWait(50);
        QVERIFY(!m_home.snackBars.visible());
        QVERIFY(m_home.fx.server.requests(qrConfirmPath).isEmpty());
        QVERIFY(m_home.fx.server.requests(friendRequestPath).isEmpty());
        QVERIFY(m_home.fx.server.requests(QStringLiteral("/api/gatherings/g-77/join")).isEmpty());
    }

    // The sheet shows the drink client id and the own name, or says what is missing; its scan
    // button still opens the scanner without an id.
    void sheet_data()
    {
        QTest::addColumn<QString>("clientId");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("nameText");
        // Each row gives the stored client id and name (empty means removed) and the name text the
        // sheet should show.
        QTest::newRow("id and name") << ChatRestFixture::aliceId << QStringLiteral("Alice")
                                     << QStringLiteral("Alice");
        // Without a name, the sheet shows a placeholder instead of an empty name.
        QTest::newRow("no name") << ChatRestFixture::aliceId << QString()
                                 << QStringLiteral("Kein Pseudonym gesetzt");
        // Without an id, hasId is false and userId is empty, while the name still shows.
        QTest::newRow("no id") << QString() << QStringLiteral("Alice") << QStringLiteral("Alice");
    }

    void sheet()
    {
        QFETCH(QString, clientId);
        QFETCH(QString, name);
        QFETCH(QString, nameText);
        if (clientId.isEmpty())
            m_home.fx.preferences.remove(QStringLiteral("beer_client_id"));
        if (name.isEmpty())
            m_home.fx.preferences.remove(QStringLiteral("beer_display_name"));
        HomeQrFlows &flows = *open().qr();
        flows.openSheet();
        QrCodeSheetState *sheet = flows.sheet();
        QVERIFY(sheet);
        QCOMPARE(sheet->hasId(), !clientId.isEmpty());
        QCOMPARE(sheet->userId(), clientId);
        QCOMPARE(sheet->nameText(), nameText);
        QCOMPARE(sheet->missingIdText(), QStringLiteral("Bitte zuerst einloggen und Pseudonym setzen."));
        QCOMPARE(sheet->scanLabel(), QStringLiteral("QR scannen"));
        QCOMPARE(sheet->footer(), QStringLiteral("Für Freunde, Gatherings oder Desktop-Anmeldung"));
        // Copies the id to the fake clipboard; without an id, the clipboard stays empty.
        sheet->copyId();
        QCOMPARE(m_home.clipboard.text, clientId);
        // The scan button works even without an id: it closes the sheet and starts the scanner.
        sheet->scan();
        QVERIFY(!flows.sheet());
        QVERIFY(qobject_cast<QrScannerState *>(m_home.router->currentPage()->state()));
        QVERIFY(m_home.scanner.running);
        // Back without a code: nothing follows.
        m_home.router->pop();
        // After the scanner page is popped without a code, the scanner stops and no flow request
        // follows.
        QTest::qWait(50);
        QVERIFY(!m_home.scanner.running);
        QCOMPARE(flowRequests(), QStringList());
    }

private:
    // Opens at the double's fixed "now", when its gathering g-77 is active, so joins are not
    // refused for time.
    HomeScreenState &open() { return m_home.open(doubleNow); }
    // Number of requests the double has recorded for one path.
    qsizetype sent(const QString &path) { return m_home.sent(path); }

    // Paths of every recorded API request that isFlowRequest accepts, in the order they arrived.
    QStringList flowRequests()
    {
        QStringList paths;
        for (const QJsonValue &request : m_home.fx.apiRequests()) {
            const QString path = request[QStringLiteral("path")].toString();
            if (isFlowRequest(path))
                paths.append(path);
        }
        return paths;
    }

    // One fixture for the whole class: started once in initTestCase and reset around each test.
    HomeFeedFixture m_home;
};

QTEST_MAIN(TestHomeQrFlows)
#include "tst_home_qr_flows.moc"
