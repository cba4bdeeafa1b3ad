/*
 * Runs the event detail screen in a QQuickView against the local test server, either standalone
 * through show(), where the URL opener, share sheet, clock and map environment are test doubles,
 * or inside the shell through the router with showInShell(). init() builds a fresh signed-in shell
 * fixture for every test. cleanup() first checks the QML warnings, then tears down the view,
 * pending deferred deletes, the page state and the shell in that order, and finally checks the
 * server's contract failures. The helpers in the anonymous namespace find visible items by object
 * name in on-screen order, send wheel notches, scroll the page's scroller to an item and read an
 * item's effective opacity. Loading is asynchronous, so the tests poll with the QTRY_ macros
 * before they compare.
 */
#include "app/app_context.h"
#include "app_radio.h"
#include "chat_rest_fixture.h"
#include "event_page_fixture.h"
#include "fake_share_sheet.h"
#include "markup_probe.h"
#include "navigation/route_page.h"
#include "qml_test_setup.h"
#include "recording_url_opener.h"
#include "root_view_fixture.h"
#include "screens/events/event_detail_screen.h"
#include "screens/events/fullscreen_image_screen.h"
#include "test_server.h"
#include "widgets/map_environment.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QWheelEvent>

#include <memory>

#include <time.h>

using namespace std::chrono_literals;

namespace {

// Slugs the test server serves. The participantsBox rows tie each one to a state: attending with
// one participant, not attending with nobody yet, and past.
const QString stahlkappe = QStringLiteral("stahlkappe-rotz-und-wasser-2030-06-14");
const QString punkImPark = QStringLiteral("punk-im-park-2030");
const QString winterpogo = QStringLiteral("winterpogo-2024");

// Noon on the double's "today".
const QDateTime now(QDate(2030, 6, 10), QTime(12, 0), Qt::LocalTime);

// The page as the shell's centre shows it, in the program's dark controls.
const QByteArray pageView = R"(
import QtQuick
import QtQuick.Controls.Material
import Lumtra

Item {
    id: root

    required property EventDetailScreenState page

    Material.theme: Material.Dark
    Material.accent: AppTheme.primary
    Material.background: AppTheme.surface
    Material.foreground: AppTheme.onSurface

    EventDetailScreen {
        anchors.fill: parent
        state: root.page
    }
}
)";

// Depth-first walk of the visual tree. An invisible child is skipped together with its whole
// subtree, so an item inside a hidden container is never collected, even if its own visible flag
// is set.
void collectShown(QQuickItem *parent, const QString &objectName, QList<QQuickItem *> &found)
{
    for (QQuickItem *child : parent->childItems()) {
        if (!child->isVisible())
            continue;
        if (child->objectName() == objectName)
            found.append(child);
        // Recursion runs only into visible children, so the found list is in tree order; shown()
        // re-sorts it.
        collectShown(child, objectName, found);
    }
}

// The shown items named `objectName`, top to bottom.
QList<QQuickItem *> shown(QQuickWindow &window, const QString &objectName)
{
    QList<QQuickItem *> found;
    collectShown(window.contentItem(), objectName, found);
    // Sorts by the scene y of each item's top-left corner. std::sort is not stable, so items at
    // the same height, such as side-by-side buttons, come out in no fixed order.
    std::sort(found.begin(), found.end(),
              [](QQuickItem *a, QQuickItem *b) { return a->mapToScene({}).y() < b->mapToScene({}).y(); });
    return found;
}

// One notch of the wheel, towards the user, at `at`.
void turnWheel(QQuickWindow &window, QPointF at, Qt::KeyboardModifiers modifiers = {})
{
    // An angleDelta of (0, -120) is 120 eighths of a degree, one standard notch, and a negative y
    // scrolls content up, towards the user. The pixel delta is empty and the event is neither
    // phased nor inverted.
    QWheelEvent event(at, window.mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    // sendEvent delivers the event synchronously to the window, which routes it to the item under
    // `at`.
    QCoreApplication::sendEvent(&window, &event);
}

// Scrolls the page until `item` lies inside the window.
void scrollTo(QQuickWindow &window, QQuickItem *item)
{
    // The page's Flickable-like scroller. Its contentItem, contentHeight and contentY are read as
    // dynamic properties.
    QQuickItem *scroller = findItem(window, QStringLiteral("eventScroller"));
    // The item's top in content coordinates, which is the contentY that would put the item at the
    // window's top edge.
    const qreal top = item->mapToItem(scroller->property("contentItem").value<QQuickItem *>(), QPointF()).y();
    // The largest valid contentY. Example: contentHeight 1500 and height 900 give room 600.
    const qreal room = scroller->property("contentHeight").toReal() - scroller->height();
    // Jumps without animation and leaves the item 40 px below the top. With room 600, an item at
    // 1000 gives 960, clamped to 600. An item at 20 gives -20, clamped to 0. qMax keeps the upper
    // bound at 0 or more when the content is shorter than the view.
    scroller->setProperty("contentY", qBound(0.0, top - 40, qMax(0.0, room)));
}

// The item's opacity as drawn, its parents' included: pages fade in.
qreal shownOpacity(QQuickItem *item)
{
    qreal opacity = 1;
    // Multiplies up to the root. An item at 1.0 under a parent fading at 0.5 gives 0.5, so a
    // QTRY_COMPARE against 1.0 waits until every ancestor has finished fading.
    for (; item; item = item->parentItem())
        opacity *= item->opacity();
    return opacity;
}

} // namespace

