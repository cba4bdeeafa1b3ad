/*
 * Checks the events list as it renders in a QQuickView, with the page-view fixture's test server
 * answering the events and bands requests. start() builds an EventsScreenState with a fixed clock
 * and the show-past preference, loads a small QML wrapper around EventsScreen, and waits for
 * loading to end. The assertions find items by objectName in the item tree, keep the ones inside
 * the window and sort them by scene position, so the expected lists read top to bottom as on
 * screen. The tests cover the sections shown for failed requests and a search, retry, taps that
 * route, past events loading above the rows in view, and the desktop shell making and dropping the
 * list as the route changes.
 */
#include "api/api_client.h"
#include "app/app_context.h"
#include "app/desktop_shell_state.h"
#include "navigation/events_split_context.h"
#include "page_view_fixture.h"
#include "providers/app_providers.h"
#include "providers/rsvp_notifier.h"
#include "qml_test_setup.h"
#include "screens/events/events_screen.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include <memory>

namespace {

const QString eventsPath = QStringLiteral("/api/events");
const QString bandsPath = QStringLiteral("/api/bands");

// Saves the window when LUMTRA_SCREENSHOT_DIR names a folder (a run under Xvfb for the notes).
void keepPicture(QQuickWindow &window, const QString &name)
{
    // An unset or empty variable skips the picture; a set folder must accept the file or the test
    // fails.
    const QString folder = qEnvironmentVariable("LUMTRA_SCREENSHOT_DIR");
    if (!folder.isEmpty())
        QVERIFY(window.grabWindow().save(folder + QLatin1Char('/') + name + QStringLiteral(".png")));
}

// The wrapper's required `page` property is filled from the initial properties start() passes to
// show().
const QByteArray panelView = R"(
import QtQuick
import Lumtra

Item {
    id: root

    required property EventsScreenState page

    EventsScreen {
        anchors.fill: parent
        state: root.page
    }
}
)";

// Noon on the double's "today".
const QDateTime now(QDate(2030, 6, 10), QTime(12, 0), Qt::LocalTime);

// The upcoming events and the bands the list shows, without pictures: nothing but the double
// answers.
QJsonArray upcomingEvents()
{
    // Each event carries one band with id 1. The "&amp;" in the first title is expected on screen
    // as "&" (see sections_data).
    const auto event = [](int id, const char *title, const char *slug, const char *day, const char *band) {
        return QJsonObject{{"id", id},
                           {"title", title},
                           {"slug", slug},
                           {"start_date", day},
                           {"location_name", "Kulturbunker Ost"},
                           {"location_city", "Berlin"},
                           {"bands", QJsonArray{QJsonObject{{"id", 1}, {"name", band}}}}};
    };
    // All three dates lie after the clock's 10 June, so every one counts as upcoming.
    return {event(101, "Stahlkappe + Rotz &amp; Wasser", "stahlkappe-rotz-und-wasser-2030-06-14",
                  "2030-06-14", "Stahlkappe"),
            event(102, "Punk im Park", "punk-im-park-2030", "2030-07-04", "Die Kellerasseln"),
            event(103, "Kellerasseln Release-Show", "kellerasseln-release-show", "2030-09-20",
                  "Die Kellerasseln")};
}

QJsonArray bands()
{
    // Genres come as an array, a comma string, or null, and the list has to take each form; the
    // "ska" search matches only "Punk, Ska", whatever the case.
    const auto band = [](int id, const char *name, const char *slug, const QJsonValue &genres) {
        return QJsonObject{{"id", id}, {"name", name}, {"slug", slug}, {"genres", genres}};
    };
    return {band(11, "Stahlkappe", "stahlkappe", QJsonArray{"Oi!", "Streetpunk"}),
            band(12, "Rotz &amp; Wasser", "rotz-und-wasser", "Punk, Ska"),
            band(13, "Die Kellerasseln", "die-kellerasseln", QJsonValue::Null)};
}

// A past event with only id, title and date, titled for example "Altes Event 901".
QJsonObject pastEvent(int id, const QString &day)
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("title"), QStringLiteral("Altes Event %1").arg(id)},
            {QStringLiteral("start_date"), day}};
}

// Depth-first over all descendants, so nested matches are found too, but `parent` itself is never
// checked. An empty objectName gathers every unnamed item.
void collect(QQuickItem *parent, const QString &objectName, QList<QQuickItem *> &found)
{
    for (QQuickItem *child : parent->childItems()) {
        if (child->objectName() == objectName)
            found.append(child);
        collect(child, objectName, found);
    }
}

