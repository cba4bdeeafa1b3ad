/*
 * Renders the band and venue pages in a `QQuickView` through `PageViewFixture`, with their states
 * loading from the fixture's test server. Screen items are found by objectName and checked for
 * text, visibility and on-screen order. Taps go through `clickItem`; their results are read from
 * the recording opener, the router and the snack bars. The radio is installed and the fixture
 * started once. Each test resets the opener's behaviour and signs in, and `cleanup` destroys the
 * page state inside `finish`, failing the test on any problem the fixture reports. The map
 * environment always reports itself unavailable, so every map shows its notice instead of tiles.
 */
#include "app/app_context.h"
#include "app_radio.h"
#include "markup_probe.h"
#include "page_view_fixture.h"
#include "providers/app_providers.h"
#include "qml_test_setup.h"
#include "recording_url_opener.h"
#include "screens/places/band_detail_screen.h"
#include "screens/places/location_detail_screen.h"
#include "widgets/map_environment.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include <memory>

namespace {

// The same fixed `today` as the state tests use, so the `dayOffset` values in `eventJson` keep the
// same split into past and upcoming.
const QDate today(2030, 6, 10);

// Walks the whole item tree depth-first, parents before children, and keeps hidden matches too;
// `shown` filters them out afterwards.
void collect(QQuickItem *parent, const QString &objectName, QList<QQuickItem *> &found)
{
    for (QQuickItem *child : parent->childItems()) {
        if (child->objectName() == objectName)
            found.append(child);
        collect(child, objectName, found);
    }
}

// The visible items named `objectName`, top to bottom, then left to right.
QList<QQuickItem *> shown(QQuickWindow &window, const QString &objectName)
{
    QList<QQuickItem *> found;
    collect(window.contentItem(), objectName, found);
    // `isVisible` is false when any ancestor is hidden, so items inside a hidden section drop out
    // as well.
    found.removeIf([](QQuickItem *item) { return !item->isVisible(); });
    // Sorts by scene position: y first, then x when two items share a row. For example, chips on
    // one line come out left to right. `std::sort` is not stable, so items at the exact same point
    // have no fixed order.
    std::sort(found.begin(), found.end(), [](QQuickItem *a, QQuickItem *b) {
        const QPointF first = a->mapToScene(QPointF());
        const QPointF second = b->mapToScene(QPointF());
        return first.y() != second.y() ? first.y() < second.y() : first.x() < second.x();
    });
    return found;
}

// An item without a `text` property adds an empty string.
QStringList textsOf(const QList<QQuickItem *> &items)
{
    QStringList texts;
    for (QQuickItem *item : items)
        texts.append(item->property("text").toString());
    return texts;
}

// An event without a flyer: pictures come from the double only.
QJsonObject eventJson(int id, const QString &slug, int dayOffset)
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("title"), QStringLiteral("Event %1").arg(id)},
            {QStringLiteral("slug"), slug},
            {QStringLiteral("start_date"), today.addDays(dayOffset).toString(Qt::ISODate)},
            {QStringLiteral("location_name"), QStringLiteral("Kulturbunker Ost")},
            {QStringLiteral("location_lat"), QStringLiteral("52.5079")},
            {QStringLiteral("location_lon"), QStringLiteral("13.4536")}};
}

// The label text sits on a chip's first child item, so each chip must have at least one child.
QStringList chipTexts(QQuickWindow &window)
{
    QStringList texts;
    for (QQuickItem *chip : shown(window, QStringLiteral("genreChip")))
        texts.append(chip->childItems().first()->property("text").toString());
    return texts;
}

} // namespace

// The band and venue pages on screen with states that load from the test double: what they show
// in which order, the error and the taps. Any QML warning fails a test.
class TestDetailPagesView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void bandPage();
    void bandLinkOpens();
    void bandWithoutLinksOrEvents();
    void bandDescriptionMarkupIsText();
    void errorText();
    void venuePage_data();
    void venuePage();
    void navigationOpensTheMapsSearch();
    void navigationWithoutBrowserSaysSo_data();
    void navigationWithoutBrowserSaysSo();
    void cardTapOpensTheEvent();
    void eventWithoutSlugOpensById();