// The event page on screen against the test double: what it shows of an event, the RSVP
// button's states, the taps that leave the page, the error, and the page in the shell. Any QML
// warning fails.
class TestEventPageView : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before all tests. The radio is installed before any shell exists, and the server
    // is started once and only reset per test.
    void initTestCase()
    {
        // The shell's mini bar reads the app-wide radio.
        m_radio.install();
        qputenv("TZ", "Europe/Berlin");
        // tzset makes the C library take up the new TZ, so the local-time dates the tests compare
        // come out the same whatever the machine's zone.
        tzset();
        QVERIFY2(m_server.start(), qPrintable(m_server.errorText()));
    }

    void init()
    {
        // Clears canned answers and recorded requests, so request counts and setNextAnswer entries
        // never leak from one test into the next.
        m_server.reset();
        // A zero splash and fade keep the tests quick. Shell tests still wait until splashShown()
        // turns false.
        m_shell = std::make_unique<RootViewFixture>(m_server.baseUrl(),
                                                    RootViewState::Timing{.splash = 0ms, .splashFade = 0ms});
        // Signs in as the fixture's member and stores her id. The attendance the server returns
        // for this member decides, for example, that the attending event reads "Absagen".
        m_shell->signIn(ChatRestFixture::aliceToken);
        m_shell->preferences.setString(QStringLiteral("chat_user_id"), ChatRestFixture::aliceId);
        // Restores the opener's defaults, because ticketLinkOpensTheBrowser changes them per row,
        // and empties the record so each test's URL comparison sees only its own opens.
        m_opener.opened.clear();
        m_opener.opens = true;
        m_opener.endsWithError = false;
    }

    void cleanup()
    {
        // Checked while the engine is still alive. m_warnings is null when no view was created,
        // and then the check is skipped.
        if (m_warnings)
            QVERIFY2(m_warnings->warnings.isEmpty(), qPrintable(m_warnings->text()));
        m_view.reset();
        m_warnings.reset();
        // The view's items go before the state they show.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_page.reset();
        // Runs what the page's teardown posted while the shell still exists.
        QCoreApplication::sendPostedEvents();
        m_shell.reset();
        // Read after all teardown, so requests sent while the page and shell closed are judged
        // too.
        const QJsonArray failures = m_server.contractFailures();
        QVERIFY2(failures.isEmpty(), QJsonDocument(failures).toJson().constData());
    }

    // Each X_data slot builds rows, and QtTest runs X once per row with init() and cleanup()
    // around every run.
    void showsTheEvent();
    void participantsBox_data();
    void participantsBox();
    void tapsOpenTheirLocation_data();
    void tapsOpenTheirLocation();
    void ticketLinkOpensTheBrowser_data();
    void ticketLinkOpensTheBrowser();
    void attendeeMarkupIsText();
    void failedLoadShowsTheError();
    void routeShowsThePageInTheShell();
    void flyerOpensOverTheWindow();
    void ticketOffersInTheBox();
    void offerSheetSavesTheOffer();
    void travelMapHoldsThePageWhileTouched();
    void wheelOverTheMapScrollsThePage();
    void wizardAnswersReachThePage_data();
    void wizardAnswersReachThePage();
    void planSheetButtonsInALowWindow();