// The items named `objectName` below `parent` that show inside the window, top to bottom.
QList<QQuickItem *> shown(QQuickItem *parent, const QString &objectName)
{
    QList<QQuickItem *> found;
    // A null parent, as when an item is not found, gives an empty list rather than a crash.
    if (parent)
        collect(parent, objectName, found);
    // Drops hidden items and those wholly above the window or starting at or below its bottom
    // edge. A partly visible item stays: top at -10 with height 20 ends at 10, which is above 0.
    found.removeIf([](QQuickItem *item) {
        const QPointF top = item->mapToScene(QPointF());
        return !item->isVisible() || top.y() + item->height() <= 0 || top.y() >= item->window()->height();
    });
    // std::sort is not stable, so items at the same height come out in no fixed order.
    std::sort(found.begin(), found.end(), [](QQuickItem *a, QQuickItem *b) {
        return a->mapToScene(QPointF()).y() < b->mapToScene(QPointF()).y();
    });
    return found;
}

// Items without a text property contribute an empty string.
QStringList textsOf(const QList<QQuickItem *> &items)
{
    QStringList texts;
    for (QQuickItem *item : items)
        texts.append(item->property("text").toString());
    return texts;
}

} // namespace

// The events list on screen against the test double: the sections it shows, the error view,
// the taps, and past events arriving above the rows in view.
class TestEventsListView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void sections_data();
    void sections();
    void retryLoadsBothAgain();
    void tapsOpenTheLocation_data();
    void tapsOpenTheLocation();
    void rowsInViewKeepTheirPlaceWhenPastEventsArrive();
    void shortListPagesWithoutAScroll();
    void shellHoldsTheListInEventsMode();

private:
    // The next answers of the two lists.
    void answerUpcoming(const QJsonArray &events = upcomingEvents());
    void answerBands();
    // Shows the list at `size`, with past events on or off, and waits until it has loaded.
    void start(bool showPast, QSize size = {360, 640});
    // Searches the whole view, so the name must be unique there or the first match wins.
    QQuickItem *item(const QString &objectName) { return findItem(*m_fx.view, objectName); }
    // The scrolling list; its flick properties are set directly in the past-events test.
    QQuickItem *list() { return item(QStringLiteral("eventRows")); }
    // What the list shows from top to bottom: section titles, event titles, band names, notes.
    QStringList visibleTexts();
    QQuickItem *eventCardTitled(const QString &title);

    PageViewFixture m_fx;
    // Owned here and reset inside finish's callback, so the page is gone before the fixture checks
    // for problems.
    std::unique_ptr<EventsScreenState> m_page;
};

void TestEventsListView::initTestCase()
{
    QString error;
    QVERIFY2(m_fx.start(&error), qPrintable(error));
    // The band page a tap opens asks the double too.
    AppContext::providers().overrideWith(apiClientProvider, [this](ProviderContainer &) {
        return std::make_unique<ApiClient>(*m_fx.appServer);
    });
}

void TestEventsListView::init()
{
    m_fx.signIn();
}

void TestEventsListView::cleanup()
{
    const QString problems = m_fx.finish([this] { m_page.reset(); });
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
}

void TestEventsListView::answerUpcoming(const QJsonArray &events)
{
    m_fx.server.setNextAnswer({.path = eventsPath, .body = QJsonObject{{QStringLiteral("events"), events}}});
}

void TestEventsListView::answerBands()
{
    m_fx.server.setNextAnswer({.path = bandsPath, .body = QJsonObject{{QStringLiteral("bands"), bands()}}});
}

void TestEventsListView::start(bool showPast, QSize size)
{
    // Set before the page is constructed, so the page sees the value from the start.
    m_fx.shell->preferences.setBool(QStringLiteral("show_past_events"), showPast);
    m_page = std::make_unique<EventsScreenState>(EventsScreenState::Dependencies{
        .providers = m_fx.shell->container,
        .router = m_fx.shell->router,
        .preferences = &m_fx.shell->preferences,
        .clock = [] { return now; },
    });
    // Fails if the QML does not load or the view cannot be shown at `size`.
    QVERIFY(m_fx.show(panelView, {{QStringLiteral("page"), QVariant::fromValue(m_page.get())}}, size));
    // QTRY because loading ends only once both answers have arrived through the event loop.
    QTRY_VERIFY(!m_page->loading());
}

QStringList TestEventsListView::visibleTexts()
{
    QList<QQuickItem *> items;
    for (const QString &name :
         {QStringLiteral("pastHint"), QStringLiteral("sectionTitle"), QStringLiteral("eventTitle"),
          QStringLiteral("bandName"), QStringLiteral("noEvents")})
        items += shown(list(), name);
    // Sorted once more across all names, since shown() orders each name on its own.
    std::sort(items.begin(), items.end(), [](QQuickItem *a, QQuickItem *b) {
        return a->mapToScene(QPointF()).y() < b->mapToScene(QPointF()).y();
    });
    return textsOf(items);
}