private:
    // Stahlkappe as the seed has it, with its picture on the double.
    void answerBand(
        const QString &description = QStringLiteral("Oi! aus dem Ruhrpott &ndash; laut, ehrlich, dreckig."));
    void answerVenue(const QString &slug, const QJsonObject &venue, const QJsonArray &events);
    void showBand(const QString &slug);
    void showVenue(const QString &slug);
    void show(const QString &file, DetailPageState *state);
    // Returns the view's item with this objectName; the tests compare it to null to check that an
    // item is absent.
    QQuickItem *item(const QString &objectName) { return findItem(*m_fx.view, objectName); }
    DetailPageState::Dependencies dependencies();

    // The header's radio button reads the app-wide radio.
    AppRadio m_radio;
    // Declared after `m_radio`, so it is built after the radio and destroyed before it.
    PageViewFixture m_fx;
    RecordingUrlOpener m_opener;
    // Offscreen no map runs: the maps show their notice.
    MapEnvironment m_maps{{.styleUrl = QUrl(QStringLiteral("http://127.0.0.1:9/api/map-style")),
                           .unavailableReason = [] { return QStringLiteral("no map in this test"); }}};
    // Owns the state on screen; `cleanup` resets it inside the fixture's `finish`.
    std::unique_ptr<DetailPageState> m_page;
};

void TestDetailPagesView::initTestCase()
{
    // The radio is installed before the fixture starts, so the header's radio button has it when
    // pages load.
    m_radio.install();
    QString error;
    QVERIFY2(m_fx.start(&error), qPrintable(error));
}

void TestDetailPagesView::init()
{
    m_opener.opened.clear();
    // Puts back the default opener behaviour, because `navigationWithoutBrowserSaysSo` changes it.
    m_opener.opens = true;
    m_opener.endsWithError = false;
    m_fx.signIn();
}

void TestDetailPagesView::cleanup()
{
    // The page state is destroyed inside `finish`, and any reported problem text fails the test.
    const QString problems = m_fx.finish([this] { m_page.reset(); });
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
}

void TestDetailPagesView::show(const QString &file, DetailPageState *state)
{
    // The state finishes loading before the QML file is shown. The view is a tall 420 by 1400 and
    // gets the state as its `state` property.
    QTRY_VERIFY(!state->loading());
    QVERIFY(m_fx.show(file, {{QStringLiteral("state"), QVariant::fromValue(state)}}, {420, 1400}));
}

void TestDetailPagesView::answerBand(const QString &description)
{
    // The band record carries every link kind and both counts, and its image lives on the
    // fixture's server.
    const QJsonObject band{
        {"id", 11},
        {"name", "Stahlkappe"},
        {"slug", "stahlkappe"},
        {"image_url", m_fx.server.baseUrl() + QStringLiteral("/images/band-stahlkappe.png")},
        {"description", description},
        {"genres", QJsonArray{"Oi!", "Streetpunk"}},
        {"website", "https://stahlkappe.example"},
        {"facebook_url", "https://facebook.example/stahlkappe"},
        {"instagram_url", "https://instagram.example/stahlkappe"},
        {"bandcamp_url", "https://stahlkappe.bandcamp.example"},
        {"spotify_url", "https://spotify.example/stahlkappe"},
        {"youtube_url", "https://youtube.example/stahlkappe"},
        {"discogs_url", "https://discogs.example/stahlkappe"},
        {"event_count", 2},
        {"location_count", 2}};
    // The events are 4 and 24 days ahead, so both are upcoming and there is no past section.
    m_fx.server.setNextAnswer(
        {.path = QStringLiteral("/api/bands/stahlkappe"),
         .body = QJsonObject{{"band", band},
                             {"events", QJsonArray{eventJson(101, "stahlkappe-rotz-und-wasser", 4),
                                                   eventJson(102, "punk-im-park", 24)}}}});
}

void TestDetailPagesView::answerVenue(const QString &slug, const QJsonObject &venue, const QJsonArray &events)
{
    // Queues the answer for the venue's path, built from its slug.
    m_fx.server.setNextAnswer({.path = QStringLiteral("/api/locations/") + slug,
                               .body = QJsonObject{{"location", venue}, {"events", events}}});
}

DetailPageState::Dependencies TestDetailPagesView::dependencies()
{
    // Unlike the state tests, the view also needs maps, the network and `showNote`; `showNote`
    // shows its text in a snack bar flagged as an error.
    return {.router = m_fx.shell->router,
            .opener = &m_opener,
            .today = [] { return today; },
            .maps = &m_maps,
            .network = &AppContext::network(),
            .showNote = [this](const QString &text) { m_fx.shell->snackBars.show(text, true); }};
}

void TestDetailPagesView::showBand(const QString &slug)
{
    // `m_page` takes ownership right away, and `show` only borrows the raw pointer.
    auto *state = new BandDetailScreenState(dependencies(), m_fx.shell->container, slug);
    m_page.reset(state);
    show(QStringLiteral("screens/places/BandDetailScreen.qml"), state);
}