private:
    // The shell at 1280 × 720 on the event page of `slug`, through the route table, with a
    // provider account so the RSVP gate lets the member through.
    void showInShell(const QString &slug)
    {
        // Registers the fixture's provider sign-in app-wide before signing in. QCoro::waitFor
        // spins an event loop until the sign-in coroutine finishes.
        AppContext::registry().add<ProviderSignIn>(&m_shell->providerSignIn);
        QCoro::waitFor(m_shell->providerSignIn.signIn(ProviderSignIn::Provider::Google));
        // The router is started and pointed at the event before the view exists, so the shell
        // shows the event page from its first frame.
        m_shell->router.start();
        m_shell->router.go(QStringLiteral("/events/") + slug);
        m_view = std::make_unique<QQuickView>();
        m_warnings = std::make_unique<QmlWarnings>(*m_view->engine());
        // show() returns false when the shell's QML fails to load.
        QVERIFY(m_shell->show(*m_view));
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
        // Taps made while the splash is up would land on the splash, not on the page.
        QTRY_VERIFY(!m_shell->root->splashShown());
    }
    // The travel sheet, open and done sliding in.
    bool planSheetSettled()
    {
        // findChild searches every QObject descendant, so the sheet is found wherever it sits
        // under the root.
        QObject *sheet = m_view->rootObject()->findChild<QObject *>(QStringLiteral("TravelPlanSheet"));
        // Settled means opened and the slide extent equal to startStop. Until then a tap could
        // land where an item is only passing.
        return sheet && sheet->property("opened").toBool() &&
               qFuzzyCompare(sheet->property("extent").toReal(), sheet->property("startStop").toReal());
    }
    // The sheet's main button wholly inside the window and not cut off by a scrolling area.
    bool mainButtonShown()
    {
        // A missing or hidden button counts as not shown.
        QQuickItem *button = item(QStringLiteral("mainButton"));
        if (!button || !button->isVisible())
            return false;
        // The button's rectangle in scene coordinates, compared against every ancestor below.
        const QRectF area = button->mapRectToScene(QRectF(0, 0, button->width(), button->height()));
        for (QQuickItem *outer = button->parentItem(); outer; outer = outer->parentItem()) {
            // Any clipping ancestor whose scene bounds do not fully hold the button cuts part of
            // it off. Example: a body clipped at y 560 and a button spanning 540 to 588 give
            // false.
            if (outer->clip() && !outer->mapRectToScene(outer->boundingRect()).contains(area))
                return false;
        }
        // Checked against the view's current size, so after the resize in
        // planSheetButtonsInALowWindow the 600 px height applies.
        return QRectF(0, 0, m_view->width(), m_view->height()).contains(area);
    }

    // Shows the page of `slug` and waits until its attendance has loaded.
    void show(const QString &slug)
    {
        // Starts from the shell fixture's real dependencies, with the site under the server's
        // /site path, then swaps in the doubles below.
        EventDetailScreenState::Dependencies deps =
            eventPageDependencies(*m_shell, m_server.baseUrl() + QStringLiteral("/site"));
        deps.urlOpener = &m_opener;
        deps.shareSheet = &m_sheet;
        // A fixed clock keeps the past-or-upcoming decision, and with it the "Vorbei" row,
        // independent of the real date.
        deps.clock = [] { return now; };
        deps.maps = &m_maps;
        // The state is created before the view that shows it, matching the teardown order in
        // cleanup().
        m_page = std::make_unique<EventDetailScreenState>(std::move(deps), slug);
        m_view = std::make_unique<QQuickView>();
        m_warnings = std::make_unique<QmlWarnings>(*m_view->engine());
        // Loads pageView with its required page property set to the state, in a 900 × 900 window.
        QVERIFY(showQml(*m_view, pageView, {{QStringLiteral("page"), QVariant::fromValue(m_page.get())}},
                        {900, 900}));
        // Returns once the window is exposed. Callers poll with QTRY_ for loaded content.
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    }
    QQuickItem *item(const QString &objectName) { return findItem(*m_view, objectName); }
    QObject *sheetOf(const QString &objectName)
    {
        // Sheets are looked up as QObjects by name, so objects outside the visual item tree are
        // found too.
        return m_view->rootObject()->findChild<QObject *>(objectName);
    }
    // Open and done sliding in: taps land where the items stay.
    bool sheetSettled(const QString &objectName)
    {
        QObject *sheet = sheetOf(objectName);
        // Same test as planSheetSettled(), but these sheets come to rest at fitStop.
        return sheet && sheet->property("opened").toBool() &&
               qFuzzyCompare(sheet->property("extent").toReal(), sheet->property("fitStop").toReal());
    }
    // The item must exist. Callers wait for it first or rely on it being built with the page.
    QString textOf(const QString &objectName) { return item(objectName)->property("text").toString(); }

    // The server, opener, share sheet, maps and radio live for the whole run. The unique_ptr
    // members are rebuilt per test by init(), show() or showInShell() and emptied in cleanup().
    AppRadio m_radio;
    TestServer m_server;
    RecordingUrlOpener m_opener;
    FakeShareSheet m_sheet;
    // Offscreen no map runs: the travel map shows its notice.
    MapEnvironment m_maps{{.styleUrl = QUrl(QStringLiteral("http://127.0.0.1:9/api/map-style")),
                           .unavailableReason = [] { return QStringLiteral("no map in this test"); }}};
    std::unique_ptr<RootViewFixture> m_shell;
    std::unique_ptr<EventDetailScreenState> m_page;
    std::unique_ptr<QQuickView> m_view;
    std::unique_ptr<QmlWarnings> m_warnings;
};

void TestEventPageView::showsTheEvent()
{
    show(stahlkappe);
    // Polls until the attendance has loaded. The remaining checks compare without waiting and rely
    // on the event being shown by then.
    QTRY_COMPARE(textOf(QStringLiteral("participantsText")), QStringLiteral("1 Teilnehmer"));
    QTRY_VERIFY(item(QStringLiteral("rideChatButton"))->isVisible());

    QCOMPARE(textOf(QStringLiteral("headerTitle")), QStringLiteral("Stahlkappe + Rotz & Wasser"));
    QCOMPARE(item(QStringLiteral("eventDateRow"))->property("text").toString(),
             QStringLiteral("Freitag, 14. Juni 2030"));
    QCOMPARE(item(QStringLiteral("eventPriceRow"))->property("text").toString(), QStringLiteral("12,50 EUR"));
    QCOMPARE(textOf(QStringLiteral("rsvpButton")), QStringLiteral("Absagen"));
    QVERIFY(item(QStringLiteral("eventChatButton"))->isVisible());
    QCOMPARE(textOf(QStringLiteral("venueName")), QStringLiteral("Kulturbunker Ost"));
    QVERIFY(item(QStringLiteral("flyerBox"))->isVisible());
    QStringList bands;
    // shown() sorts top to bottom, so the band list is in on-screen order.
    for (QQuickItem *row : shown(*m_view, QStringLiteral("bandRow")))
        bands.append(row->property("modelData").toMap().value(QStringLiteral("name")).toString());
    QCOMPARE(bands, (QStringList{QStringLiteral("Stahlkappe"), QStringLiteral("Rotz & Wasser")}));
    QCOMPARE(textOf(QStringLiteral("eventDescription")),
             QStringLiteral("Doppelkonzert im Bunker – Einlass 19 Uhr."));
    // This event has no ticket link; punkImPark's page does have one.
    QVERIFY(!item(QStringLiteral("ticketLinkButton"))->isVisible());
    QCOMPARE(buttonLabelsNotAsWritten(m_view->contentItem()), QStringList());
    keepShot(*m_view, QStringLiteral("33-event-page-top"));
    // A second screenshot after scrolling, because the description lies below the first screen.
    scrollTo(*m_view, item(QStringLiteral("eventDescription")));
    keepShot(*m_view, QStringLiteral("33-event-page-bottom"));
}