// Looks only at cards in the window and takes the first eventTitle inside each card in depth-first
// order; returns nullptr if none matches.
QQuickItem *TestEventsListView::eventCardTitled(const QString &title)
{
    for (QQuickItem *card : shown(list(), QStringLiteral("eventCard"))) {
        QList<QQuickItem *> titles;
        collect(card, QStringLiteral("eventTitle"), titles);
        if (!titles.isEmpty() && titles.first()->property("text").toString() == title)
            return card;
    }
    return nullptr;
}

void TestEventsListView::sections_data()
{
    QTest::addColumn<bool>("eventsFail");
    QTest::addColumn<bool>("bandsFail");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("texts");

    // Shown with the HTML entity already decoded.
    const QStringList events{"Stahlkappe + Rotz & Wasser", "Punk im Park", "Kellerasseln Release-Show"};
    QTest::newRow("both") << false << false << QString()
                          << QStringList{"EVENTS", events.at(0), events.at(1),    events.at(2),
                                         "BANDS",  "Stahlkappe", "Rotz & Wasser", "Die Kellerasseln"};
    // With the bands request failed, the BANDS header disappears entirely, while the events
    // section is unaffected.
    QTest::newRow("bands failed: no bands section")
        << false << true << QString() << QStringList{"EVENTS", events.at(0), events.at(1), events.at(2)};
    // A failed events request alone still shows the list, with the empty note in place of events;
    // the error view stays hidden.
    QTest::newRow("events failed") << true << false << QString()
                                   << QStringList{"Keine Events gefunden.", "BANDS", "Stahlkappe",
                                                  "Rotz & Wasser", "Die Kellerasseln"};
    // "ska" leaves no event and one band, so the empty note sits above the bands section.
    QTest::newRow("genre only: the band under the empty note")
        << false << false << QStringLiteral("ska")
        << QStringList{"Keine Events gefunden.", "BANDS", "Rotz & Wasser"};
}

void TestEventsListView::sections()
{
    QFETCH(bool, eventsFail);
    QFETCH(bool, bandsFail);
    QFETCH(QString, query);
    QFETCH(QStringList, texts);
    // Failures are HTTP 500 with an empty JSON object as the body.
    if (eventsFail)
        m_fx.server.setNextAnswer({.path = eventsPath, .status = 500, .raw = QStringLiteral("{}")});
    else
        answerUpcoming();
    if (bandsFail)
        m_fx.server.setNextAnswer({.path = bandsPath, .status = 500, .raw = QStringLiteral("{}")});
    else
        answerBands();
    // 1600 pixels high so every row fits and visibleTexts sees all of them.
    start(false, {360, 1600});

    if (!query.isEmpty()) {
        QQuickItem *input = item(QStringLiteral("searchInput"));
        // Clicking focuses the field, and only then do the key clicks reach it.
        clickItem(*m_fx.view, input);
        QTRY_VERIFY(input->hasActiveFocus());
        for (const QChar character : query)
            QTest::keyClick(m_fx.view.get(), character.toLatin1());
        QCOMPARE(m_page->query(), query);
        QVERIFY(item(QStringLiteral("clearSearch"))->isVisible());
    }
    // QTRY because the filtered rows are laid out after the query changes.
    QTRY_COMPARE(visibleTexts(), texts);
    QVERIFY(!item(QStringLiteral("eventsError"))->isVisible());
}

void TestEventsListView::retryLoadsBothAgain()
{
    m_fx.server.setNextAnswer({.path = eventsPath, .status = 500, .raw = QStringLiteral("{}")});
    m_fx.server.setNextAnswer({.path = bandsPath, .status = 500, .raw = QStringLiteral("{}")});
    start(false);
    // When both requests fail, the error view replaces the list.
    QQuickItem *error = item(QStringLiteral("eventsError"));
    QVERIFY(error->isVisible());
    QVERIFY(!list()->isVisible());
    QList<QQuickItem *> labels;
    // An empty name collects the unnamed labels inside the error view.
    collect(error, QString(), labels);
    QVERIFY(textsOf(labels).contains(QStringLiteral("Fehler beim Laden")));
    QCOMPARE(item(QStringLiteral("eventsRetry"))->property("text").toString(),
             QStringLiteral("Nochmal versuchen"));

    // The answers are queued before the tap, because retry asks for both lists at once.
    answerUpcoming();
    answerBands();
    clickItem(*m_fx.view, item(QStringLiteral("eventsRetry")));
    // Each endpoint is asked twice in all: once on start and once on retry.
    QTRY_COMPARE(m_fx.server.requests(eventsPath).size(), 2);
    QTRY_COMPARE(m_fx.server.requests(bandsPath).size(), 2);
    QTRY_VERIFY(list()->isVisible());
    QVERIFY(!error->isVisible());
    QCOMPARE(visibleTexts().first(), QStringLiteral("EVENTS"));
}

