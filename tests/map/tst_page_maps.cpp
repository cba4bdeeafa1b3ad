/*
 * Shows each page that carries a map (an event's page, the travel plan wizard, a band's page and a
 * venue's page) in a view and checks that its map loads a style and draws tiles, once with and
 * once without CORS headers from the server double. initTestCase starts the fixture, the log
 * capture and one shared MapEnvironment whose style URL points at the double. Each data row first
 * sets the double's CORS switch, then showPage builds the page's state, which m_page owns, shows
 * it and hands back its MapBridge. The test then waits for one "[Map] style loaded" log line, a
 * served tile and a screenshot mostly covered by tiles. cleanup destroys the page inside the
 * fixture's finish step.
 */
#include "app/app_context.h"
#include "app_radio.h"
#include "chat_rest_fixture.h"
#include "event_page_fixture.h"
#include "log_capture.h"
#include "manual_timer.h"
#include "map_tiles.h"
#include "page_view_fixture.h"
#include "qml_test_setup.h"
#include "recording_url_opener.h"
#include "screens/events/event_detail_screen.h"
#include "screens/events/travel_plan_wizard.h"
#include "screens/places/band_detail_screen.h"
#include "screens/places/location_detail_screen.h"
#include "widgets/map_environment.h"

#include <QDate>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTest>
#include <QtWebEngineQuick>

#include <memory>

using namespace std::chrono_literals;

namespace {

// A 2-core machine under software OpenGL: the first map takes its time.
constexpr int slow = 60000;

// QML for the event page, with a dark Material theme; `page` is required, so it must arrive as an
// initial property when the view is shown.
const QByteArray eventPage = R"(
import QtQuick
import QtQuick.Controls.Material
import Lumtra

Item {
    id: root
    required property EventDetailScreenState page
    Material.theme: Material.Dark
    EventDetailScreen {
        anchors.fill: parent
        state: root.page
    }
}
)";

// QML that shows the travel plan sheet bound to the wizard state passed in as `wizard`.
const QByteArray wizardSheet = R"(
import QtQuick
import QtQuick.Controls.Material
import Lumtra

Item {
    id: root
    required property TravelPlanWizardState wizard
    Material.theme: Material.Dark
    TravelPlanSheet {
        state: root.wizard
    }
}
)";

// An event entry whose start date lies four days ahead, the same date the wizard is given; the
// coordinates are strings here, unlike the numbers in the venue answer.
QJsonObject eventJson(int id, const QString &slug)
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("title"), QStringLiteral("Event %1").arg(id)},
            {QStringLiteral("slug"), slug},
            {QStringLiteral("start_date"), QDate::currentDate().addDays(4).toString(Qt::ISODate)},
            {QStringLiteral("location_name"), QStringLiteral("Kulturbunker Ost")},
            {QStringLiteral("location_lat"), QStringLiteral("52.5079")},
            {QStringLiteral("location_lon"), QStringLiteral("13.4536")}};
}

// Scrolls every flickable around `item` so that the item's top lies at its flickable's top.
void scrollTo(QQuickItem *item)
{
    for (QQuickItem *parent = item->parentItem(); parent; parent = parent->parentItem()) {
        // Only ancestors with a contentY property are treated as flickables; the others are
        // skipped.
        if (parent->metaObject()->indexOfProperty("contentY") < 0)
            continue;
        // Mapping into the content item gives the item's offset within the scrolled content, so
        // setting contentY to it brings the item to the top.
        QQuickItem *content = parent->property("contentItem").value<QQuickItem *>();
        if (content)
            parent->setProperty("contentY", item->mapToItem(content, QPointF()).y());
    }
}

// Shows a band's or venue's page once it has loaded and hands back its map; null when it does not
// load or show.
template <typename Page> MapBridge *shownPlaceMap(PageViewFixture &fx, Page *state, const QString &view)
{
    // The view is shown only after loading has ended within the timeout; the band and venue pages
    // are shown at 420×1000.
    if (!QTest::qWaitFor([state] { return !state->loading(); }, slow) ||
        !fx.show(view, {{QStringLiteral("state"), QVariant::fromValue(state)}}, {420, 1000}))
        return nullptr;
    return state->map();
}

} // namespace

// The map of each page that has one, in a virtual X display with Mesa's software OpenGL, against
// the test double, once with and once without CORS headers on the double's map answers: each
// loads its style and draws tiles.
class TestPageMaps : public QObject
{
    Q_OBJECT

private slots:
    // initTestCase runs once, while init and cleanup run around each of the eight data rows.
    void initTestCase();
    void init();
    void cleanup();
    void mapLoadsAndDraws_data();
    void mapLoadsAndDraws();

private:
    // Shows the page and hands back the map it shows.
    MapBridge *showPage(const QString &page);