void TestEventPageView::participantsBox_data()
{
    QTest::addColumn<QString>("slug");
    QTest::addColumn<QString>("participants");
    QTest::addColumn<QString>("rsvp");
    QTest::addColumn<bool>("rsvpEnabled");
    QTest::addColumn<bool>("eventChat");

    // The past row disables the button with "Vorbei". The event chat shows only in the attending
    // row.
    QTest::newRow("attending") << stahlkappe << "1 Teilnehmer"
                               << "Absagen" << true << true;
    QTest::newRow("not attending, nobody yet") << punkImPark << "Bisher keine Zusagen"
                                               << "Zusagen" << true << false;
    QTest::newRow("past") << winterpogo << "Bisher keine Zusagen"
                          << "Vorbei" << false << false;
}

void TestEventPageView::participantsBox()
{
    QFETCH(QString, slug);
    QFETCH(QString, participants);
    QFETCH(QString, rsvp);
    QFETCH(bool, rsvpEnabled);
    QFETCH(bool, eventChat);

    show(slug);
    // Texts are polled because attendance arrives asynchronously. The enabled state is compared as
    // soon as the label matches.
    QTRY_COMPARE(textOf(QStringLiteral("participantsText")), participants);
    QTRY_COMPARE(textOf(QStringLiteral("rsvpButton")), rsvp);
    QCOMPARE(item(QStringLiteral("rsvpButton"))->isEnabled(), rsvpEnabled);
    QTRY_COMPARE(item(QStringLiteral("eventChatButton"))->isVisible(), eventChat);
}

void TestEventPageView::tapsOpenTheirLocation_data()
{
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<QString>("location");

    // Expected route prefixes. The event chat route carries a percent-encoded title and a return
    // route back to this event, with an empty avatar parameter.
    QTest::newRow("venue") << "venueCard"
                           << "/locations/kulturbunker-ost";
    QTest::newRow("first band") << "bandRow"
                                << "/bands/stahlkappe";
    QTest::newRow("event chat")
        << "eventChatButton"
        << "/chat/chat-event-101?title=Stahlkappe%20%2B%20Rotz%20%26%20Wasser&chatType=event"
           "&returnTo=%2Fevents%2Fstahlkappe-rotz-und-wasser-2030-06-14&avatarUrl=";
}

void TestEventPageView::tapsOpenTheirLocation()
{
    QFETCH(QString, objectName);
    QFETCH(QString, location);

    // Puts the router on the events list first, so the tap's navigation starts from a known route.
    m_shell->router.go(QStringLiteral("/events"));
    show(stahlkappe);
    QTRY_VERIFY(item(QStringLiteral("eventChatButton"))->isVisible());
    // value(0) yields null when nothing matched, which the QVERIFY catches. For band rows it picks
    // the topmost one, Stahlkappe.
    QQuickItem *target = shown(*m_view, objectName).value(0);
    QVERIFY(target);
    // Clicks land at the item's scene position, which must lie inside the 900 px window.
    scrollTo(*m_view, target);
    clickItem(*m_view, target);
    QTRY_VERIFY2(m_shell->router.location().startsWith(location), qPrintable(m_shell->router.location()));
}

void TestEventPageView::ticketLinkOpensTheBrowser_data()
{
    // Rows: the opener reports success, the opener does not open, and the opener opens but then
    // ends with an error.
    QTest::addColumn<bool>("opens");
    QTest::addColumn<bool>("endsWithError");
    QTest::newRow("a browser opens") << true << false;
    QTest::newRow("no opener starts") << false << false;
    QTest::newRow("the opener finds no browser") << true << true;
}

// The link goes to the browser; when none opens, the page says so.
void TestEventPageView::ticketLinkOpensTheBrowser()
{
    QFETCH(bool, opens);
    QFETCH(bool, endsWithError);
    m_opener.opens = opens;
    m_opener.endsWithError = endsWithError;
    show(punkImPark);
    QQuickItem *button = item(QStringLiteral("ticketLinkButton"));
    QTRY_VERIFY(button->isVisible());
    scrollTo(*m_view, button);
    clickItem(*m_view, button);
    // The URL is recorded in every row, so the attempt is made whether or not a browser then
    // opens.
    QCOMPARE(m_opener.opened, (QList<QUrl>{QUrl(QStringLiteral("https://tickets.example/punk-im-park"))}));
    // Only the clean success shows no snack bar. Both failure rows end with the same error snack
    // bar.
    if (opens && !endsWithError) {
        QVERIFY(!m_shell->snackBars.visible());
        return;
    }
    QTRY_COMPARE(m_shell->snackBars.text(), QStringLiteral("Kein Browser gefunden."));
    QVERIFY(m_shell->snackBars.error());
}