void TestDetailPagesView::showVenue(const QString &slug)
{
    auto *state = new LocationDetailScreenState(dependencies(), m_fx.shell->container, slug,
                                                QStringLiteral("https://maps.example"));
    m_page.reset(state);
    show(QStringLiteral("screens/places/LocationDetailScreen.qml"), state);
}

void TestDetailPagesView::bandPage()
{
    answerBand();
    showBand(QStringLiteral("stahlkappe"));
    QCOMPARE(item(QStringLiteral("bandName"))->property("text").toString(), QStringLiteral("Stahlkappe"));
    QCOMPARE(chipTexts(*m_fx.view), (QStringList{"Oi!", "Streetpunk"}));
    QCOMPARE(item(QStringLiteral("eventCount"))->property("text").toString(), QStringLiteral("2 Events"));
    QCOMPARE(item(QStringLiteral("locationCount"))->property("text").toString(),
             QStringLiteral("2 Locations"));
    QCOMPARE(textsOf(shown(*m_fx.view, QStringLiteral("bandLink"))),
             (QStringList{"Facebook", "Instagram", "Spotify", "YouTube", "Bandcamp", "Discogs", "Website"}));
    // Only two section headers show, because the band has no past events.
    QCOMPARE(textsOf(shown(*m_fx.view, QStringLiteral("sectionHeader"))),
             (QStringList{"INFO", "KOMMENDE EVENTS"}));
    QCOMPARE(shown(*m_fx.view, QStringLiteral("eventCard")).size(), 2);
    QVERIFY(!item(QStringLiteral("pageError"))->isVisible());
    QVERIFY(item(QStringLiteral("bandMap"))->isVisible());
    // The map notice appears after loading, so the check retries until it does.
    QTRY_VERIFY(item(QStringLiteral("mapNotice"))->isVisible());
    QVERIFY(item(QStringLiteral("mapLegend"))->isVisible());
    keepShot(*m_fx.view, QStringLiteral("band-page"));
}

void TestDetailPagesView::bandLinkOpens()
{
    answerBand();
    showBand(QStringLiteral("stahlkappe"));
    // Clicks the third link in on-screen order; the expected address is that link's.
    clickItem(*m_fx.view, shown(*m_fx.view, QStringLiteral("bandLink")).at(2));
    QCOMPARE(m_opener.opened, QList<QUrl>{QUrl(QStringLiteral("https://spotify.example/stahlkappe"))});
}

void TestDetailPagesView::bandWithoutLinksOrEvents()
{
    // The band's only link is a file address, so no link shows. With no events, there are no
    // section headers and the count reads "0 Events".
    m_fx.server.setNextAnswer(
        {.path = QStringLiteral("/api/bands/leise"),
         .body = QJsonObject{{"band", QJsonObject{{"name", "Leise"}, {"website", "file:///etc/passwd"}}}}});
    showBand(QStringLiteral("leise"));
    QVERIFY(!item(QStringLiteral("bandLinks"))->isVisible());
    QVERIFY(shown(*m_fx.view, QStringLiteral("bandLink")).isEmpty());
    QVERIFY(shown(*m_fx.view, QStringLiteral("sectionHeader")).isEmpty());
    QVERIFY(shown(*m_fx.view, QStringLiteral("genreChip")).isEmpty());
    QCOMPARE(item(QStringLiteral("eventCount"))->property("text").toString(), QStringLiteral("0 Events"));
    // There is no `location_count`, so that label is hidden instead of empty.
    QVERIFY(!item(QStringLiteral("locationCount"))->isVisible());
    // The band map item is not created at all when the band has no events to place.
    QVERIFY(!item(QStringLiteral("bandMap")));
    QCOMPARE(m_opener.opened, QList<QUrl>());
}