    AppRadio m_radio;
    PageViewFixture m_fx;
    // A pointer, so the capture can be made after the runner's message handler exists.
    std::unique_ptr<LogCapture> m_log;
    RecordingUrlOpener m_opener;
    QTemporaryDir m_data;
    // Made after the fixture starts, because its style URL needs the server's base URL.
    std::unique_ptr<MapEnvironment> m_maps;
    // Owns the state of the page now shown; each showPage replaces it, and cleanup destroys it.
    std::unique_ptr<QObject> m_page;
};

void TestPageMaps::initTestCase()
{
    m_radio.install();
    // Made here, after the test runner put its own message handler in place.
    m_log = std::make_unique<LogCapture>();
    QString error;
    // Fails the whole run with the fixture's error text if the fixture does not start.
    QVERIFY2(m_fx.start(&error), qPrintable(error));
    QVERIFY(m_data.isValid());
    m_maps = std::make_unique<MapEnvironment>(
        MapEnvironment::Config{.styleUrl = QUrl(m_fx.server.baseUrl() + QStringLiteral("/api/map-style")),
                               .webDataFolder = m_data.filePath(QStringLiteral("map_web")),
                               .opener = &m_opener});
    // The maps must draw on the X platform, not an offscreen one.
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
}

void TestPageMaps::init()
{
    m_fx.signIn();
    // Each row signs in again and sets the chat user to the fixture's alice.
    m_fx.shell->preferences.setString(QStringLiteral("chat_user_id"), ChatRestFixture::aliceId);
    // Cleared so that each row counts only its own style-loaded lines.
    m_log->clear();
}

void TestPageMaps::cleanup()
{
    // finish runs the lambda, destroying the page, and returns any problems it found; a non-empty
    // text fails the row.
    const QString problems = m_fx.finish([this] { m_page.reset(); });
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
}

MapBridge *TestPageMaps::showPage(const QString &page)
{
    // Shared by the band and venue pages; notes shown to the user are dropped.
    const DetailPageState::Dependencies detail{.router = m_fx.shell->router,
                                               .opener = &m_opener,
                                               .today = [] { return QDate::currentDate(); },
                                               .maps = m_maps.get(),
                                               .network = &AppContext::network(),
                                               .showNote = [](const QString &) {}};
    if (page == QLatin1String("band")) {
        // Queues the answer to the band request: one band with one upcoming event.
        m_fx.server.setNextAnswer(
            {.path = QStringLiteral("/api/bands/stahlkappe"),
             .body = QJsonObject{
                 {"band", QJsonObject{{"id", 11}, {"name", "Stahlkappe"}, {"slug", "stahlkappe"}}},
                 {"events", QJsonArray{eventJson(101, QStringLiteral("rotz-und-wasser"))}}}});
        auto *state = new BandDetailScreenState(detail, m_fx.shell->container, QStringLiteral("stahlkappe"));
        m_page.reset(state);
        return shownPlaceMap(m_fx, state, QStringLiteral("screens/places/BandDetailScreen.qml"));
    }
    if (page == QLatin1String("venue")) {
        const QJsonObject venue{{"id", 7},
                                {"name", "Kulturbunker Ost"},
                                {"slug", "kulturbunker-ost"},
                                {"lat", 52.5079},
                                {"lng", 13.4536}};
        // The venue answer has coordinates and no events.
        m_fx.server.setNextAnswer({.path = QStringLiteral("/api/locations/kulturbunker-ost"),
                                   .body = QJsonObject{{"location", venue}, {"events", QJsonArray()}}});
        auto *state =
            new LocationDetailScreenState(detail, m_fx.shell->container, QStringLiteral("kulturbunker-ost"),
                                          QStringLiteral("https://maps.example"));
        m_page.reset(state);
        return shownPlaceMap(m_fx, state, QStringLiteral("screens/places/LocationDetailScreen.qml"));
    }
    if (page == QLatin1String("event")) {
        // Starts from the fixture's event page dependencies with the site URL, then swaps in the
        // test's opener and the shared maps.
        EventDetailScreenState::Dependencies deps =
            eventPageDependencies(*m_fx.shell, m_fx.server.baseUrl() + QStringLiteral("/site"));
        deps.urlOpener = &m_opener;
        deps.maps = m_maps.get();
        auto *state =
            new EventDetailScreenState(std::move(deps), QStringLiteral("kellerasseln-release-show"));
        m_page.reset(state);
        // Waits until the travel map has a map bridge, not merely until the page shows.
        if (!m_fx.show(eventPage, {{QStringLiteral("page"), QVariant::fromValue(state)}}, {900, 1000}) ||
            !QTest::qWaitFor([state] { return state->travelMap()->map() != nullptr; }, slow))
            return nullptr;
        // The travel map lies below the event's details.
        QQuickItem *map = nullptr;
        // The assignment inside the lambda keeps the found item for scrolling.
        if (!QTest::qWaitFor([&] { return (map = findItem(*m_fx.view, QStringLiteral("travelMap"))); }, slow))
            return nullptr;
        // Scrolled so the map lies in the window that is grabbed later.
        scrollTo(map);
        return state->travelMap()->map();
    }
    // The travel plan wizard on its start step, with a place typed in.
    auto timer = std::make_unique<ManualTimer>();
    // A raw pointer is kept, because ownership of the timer moves into the wizard below.
    ManualTimer *previewTimer = timer.get();
    auto *state = new TravelPlanWizardState(
        {.snackBars = m_fx.shell->snackBars,
         .geocode = [](QString) -> QCoro::Task<std::optional<MapPoint>> {
             co_return MapPoint{51.34, 12.38};
         },
         .previewTimer = std::move(timer),
         .mapStyleUrl = m_maps->styleUrl().toString(),
         .maps = m_maps.get()},
        {.eventDate = QDate::currentDate().addDays(4), .today = QDate::currentDate()});
    m_page.reset(state);
    if (!m_fx.show(wizardSheet, {{QStringLiteral("wizard"), QVariant::fromValue(state)}}, {900, 1000}))
        return nullptr;
    // Choosing train mode and going on leads to the start step, which is awaited next.
    state->chooseMode(QStringLiteral("train"));
    state->next();
    if (!QTest::qWaitFor([state] { return state->stepKind() == QLatin1String("start"); }, slow))
        return nullptr;
    state->setStartText(QStringLiteral("Leipzig"));
    // Advancing the manual timer fires it without real waiting; only then does a preview map
    // appear.
    previewTimer->advance(350ms);
    if (!QTest::qWaitFor([state] { return state->previewMap() != nullptr; }, slow))
        return nullptr;
    return state->previewMap();
}