// An attendee's name that looks like HTML is shown as it is in the travel lines; its picture is
// never fetched.
void TestEventPageView::attendeeMarkupIsText()
{
    MarkupProbe probe(m_server);
    // probe.text builds the name whose rendering probe.check later inspects in the view.
    const QString name = probe.text(QStringLiteral("Jule"));
    const QJsonObject attendee{{"id", "c2f8e3d5-6b7a-4f4e-8d9c-8b7a6f5e4d3c"},
                               {"display_name", name},
                               {"avatar_url", QJsonValue::Null},
                               {"transport_mode", "train"}};
    // times lets ten fetches of event 101's attendees get this answer, covering repeated loads
    // during the test. 101 is the id the other stahlkappe checks also use.
    m_server.setNextAnswer(
        {.path = QStringLiteral("/api/event-rsvp/101/attendees"), .body = QJsonArray{attendee}, .times = 10});
    show(stahlkappe);
    // Waits only for the line to exist, because the attendees arrive after the page is shown.
    QTRY_VERIFY(item(QStringLiteral("travelLineTitle")));
    scrollTo(*m_view, item(QStringLiteral("travelLineTitle")));
    // check() returns an empty string when the name passes, otherwise the reason it failed.
    const QString failure = probe.check(*m_view, name);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

void TestEventPageView::failedLoadShowsTheError()
{
    // The server knows no such slug, so loading fails. The error text must start with "Fehler: ",
    // and the header must stay hidden.
    show(QStringLiteral("gibt-es-nicht"));
    QTRY_VERIFY(item(QStringLiteral("eventError"))->isVisible());
    QVERIFY(textOf(QStringLiteral("eventError")).startsWith(QStringLiteral("Fehler: ")));
    QVERIFY(!item(QStringLiteral("headerTitle"))->isVisible());
}

void TestEventPageView::routeShowsThePageInTheShell()
{
    m_shell->router.start();
    m_shell->router.go(QStringLiteral("/events/") + stahlkappe);
    // The route table's page for the event: its state type, its QML file and its top-level flag
    // are checked before anything is shown.
    RoutePage *page = m_shell->router.currentPage();
    QVERIFY(qobject_cast<EventDetailScreenState *>(page->state()));
    QCOMPARE(page->view(), QUrl(QStringLiteral("qrc:/Lumtra/screens/events/EventDetailScreen.qml")));
    QVERIFY(!page->topLevel());

    m_view = std::make_unique<QQuickView>();
    m_warnings = std::make_unique<QmlWarnings>(*m_view->engine());
    QVERIFY(m_shell->show(*m_view));
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    QTRY_VERIFY(!m_shell->root->splashShown());
    // The route reads the fixture's preferences, so the attendance loads with the token.
    QTRY_COMPARE(textOf(QStringLiteral("participantsText")), QStringLiteral("1 Teilnehmer"));
    keepShot(*m_view, QStringLiteral("33-event-page-shell"));
}

// The flyer view lies over the whole window, with the shell's page below; Escape closes it.
void TestEventPageView::flyerOpensOverTheWindow()
{
    m_shell->router.start();
    m_shell->router.go(QStringLiteral("/events/") + stahlkappe);
    m_view = std::make_unique<QQuickView>();
    m_warnings = std::make_unique<QmlWarnings>(*m_view->engine());
    QVERIFY(m_shell->show(*m_view));
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    QTRY_VERIFY(!m_shell->root->splashShown());
    QTRY_VERIFY(item(QStringLiteral("flyerBox")) && item(QStringLiteral("flyerBox"))->isVisible());
    // Kept so the test can confirm that Escape returns to this same RoutePage object, not a fresh
    // one.
    RoutePage *eventPage = m_shell->router.currentPage();

    QQuickItem *flyer = item(QStringLiteral("flyerBox"));
    scrollTo(*m_view, flyer);
    clickItem(*m_view, flyer);
    // The tap pushes a new route whose state is the fullscreen image viewer, with the flyer URL
    // under the site base.
    QTRY_VERIFY(m_shell->router.currentPage() != eventPage);
    auto *viewer = qobject_cast<FullscreenImageScreenState *>(m_shell->router.currentPage()->state());
    QVERIFY(viewer);
    QCOMPARE(viewer->imageUrl(), m_server.baseUrl() + QStringLiteral("/site/images/flyer-101.png"));
    QTRY_VERIFY(item(QStringLiteral("FullscreenImageScreen")) &&
                item(QStringLiteral("FullscreenImageScreen"))->isVisible());
    // Reaches 1.0 only when the viewer and all its ancestors have finished fading in, so the
    // screenshot is not half-faded.
    QTRY_COMPARE(shownOpacity(item(QStringLiteral("FullscreenImageScreen"))), 1.0);
    // Status 1 is Image.Ready in QtQuick's Image status values, meaning the flyer has loaded.
    QTRY_COMPARE(item(QStringLiteral("zoomImage"))->property("status").toInt(), 1);
    keepShot(*m_view, QStringLiteral("33-flyer-view"));

    // Escape closes the viewer and the router goes back to the remembered event page.
    QTest::keyClick(m_view.get(), Qt::Key_Escape);
    QTRY_COMPARE(m_shell->router.currentPage(), eventPage);
}

// The ticket button beside the RSVP button, the other members' offers and asking one of them.
void TestEventPageView::ticketOffersInTheBox()
{
    show(stahlkappe);
    // Two rows from other members mark the offers as loaded. The member has no offer yet, so the
    // own line is hidden.
    QTRY_COMPARE(shown(*m_view, QStringLiteral("otherOfferRow")).size(), 2);
    QCOMPARE(textOf(QStringLiteral("ticketOfferButton")), QStringLiteral("Ticket anbieten"));
    QVERIFY(item(QStringLiteral("ticketOfferButton"))->isEnabled());
    QVERIFY(!item(QStringLiteral("ownOfferLine"))->isVisible());
    // Top to bottom: the two-ticket on-site offer first, then the one-ticket postal offer.
    const QList<QQuickItem *> details = shown(*m_view, QStringLiteral("offerDetailLine"));
    QCOMPARE(details.first()->property("text").toString(),
             QStringLiteral("2 Tickets • Vor Ort • 12,50 EUR pro Ticket"));
    QCOMPARE(details.last()->property("text").toString(),
             QStringLiteral("1 Ticket • Postversand • 10,00 EUR pro Ticket"));
    keepShot(*m_view, QStringLiteral("33-ticket-offers"));

    // Asks the first offer. Its count sheet offers two choices, and the last one requests 2, as
    // the dialog's label confirms.
    QQuickItem *ask = shown(*m_view, QStringLiteral("requestTicketsButton")).first();
    clickItem(*m_view, ask);
    // Waits for the sheet to settle, so the tap lands where the choice stays.
    QTRY_VERIFY(sheetSettled(QStringLiteral("ticketCountSheet")));
    QCOMPARE(shown(*m_view, QStringLiteral("countChoice")).size(), 2);
    clickItem(*m_view, shown(*m_view, QStringLiteral("countChoice")).last());
    QTRY_VERIFY(m_shell->dialogs.open());
    QCOMPARE(m_shell->dialogs.confirmLabel(), QStringLiteral("Trotzdem 2 Tickets anfragen"));
    // Answering false declines the confirmation, and the count sheet then closes without a
    // request.
    m_shell->dialogs.answer(m_shell->dialogs.currentId(), false);
    QTRY_VERIFY(shown(*m_view, QStringLiteral("countChoice")).isEmpty());
}

// The sheet opens from the ticket button, takes a price typed with a comma and saves; the own
// offer then shows in the box.
void TestEventPageView::offerSheetSavesTheOffer()
{
    show(stahlkappe);
    QTRY_COMPARE(shown(*m_view, QStringLiteral("otherOfferRow")).size(), 2);
    clickItem(*m_view, item(QStringLiteral("ticketOfferButton")));
    QTRY_VERIFY(sheetSettled(QStringLiteral("ticketOfferSheet")));
    // The count starts at 1, so minus is disabled, and the price at "0,00". One plus makes 2.
    QCOMPARE(item(QStringLiteral("priceField"))->property("text").toString(), QStringLiteral("0,00"));
    QVERIFY(!item(QStringLiteral("countMinus"))->isEnabled());
    clickItem(*m_view, item(QStringLiteral("countPlus")));
    QTRY_COMPARE(textOf(QStringLiteral("countText")), QStringLiteral("2"));

    QQuickItem *price = item(QStringLiteral("priceField"));
    price->forceActiveFocus();
    // Ctrl+A selects the whole "0,00" so the typed keys replace it. QByteArray("9,5") holds three
    // characters, without a trailing NUL.
    QTest::keyClick(m_view.get(), Qt::Key_A, Qt::ControlModifier);
    for (const char key : QByteArray("9,5"))
        QTest::keyClick(m_view.get(), key);
    QTRY_COMPARE(price->property("text").toString(), QStringLiteral("9,5"));
    keepShot(*m_view, QStringLiteral("33-ticket-offer-sheet"));

    clickItem(*m_view, item(QStringLiteral("saveOfferButton")));
    QTRY_VERIFY(item(QStringLiteral("ownOfferLine"))->isVisible());
    // The typed "9,5" comes back formatted with two decimals, and both offered tickets are still
    // available.
    QCOMPARE(textOf(QStringLiteral("ownOfferLine")),
             QStringLiteral("Angebot: 2 von 2 verfügbar • Vor Ort • 9,50 EUR pro Ticket"));
    QCOMPARE(textOf(QStringLiteral("ticketOfferButton")), QStringLiteral("Ticket bearbeiten"));
    QTRY_VERIFY(!sheetOf(QStringLiteral("ticketOfferSheet"))->property("visible").toBool());
    // Counts every request to the offers path since the page opened, not only the save.
    QTRY_COMPARE(m_server.requests(QStringLiteral("/api/event-ticket-offers/101")).size(), 3);
    QVERIFY(item(QStringLiteral("markSoldButton"))->isEnabled());
}

void TestEventPageView::travelMapHoldsThePageWhileTouched()
{
    show(stahlkappe);
    QTRY_VERIFY(item(QStringLiteral("travelMap")));
    QQuickItem *travelMap = item(QStringLiteral("travelMap"));
    // The map keeps a fixed 280 px height. Its notice shows because m_maps reports no map.
    QCOMPARE(travelMap->height(), 280.0);
    QCOMPARE(textOf(QStringLiteral("travelMapHeader")), QStringLiteral("ANREISE KARTE"));
    QQuickItem *notice = travelMap->findChild<QQuickItem *>(QStringLiteral("mapNotice"));
    QVERIFY(notice && notice->isVisible());

    QQuickItem *scroller = item(QStringLiteral("eventScroller"));
    const auto drag = [this] {
        // Drags up from (450, 700) in 12 steps of 25 px, 10 ms apart, releasing 300 px higher at
        // (450, 400). An upward drag scrolls the page down.
        const QPoint from(450, 700);
        QTest::mousePress(m_view.get(), Qt::LeftButton, {}, from);
        for (int step = 1; step <= 12; ++step) {
            QTest::mouseMove(m_view.get(), from - QPoint(0, step * 25), 10);
        }
        QTest::mouseRelease(m_view.get(), Qt::LeftButton, {}, from - QPoint(0, 300), 10);
    };
    // The map page reports a pointer down on the map: the page stays where it is.
    MapBridge *bridge = m_page->travelMap()->map();
    // Simulates the map page reporting a pointer down, which puts the page into the
    // map-interacting state, so the same drag leaves contentY at 0.
    bridge->reportPointer(true);
    QVERIFY(m_page->eventMapInteracting());
    drag();
    QCOMPARE(scroller->property("contentY").toReal(), 0.0);

    // With the pointer released, the drag scrolls the page. It is polled because the flick may
    // still be moving.
    bridge->reportPointer(false);
    QVERIFY(!m_page->eventMapInteracting());
    drag();
    QTRY_VERIFY(scroller->property("contentY").toReal() > 0);
}

// The wheel over the travel map scrolls the page until a click into the map or Ctrl hands it to
// the map.
void TestEventPageView::wheelOverTheMapScrollsThePage()
{
    show(stahlkappe);
    QTRY_VERIFY(item(QStringLiteral("travelMap")));
    QQuickItem *travelMap = item(QStringLiteral("travelMap"));
    QQuickItem *mapView = item(QStringLiteral("travelMapView"));
    QQuickItem *scroller = item(QStringLiteral("eventScroller"));
    scrollTo(*m_view, travelMap);
    // Recomputed on each call, because scrolling moves the map in scene coordinates. It captures
    // travelMap by reference, so it follows the reassignment below.
    const auto centre = [&travelMap] {
        return travelMap->mapToScene(QPointF(travelMap->width() / 2, travelMap->height() / 2));
    };
    const auto settled = [scroller] { return !scroller->property("moving").toBool(); };

    QTest::mouseMove(m_view.get(), centre().toPoint());
    qreal before = scroller->property("contentY").toReal();
    // A plain notch scrolls the page while the map view stays disabled and takes no input.
    turnWheel(*m_view, centre());
    QTRY_VERIFY(scroller->property("contentY").toReal() > before);
    QVERIFY(!mapView->isEnabled());

    // Waits for the scroll motion to end, so `before` is a stable baseline.
    QTRY_VERIFY(settled());
    before = scroller->property("contentY").toReal();
    // A Ctrl notch enables the map view at once and leaves the page where it is. processEvents
    // gives any scroll a chance to start before the comparison.
    turnWheel(*m_view, centre(), Qt::ControlModifier);
    QVERIFY(mapView->isEnabled());
    QCoreApplication::processEvents();
    QCOMPARE(scroller->property("contentY").toReal(), before);

    // A click into a map that has not taken the wheel hands it over as well.
    show(stahlkappe);
    QTRY_VERIFY(item(QStringLiteral("travelMapView")));
    mapView = item(QStringLiteral("travelMapView"));
    travelMap = item(QStringLiteral("travelMap"));
    scrollTo(*m_view, travelMap);
    QVERIFY(!mapView->isEnabled());
    // A click at the map's centre enables the map view synchronously.
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centre().toPoint());
    QVERIFY(mapView->isEnabled());
}