void TestEventsListView::tapsOpenTheLocation_data()
{
    QTest::addColumn<QString>("cardName");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("location");
    // `position` counts among the shown cards of that kind by date or list order: event card 1 is
    // "Punk im Park", band card 2 is "Die Kellerasseln".
    QTest::newRow("event") << QStringLiteral("eventCard") << 1 << QStringLiteral("/events/punk-im-park-2030");
    QTest::newRow("band") << QStringLiteral("bandCard") << 2 << QStringLiteral("/bands/die-kellerasseln");
}

void TestEventsListView::tapsOpenTheLocation()
{
    QFETCH(QString, cardName);
    QFETCH(int, position);
    QFETCH(QString, location);
    answerUpcoming();
    answerBands();
    start(false, {360, 1600});
    const QList<QQuickItem *> cards = shown(list(), cardName);
    // Guards the at() below when fewer cards are shown.
    QVERIFY(cards.size() > position);
    clickItem(*m_fx.view, cards.at(position));
    QTRY_COMPARE(m_fx.shell->router.location(), location);
}

void TestEventsListView::rowsInViewKeepTheirPlaceWhenPastEventsArrive()
{
    answerUpcoming();
    answerBands();
    // Only 420 pixels high, so rows run past the bottom and the list can scroll.
    start(true, {360, 420});
    // Held until the drag below has ended.
    m_fx.server.setNextAnswer(
        {.path = eventsPath,
         .body = QJsonObject{{QStringLiteral("events"),
                              QJsonArray{pastEvent(901, QStringLiteral("2030-05-20")),
                                         pastEvent(902, QStringLiteral("2030-05-30"))}}},
         .held = true});
    // Opening asks for nothing older.
    QCOMPARE(m_fx.server.requests(eventsPath).size(), 1);
    // With past events on, a hint row sits above the first section until an older load starts.
    QCOMPARE(visibleTexts().first(), QStringLiteral("↑ Scrollen für vergangene Events"));

    // A short drag near the top starts the load. Without momentum, so the list rests where the
    // drag left it.
    list()->setProperty("maximumFlickVelocity", 0);
    // Eight 5-pixel steps move the pointer up from y 300 to y 260.
    QPoint at(180, 300);
    QTest::mousePress(m_fx.view.get(), Qt::LeftButton, {}, at);
    for (int step = 0; step < 8; ++step) {
        at.ry() -= 5;
        QTest::mouseMove(m_fx.view.get(), at);
    }
    QTest::mouseRelease(m_fx.view.get(), Qt::LeftButton, {}, at);
    // Checked right after release: the drag alone starts the load.
    QVERIFY(m_page->loadingPast());
    // The anchor's position is measured only once the list has come to rest.
    QTRY_VERIFY(!list()->property("moving").toBool());
    QQuickItem *anchor = eventCardTitled(QStringLiteral("Punk im Park"));
    QVERIFY(anchor);
    // Scene y of the "Punk im Park" card before the past rows arrive; it must stay within a pixel
    // afterwards.
    const double before = anchor->mapToScene(QPointF()).y();
    // The second events request is the past-window load, held until now.
    QTRY_COMPARE(m_fx.server.requests(eventsPath).size(), 2);
    QCOMPARE(m_fx.server.releaseHeld(), 1);
    QTRY_VERIFY(!m_page->loadingPast());
    // The window follows from the 10 June clock: thirty days from 10 May up to 9 June, the day
    // before today.
    QCOMPARE(m_fx.server.requests(eventsPath).at(1)[u"rawQuery"].toString(),
             QStringLiteral("from=2030-05-10&to=2030-06-09"));

    QTRY_VERIFY2(
        qAbs(anchor->mapToScene(QPointF()).y() - before) <= 1,
        qPrintable(QStringLiteral("moved from %1 to %2").arg(before).arg(anchor->mapToScene(QPointF()).y())));
    // The older rows lie above, out of view until the user scrolls up.
    QVERIFY(!visibleTexts().contains(QStringLiteral("VERGANGENE EVENTS")));
    QQuickItem *flickable = list();
    // originY minus topMargin is the very top of the content, where the older rows were inserted.
    flickable->setProperty("contentY", flickable->property("originY").toDouble() -
                                           flickable->property("topMargin").toDouble());
    QTRY_COMPARE(visibleTexts().mid(0, 3),
                 (QStringList{"VERGANGENE EVENTS", "Altes Event 901", "Altes Event 902"}));
    // A past event the user attended keeps its mark.
    AppContext::providers().read(rsvpProvider).value()->setRsvp(QStringLiteral("901"), true);
    QList<QQuickItem *> corners;
    collect(eventCardTitled(QStringLiteral("Altes Event 901")), QStringLiteral("attendingCorner"), corners);
    // Exactly one corner inside that card; QTRY then waits for it to show.
    QCOMPARE(corners.size(), 1);
    QTRY_VERIFY(corners.first()->isVisible());
    keepPicture(*m_fx.view, QStringLiteral("30-events-list"));
}