// A band description that looks like HTML is shown as it is; its picture is never fetched.
void TestDetailPagesView::bandDescriptionMarkupIsText()
{
    // `probe.text` builds the description around "Oi!", and `probe.check` returns failure text,
    // empty when the page passed.
    MarkupProbe probe(m_fx.server);
    const QString description = probe.text(QStringLiteral("Oi!"));
    answerBand(description);
    showBand(QStringLiteral("stahlkappe"));
    const QString failure = probe.check(*m_fx.view, description);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

void TestDetailPagesView::errorText()
{
    // A 404 for the venue shows the error item and hides the venue page.
    m_fx.server.setNextAnswer(
        {.path = QStringLiteral("/api/locations/weg"), .status = 404, .body = QJsonObject()});
    showVenue(QStringLiteral("weg"));
    QQuickItem *error = item(QStringLiteral("pageError"));
    QVERIFY(error->isVisible());
    QCOMPARE(error->property("text").toString(), QStringLiteral("Fehler: Serverfehler 404"));
    QVERIFY(!item(QStringLiteral("locationPage"))->isVisible());
}

void TestDetailPagesView::venuePage_data()
{
    QTest::addColumn<QJsonObject>("venue");
    QTest::addColumn<QJsonArray>("events");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("eventCount");
    QTest::addColumn<bool>("mapsLink");
    QTest::addColumn<bool>("picture");
    QTest::addColumn<QStringList>("headers");

    // Each data tag's part before the colon is the slug used for the path. `{base}` in `image_url`
    // is replaced by the server's base URL in `venuePage`. The first row has coordinates, so its
    // maps link stays hidden; its second event is 102 days ahead and still upcoming.
    QTest::newRow("kulturbunker-ost: coordinates and a picture")
        << QJsonObject{{"name", "Kulturbunker Ost"},
                       {"image_url", "{base}/images/venue-kulturbunker.png"},
                       {"description", "Alter Hochbunker mit kleiner Bühne und großem Hof."},
                       {"street", "Am Bunker 3"},
                       {"city", "Berlin"},
                       {"zip", "10245"},
                       {"lat", 52.5079},
                       {"lng", 13.4536},
                       {"event_count", 2},
                       {"google_maps_url", "https://maps.google.example"}}
        << QJsonArray{eventJson(101, "stahlkappe-rotz-und-wasser", 4), eventJson(103, "release-show", 102)}
        << "Am Bunker 3, 10245 Berlin"
        << "2 Events" << false << true << QStringList{"INFO", "KOMMENDE EVENTS"};
    // With no street, the address reads "zip city". The -2011 day event adds the past section. The
    // gif does not count as a picture, so the placeholder shows.
    QTest::newRow("trinkhalle-sued: maps link, a picture that is none")
        << QJsonObject{{"name", "Trinkhalle Süd"},
                       {"image_url", "{base}/images/kein-bild.gif"},
                       {"city", "Hamburg"},
                       {"zip", "20457"},
                       {"google_maps_url", "https://maps.google.example/?q=Trinkhalle"},
                       {"event_count", 2}}
        << QJsonArray{eventJson(102, "punk-im-park", 24), eventJson(104, "winterpogo", -2011)}
        << "20457 Hamburg"
        << "2 Events" << true << false << QStringList{"KOMMENDE EVENTS", "VERGANGENE EVENTS"};
    // With neither `event_count` nor events, the count item is hidden with empty text and there
    // are no section headers. The name is compared exactly as given, entity and all.
    QTest::newRow("zur-ratte: neither, no count")
        << QJsonObject{{"name", "Zur Ratte &amp; Co."}, {"street", "Kanalweg 1"}, {"city", "Bremen"}}
        << QJsonArray{} << "Kanalweg 1, Bremen"
        << "" << false << false << QStringList{};
}

void TestDetailPagesView::venuePage()
{
    QFETCH(QJsonObject, venue);
    QFETCH(QJsonArray, events);
    QFETCH(QString, address);
    QFETCH(QString, eventCount);
    QFETCH(bool, mapsLink);
    QFETCH(bool, picture);
    QFETCH(QStringList, headers);
    // The slug is the data tag's part before the colon; for example, "zur-ratte: neither, no
    // count" gives "zur-ratte".
    const QString slug = QString::fromUtf8(QTest::currentDataTag()).section(QLatin1Char(':'), 0, 0);
    const QString image = venue.value(QStringLiteral("image_url")).toString();
    if (!image.isEmpty())
        venue.insert(QStringLiteral("image_url"),
                     QString(image).replace(QStringLiteral("{base}"), m_fx.server.baseUrl()));
    answerVenue(slug, venue, events);
    showVenue(slug);

    QCOMPARE(item(QStringLiteral("locationName"))->property("text").toString(),
             venue.value("name").toString());
    QCOMPARE(item(QStringLiteral("locationAddress"))->property("text").toString(), address);
    QCOMPARE(item(QStringLiteral("eventCount"))->isVisible(), !eventCount.isEmpty());
    QCOMPARE(item(QStringLiteral("eventCount"))->property("text").toString(), eventCount);
    QCOMPARE(item(QStringLiteral("mapsLink"))->isVisible(), mapsLink);
    // A map item exists only for the row that has `lat`; in these rows, `lat` always comes with
    // `lng`.
    QCOMPARE(item(QStringLiteral("locationMap")) != nullptr, venue.contains(QStringLiteral("lat")));
    QCOMPARE(textsOf(shown(*m_fx.view, QStringLiteral("sectionHeader"))), headers);
    // The picture loads asynchronously, so both picture checks retry until they match.
    QTRY_COMPARE(item(QStringLiteral("locationPicture"))->isVisible(), picture);
    QTRY_COMPARE(item(QStringLiteral("locationPlaceholder"))->isVisible(), !picture);
    // Only the row that shows the maps link clicks it and expects its address.
    if (mapsLink) {
        clickItem(*m_fx.view, item(QStringLiteral("mapsLink")));
        QCOMPARE(m_opener.opened,
                 QList<QUrl>{QUrl(QStringLiteral("https://maps.google.example/?q=Trinkhalle"))});
    }
    keepShot(*m_fx.view, QStringLiteral("venue-page-") + slug);
}

void TestDetailPagesView::navigationOpensTheMapsSearch()
{
    answerVenue(QStringLiteral("rund"), QJsonObject{{"name", "Rund"}, {"lat", 52}, {"lng", 13}},
                QJsonArray{});
    showVenue(QStringLiteral("rund"));
    // Navigation is clicked only after the map area shows its notice.
    QTRY_VERIFY(item(QStringLiteral("mapNotice"))->isVisible());
    clickItem(*m_fx.view, item(QStringLiteral("navigation")));
    QCOMPARE(m_opener.opened, QList<QUrl>{QUrl(QStringLiteral("https://maps.example/?q=52.0,13.0"))});
}

void TestDetailPagesView::navigationWithoutBrowserSaysSo_data()
{
    QTest::addColumn<bool>("opens");
    QTest::addColumn<bool>("endsWithError");
    // Both ways of failing must end in the same error note. In the first row the opener does not
    // start; in the second it starts and then reports an error.
    QTest::newRow("no opener starts") << false << false;
    QTest::newRow("the opener finds no browser") << true << true;
}

void TestDetailPagesView::navigationWithoutBrowserSaysSo()
{
    QFETCH(bool, opens);
    QFETCH(bool, endsWithError);
    m_opener.opens = opens;
    m_opener.endsWithError = endsWithError;
    answerVenue(QStringLiteral("rund"), QJsonObject{{"name", "Rund"}, {"lat", 52}, {"lng", 13}},
                QJsonArray{});
    showVenue(QStringLiteral("rund"));
    QTRY_VERIFY(item(QStringLiteral("mapNotice"))->isVisible());
    // No snack bar shows before the click, so the one checked after it comes from navigation.
    QVERIFY(!m_fx.shell->snackBars.visible());
    clickItem(*m_fx.view, item(QStringLiteral("navigation")));
    // The attempt is recorded even though no browser opens.
    QCOMPARE(m_opener.opened.size(), 1);
    QTRY_COMPARE(m_fx.shell->snackBars.text(), QStringLiteral("Kein Browser gefunden."));
    QVERIFY(m_fx.shell->snackBars.error());
}

void TestDetailPagesView::cardTapOpensTheEvent()
{
    answerVenue(QStringLiteral("kulturbunker-ost"), QJsonObject{{"name", "Kulturbunker Ost"}},
                QJsonArray{eventJson(101, "stahlkappe-rotz-und-wasser", 4)});
    showVenue(QStringLiteral("kulturbunker-ost"));
    clickItem(*m_fx.view, shown(*m_fx.view, QStringLiteral("eventCard")).first());
    QCOMPARE(m_fx.shell->router.location(), QStringLiteral("/events/stahlkappe-rotz-und-wasser"));
}

// An event whose slug is empty opens by its id, not the bare "/events/".
void TestDetailPagesView::eventWithoutSlugOpensById()
{
    // An empty slug makes the card route by the event's id, 103.
    answerVenue(QStringLiteral("kulturbunker-ost"), QJsonObject{{"name", "Kulturbunker Ost"}},
                QJsonArray{eventJson(103, QString(), 4)});
    showVenue(QStringLiteral("kulturbunker-ost"));
    clickItem(*m_fx.view, shown(*m_fx.view, QStringLiteral("eventCard")).first());
    QCOMPARE(m_fx.shell->router.location(), QStringLiteral("/events/103"));
}

QTEST_MAIN(TestDetailPagesView)
#include "tst_detail_pages_view.moc"