void TestEventPageView::wizardAnswersReachThePage_data()
{
    QTest::addColumn<QString>("slug");
    QTest::addColumn<QString>("opener");
    QTest::addColumn<bool>("save");
    // The items tapped before the last step, and the step line after each tap.
    QTest::addColumn<QStringList>("taps");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("sentTo");
    // Members the posted body must carry.
    QTest::addColumn<QVariantMap>("sent");
    QTest::addColumn<QString>("participants");

    // Tapping the main button moves the sheet to its next step.
    const QString next = QStringLiteral("mainButton");
    // Picking the local mode grows the plan from 3 to 5 steps ("1/5"), and "offerYes" adds a count
    // step ("2/6"). Two taps on plus while the line stays at "3/6" give 3 sleep spots. Couch spots
    // stay 0 because step 4 is passed unchanged.
    QTest::newRow("join")
        << punkImPark << "rsvpButton" << true
        << QStringList{"mode_local", next, "offerYes", next, "counterPlus", "counterPlus", next, next, next}
        << QStringList{"1/5 Verkehrsmittel wählen",
                       "2/5 Schlafplätze anbieten?",
                       "2/6 Schlafplätze anbieten?",
                       "3/6 Wie viele Schlafplätze?",
                       "3/6 Wie viele Schlafplätze?",
                       "3/6 Wie viele Schlafplätze?",
                       "4/6 Saufcouch anbieten?",
                       "5/6 Startpunkt / Ort",
                       "6/6 Anreise-Tag"}
        << "/api/event-rsvp"
        << QVariantMap{{"transportMode", "local"}, {"hostSleepSpots", 3}, {"hostPartyCouchSpots", 0}}
        << "1 Teilnehmer";
    // Editing keeps the preset mode, so two taps go through the 3-step plan and the update sends
    // mode "none".
    QTest::newRow("edit") << stahlkappe << "editTransportButton" << true << QStringList{next, next}
                          << QStringList{"2/3 Startpunkt / Ort", "3/3 Anreise-Tag"}
                          << "/api/event-rsvp/101/update-transport" << QVariantMap{{"transportMode", "none"}}
                          << "1 Teilnehmer";
    // Dismissed rows tap nothing, send nothing and leave the participant text unchanged.
    QTest::newRow("join dismissed") << punkImPark << "rsvpButton" << false << QStringList{} << QStringList{}
                                    << QString() << QVariantMap{} << "Bisher keine Zusagen";
    QTest::newRow("edit dismissed") << stahlkappe << "editTransportButton" << false << QStringList{}
                                    << QStringList{} << QString() << QVariantMap{} << "1 Teilnehmer";
}