// With nothing upcoming and a 2400-pixel window, the list cannot fill the view and must load a
// past window without any scroll.
void TestEventsListView::shortListPagesWithoutAScroll()
{
    // No upcoming events, then one in the first past window.
    answerUpcoming({});
    answerBands();
    // Third queued answer, served to the first past-window request.
    m_fx.server.setNextAnswer(
        {.path = eventsPath,
         .body = QJsonObject{
             {QStringLiteral("events"), QJsonArray{pastEvent(901, QStringLiteral("2030-05-20"))}}}});
    start(true, {360, 2400});
    // At least two requests; the test does not fix how many older windows follow.
    QTRY_VERIFY(m_fx.server.requests(eventsPath).size() >= 2);
    QCOMPARE(m_fx.server.requests(eventsPath).at(1)[u"rawQuery"].toString(),
             QStringLiteral("from=2030-05-10&to=2030-06-09"));
    QTRY_COMPARE(visibleTexts().mid(0, 2), (QStringList{"VERGANGENE EVENTS", "Altes Event 901"}));
}

void TestEventsListView::shellHoldsTheListInEventsMode()
{
    // The shell starts on a chats route, where it holds no events list.
    m_fx.shell->router.start();
    m_fx.shell->router.go(QStringLiteral("/chats"));
    int made = 0;
    // Counts how often the shell asks for a list; the test expects once across all events routes.
    auto makeEventsList = [this, &made](DesktopShellState &, QObject *parent) {
        ++made;
        // The split context has no parent at first and is parented to the list below, so it is
        // deleted with it.
        auto *split = new EventsSplitContext(m_fx.shell->router);
        auto *list = new EventsScreenState({.providers = m_fx.shell->container,
                                            .router = m_fx.shell->router,
                                            .preferences = &m_fx.shell->preferences,
                                            .split = split,
                                            .clock = [] { return now; }},
                                           parent);
        split->setParent(list);
        return list;
    };
    DesktopShellState shell({.router = m_fx.shell->router,
                             .dialogs = m_fx.shell->dialogs,
                             .snackBars = *m_fx.shell->root->snackBars(),
                             .auth = m_fx.shell->auth,
                             .preferences = &m_fx.shell->preferences,
                             .container = m_fx.shell->container,
                             .chat = m_fx.shell->chat,
                             .oauth = m_fx.shell->oauth,
                             .makeEventsList = makeEventsList});
    QVERIFY(!shell.eventsList());

    answerUpcoming();
    answerBands();
    m_fx.shell->router.go(QStringLiteral("/events"));
    // QPointer so the test can see the list being destroyed after leaving the events routes.
    QPointer<EventsScreenState> list = shell.eventsList();
    QVERIFY(list);
    QTRY_VERIFY(!list->loading());
    // A tap selects through the shell, and the open event keeps the same list.
    list->openRow(list->rows()->rowOfKey(QStringLiteral("event:102")));
    QCOMPARE(m_fx.shell->router.location(), QStringLiteral("/events/punk-im-park-2030"));
    QCOMPARE(shell.eventsList(), list.data());
    // A band route keeps the same list too.
    m_fx.shell->router.go(QStringLiteral("/bands/stahlkappe"));
    QCOMPARE(shell.eventsList(), list.data());
    QCOMPARE(made, 1);

    m_fx.shell->router.go(QStringLiteral("/chats"));
    // Leaving the events routes drops the list from the shell at once.
    QVERIFY(!shell.eventsList());
    // QTRY because the QPointer clears only when the object is actually destroyed, which may
    // happen later in the event loop.
    QTRY_VERIFY(!list);
}

// A full application because this test shows QML windows.
QTEST_MAIN(TestEventsListView)
#include "tst_events_list_view.moc"