void TestPageMaps::mapLoadsAndDraws_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<bool>("cors");

    // Four pages times two CORS settings gives eight rows, named like "band, double without CORS
    // headers".
    for (const char *page : {"event", "wizard", "band", "venue"}) {
        QTest::addRow("%s, double with CORS headers", page) << QString::fromLatin1(page) << true;
        QTest::addRow("%s, double without CORS headers", page) << QString::fromLatin1(page) << false;
    }
}

void TestPageMaps::mapLoadsAndDraws()
{
    QFETCH(QString, page);
    QFETCH(bool, cors);

    // Set before the page is built, so the map's first requests already get the chosen headers.
    m_fx.server.control("POST", QStringLiteral("/__test/map-cors"),
                        QJsonObject{{QStringLiteral("send"), cors}});
    MapBridge *map = showPage(page);
    // Null when the page did not load or show, or its map never appeared.
    QVERIFY(map);

    // The map page reports its style; the bridge logs it once it is ready for the page's layers.
    QTRY_COMPARE_WITH_TIMEOUT(m_log->linesWithTag(QStringLiteral("[Map] style loaded")).size(), 1, slow);
    QVERIFY2(map->failure().isEmpty(), qPrintable(map->failure()));
    // At least one request under /map-tiles/ must have been answered.
    QVERIFY(servedMapAnswers(m_fx.server, QStringLiteral("/map-tiles/")) >= 1);

    // The map is not blank: most of what shows of it is tiles (markers and pills cover some).
    QQuickItem *surface = findItem(*m_fx.view, QStringLiteral("mapPage"));
    QVERIFY(surface);
    // The map's scene rectangle with 4 pixels cut from each edge; a 420×1000 surface gives
    // 412×992.
    const QRect area = surface->mapRectToScene(QRectF(0, 0, surface->width(), surface->height()))
                           .toRect()
                           .adjusted(4, 4, -4, -4);
    QVERIFY(area.height() > 100);
    QImage shot;
    // The comma operator grabs a new screenshot on each retry, and more than half of the area must
    // show tiles.
    QTRY_VERIFY2_WITH_TIMEOUT(
        (shot = m_fx.view->grabWindow(), tileShare(shot, area) > 0.5),
        qPrintable(QStringLiteral("tiles cover %1 of the map").arg(tileShare(shot, area))), slow);
    // Keeps the screenshot under a name per page, such as page-map-venue.
    keepShot(*m_fx.view, QStringLiteral("page-map-") + page);
}

int main(int argc, char *argv[])
{
    // Qt WebEngine must be initialized before the QGuiApplication is constructed.
    QtWebEngineQuick::initialize();
    QGuiApplication application(argc, argv);
    TestPageMaps test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_page_maps.moc"