// The travel sheet as the route wires it: "Zusage speichern" joins with the plan, "Anreise
// speichern" sends the plan update, and a sheet closed with Escape sends nothing.
void TestEventPageView::wizardAnswersReachThePage()
{
    QFETCH(QString, slug);
    QFETCH(QString, opener);
    QFETCH(bool, save);
    QFETCH(QStringList, taps);
    QFETCH(QStringList, lines);
    QFETCH(QString, sentTo);
    QFETCH(QVariantMap, sent);
    QFETCH(QString, participants);

    showInShell(slug);
    // The opener must be visible and enabled, otherwise the click does nothing.
    QTRY_VERIFY(item(opener) && item(opener)->isVisible() && item(opener)->isEnabled());
    // Both write endpoints. A dismissed sheet must have sent to neither.
    const QStringList writes{QStringLiteral("/api/event-rsvp"),
                             QStringLiteral("/api/event-rsvp/101/update-transport")};
    clickItem(*m_view, item(opener));
    // The sheet's first opening builds its pages: slow on a busy machine.
    QTRY_VERIFY_WITH_TIMEOUT(planSheetSettled(), 30000);
    // Every row opens on the same first step of the 3-step plan.
    QCOMPARE(textOf(QStringLiteral("stepLine")), QStringLiteral("1/3 Verkehrsmittel wählen"));
    QVERIFY(mainButtonShown());
    if (opener == QStringLiteral("rsvpButton"))
        keepShot(*m_view, QStringLiteral("33-travel-plan-first-step"));

    if (!save) {
        QTest::keyClick(m_view.get(), Qt::Key_Escape);
        QTRY_VERIFY(!planSheetSettled());
        // The page answers again, and nothing went out.
        clickItem(*m_view, item(opener));
        QTRY_VERIFY(planSheetSettled());
        QTest::keyClick(m_view.get(), Qt::Key_Escape);
        QTRY_VERIFY(!planSheetSettled());
        for (const QString &path : writes)
            QCOMPARE(m_server.requests(path).size(), 0);
        QCOMPARE(textOf(QStringLiteral("participantsText")), participants);
        return;
    }
    // The label on the last step differs by opener.
    const QString saveText = opener == QStringLiteral("rsvpButton") ? QStringLiteral("Zusage speichern")
                                                                    : QStringLiteral("Anreise speichern");
    QStringList seen;
    // Each tap waits for its item to show. The step line is read straight after the click, so it
    // must update synchronously.
    for (const QString &tap : taps) {
        QTRY_VERIFY(item(tap) && item(tap)->isVisible());
        clickItem(*m_view, item(tap));
        seen.append(textOf(QStringLiteral("stepLine")));
    }
    QCOMPARE(seen, lines);
    QCOMPARE(textOf(QStringLiteral("mainButton")), saveText);
    clickItem(*m_view, item(QStringLiteral("mainButton")));
    QTRY_COMPARE(m_server.requests(sentTo).size(), 1);
    const QJsonObject body = m_server.requests(sentTo)[0].toObject()[QStringLiteral("body")].toObject();
    // Only the listed members are compared, and other fields in the body are not checked.
    // fromVariant turns the int 3 into a JSON number that equals 3.
    for (auto member = sent.cbegin(); member != sent.cend(); ++member)
        QCOMPARE(body[member.key()], QJsonValue::fromVariant(member.value()));
    QTRY_COMPARE(textOf(QStringLiteral("participantsText")), participants);
    // After the save the first travel line appears and the sheet closes. In both rows the member
    // is then attending, so the button reads "Absagen".
    QTRY_VERIFY(item(QStringLiteral("travelLine0")) && item(QStringLiteral("travelLine0"))->isVisible());
    QTRY_VERIFY(!planSheetSettled());
    QCOMPARE(textOf(QStringLiteral("rsvpButton")), QStringLiteral("Absagen"));
}

// In a window 600 pixels high the sheet's buttons stay in reach on every step, and the plan is
// saved with them.
void TestEventPageView::planSheetButtonsInALowWindow()
{
    showInShell(punkImPark);
    // The window is shrunk after the shell has shown, and the test waits until the root item
    // reports the new height.
    m_view->resize(1280, 600);
    QTRY_COMPARE(m_view->rootObject()->height(), 600.0);
    QTRY_VERIFY(item(QStringLiteral("rsvpButton")) && item(QStringLiteral("rsvpButton"))->isEnabled());
    scrollTo(*m_view, item(QStringLiteral("rsvpButton")));
    clickItem(*m_view, item(QStringLiteral("rsvpButton")));
    QTRY_VERIFY_WITH_TIMEOUT(planSheetSettled(), 30000);

    QStringList lines;
    // Steps with the main button until its label becomes the save label, checking on every step
    // that the button is fully shown. The step line is read before each advance.
    while (true) {
        lines.append(textOf(QStringLiteral("stepLine")));
        QVERIFY2(mainButtonShown(), qPrintable(lines.last()));
        if (textOf(QStringLiteral("mainButton")) == QStringLiteral("Zusage speichern"))
            break;
        clickItem(*m_view, item(QStringLiteral("mainButton")));
        // Waits for the step to change, so the next read is not the old line.
        QTRY_VERIFY(textOf(QStringLiteral("stepLine")) != lines.last());
    }
    // No mode is picked, so the plan keeps its 3 steps.
    QCOMPARE(lines.size(), 3);
    clickItem(*m_view, item(QStringLiteral("mainButton")));
    // Saving posts one join request, and the sheet closes.
    QTRY_COMPARE(m_server.requests(QStringLiteral("/api/event-rsvp")).size(), 1);
    QTRY_VERIFY(!planSheetSettled());
}

// QTEST_MAIN creates the application and runs every private slot. The .moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestEventPageView)
#include "tst_event_page_view.moc"
