/*
 * Runs the home screen's QML in a QQuickView against a home feed fixture whose test server answers
 * the feed's requests, then checks the result by reading visible items' text, grabbing pixels and
 * sending clicks. Each test builds a new view through show() or showWithoutEvents(), which opens
 * the fixture's page state at a fixed now and loads the small wrapper below. Answers that a test
 * needs are queued with setNextAnswer before show(), so the first fetches already get them.
 * cleanup fails the test if the engine logged any QML warning. It then tears down the view,
 * warnings and scanner page and runs pending deletes before the fixture's own cleanup.
 */
#include "app/app_context.h"
#include "app_rsvp.h"
#include "home_feed_fixture.h"
#include "markup_probe.h"
#include "providers/app_providers.h"
#include "qml_test_setup.h"
#include "theme/app_theme.h"
#include "widgets/qr_code_item.h"
#include "widgets/qr_scanner.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QVideoFrame>
#include <QVideoSink>

#include <memory>

namespace {

// The double's "now": its drinks are from the hour before, its events ahead.
const QDateTime doubleNow(QDate(2030, 6, 10), QTime(18, 0), Qt::UTC);

// The home feed as the shell's centre shows it, in the program's dark controls.
const QByteArray homeView = R"(
import QtQuick
import QtQuick.Controls.Material
import Lumtra

Item {
    id: root

    required property HomeScreenState page

    Material.theme: Material.Dark
    Material.accent: AppTheme.primary
    Material.background: AppTheme.surface
    Material.foreground: AppTheme.onSurface

    HomeScreen {
        anchors.fill: parent
        state: root.page
    }
}
)";

// Walks the tree depth first, parent before children, in childItems order. A hidden item is
// skipped together with its whole subtree, so text inside a closed popup or a collapsed section is
// never reported. A visible item with no text property, or with empty text, adds nothing, but its
// children are still visited.
void collectTexts(QQuickItem *parent, QStringList &texts)
{
    for (QQuickItem *child : parent->childItems()) {
        if (!child->isVisible())
            continue;
        const QVariant text = child->property("text");
        if (text.isValid() && !text.toString().isEmpty())
            texts.append(text.toString());
        collectTexts(child, texts);
    }
}

// Every text the window shows.
QStringList shownTexts(QQuickWindow &window)
{
    QStringList texts;
    collectTexts(window.contentItem(), texts);
    return texts;
}

// A 1280 × 720 camera picture: `code` in the middle of a light grey wall.
QVideoFrame cameraFrame(const QString &code)
{
    // The picture is ARGB32 and the frame is BGRA8888. On a little-endian machine, ARGB32 pixels
    // lie in memory as B, G, R, A, so rows can be copied byte for byte.
    QImage picture(1280, 720, QImage::Format_ARGB32);
    picture.fill(QColor(200, 200, 200));
    QrCodeItem item;
    item.setText(code);
    item.setSize(QSizeF(300, 300));
    QPainter painter(&picture);
    // The white square is centred: 470 + 340/2 = 640 = 1280/2 and 190 + 340/2 = 360 = 720/2. The
    // 300 px code is painted from (490, 210), so it ends at (790, 510), leaving a 20 px white
    // margin on every side.
    painter.fillRect(QRect(470, 190, 340, 340), Qt::white);
    painter.translate(490, 210);
    item.paint(&painter);
    painter.end();
    QVideoFrame frame(QVideoFrameFormat(picture.size(), QVideoFrameFormat::Format_BGRA8888));
    // If the frame cannot be mapped for writing, it is returned with its format and size but no
    // copied pixels.
    if (frame.map(QVideoFrame::WriteOnly)) {
        // Each row copies width * 4 bytes (4 bytes per pixel), but the destination row starts at y
        // * bytesPerLine. The frame's stride may be wider than the picture row, so the width is
        // not used to find row starts.
        for (int y = 0; y < picture.height(); ++y)
            std::copy_n(picture.constScanLine(y), picture.width() * 4,
                        frame.bits(0) + y * frame.bytesPerLine(0));
        frame.unmap();
    }
    return frame;
}

} // namespace

// The home feed on screen against the test double: the filled sections, the empty hints, the
// friend badge and the QR action's sheet, item choice and scanner. Any QML warning fails.
class TestHomeScreenView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The event tiles' singletons read the app-wide holders.
        QVERIFY2(m_home.start(), qPrintable(m_home.fx.server.errorText()));
        // The tile server takes the fixture server's base URL with a null second argument. RSVP
        // calls made by event tiles therefore reach the same double that serves the feed.
        m_tileServer =
            std::make_unique<AppServer>(AppContext::network(), nullptr, m_home.fx.server.baseUrl());
        installAppRsvp(*m_tileServer, nullptr);
    }

    // Runs before every test function, and before every data row, so each row starts from a
    // freshly initialised fixture.
    void init() { QVERIFY(m_home.init()); }

    void cleanup()
    {
        // m_warnings exists only once a view was built, so a test that failed before showing
        // anything skips this check. Warnings are checked before the view is destroyed, so
        // messages printed during teardown are not counted.
        if (m_warnings)
            QVERIFY2(m_warnings->warnings.isEmpty(), qPrintable(m_warnings->text()));
        m_view.reset();
        m_warnings.reset();
        m_scannerPage.reset();
        // The QML objects released above may have been scheduled with deleteLater. Sending the
        // posted DeferredDelete events destroys them now, before the fixture's cleanup changes the
        // state they were bound to.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_home.cleanup();
    }

    // Feed data arrives asynchronously, so the positive checks poll with QTRY. The single snapshot
    // for the negative check is taken only after they pass. Taken earlier, the "nobody is
    // drinking" hint would be absent merely because nothing had loaded yet.
    void showsTheFilledSections()
    {
        QVERIFY(show(doubleNow));
        QTRY_VERIFY(shownTexts(*m_view).contains(QStringLiteral("MITFAHR-ANFRAGEN")));
        QTRY_VERIFY(shownTexts(*m_view).contains(QStringLiteral("Tresen-Session")));
        QTRY_VERIFY(shownTexts(*m_view).contains(QStringLiteral("+1")));
        QTRY_VERIFY(shownTexts(*m_view).contains(QStringLiteral("Jule")));
        const QStringList texts = shownTexts(*m_view);
        QVERIFY(texts.contains(QStringLiteral("Gerade kein Streamer live")));
        QVERIFY(!texts.contains(QStringLiteral("Gerade trinkt niemand")));
        keepShot(*m_view, QStringLiteral("34-home-view"));
    }

    // Scrolled, the feed passes under the band of the wordmark and the actions: the band stays
    // the page's colour between them, and a tap on it reaches no card beneath.
    void theFrameHidesWhatScrollsUnderIt()
    {
        // A 500 px tall window makes the feed scroll. The test waits for both ride cards and for
        // contentHeight above 700, so the first card's top can really be scrolled up under the
        // band.
        QVERIFY(showWithoutEvents(QSize(1000, 500)));
        QTRY_COMPARE(m_home.page->rideCards().size(), 2);
        QQuickItem *feed = findItem(*m_view, QStringLiteral("homeFeed"));
        QQuickItem *card = findItem(*m_view, QStringLiteral("requestCard"));
        QVERIFY(feed && card);
        QTRY_VERIFY(feed->property("contentHeight").toDouble() > 700);
        // The top of the first ride card, where a tap opens its event, scrolled to under the band.
        const QPointF cardTop = card->mapToItem(feed->property("contentItem").value<QQuickItem *>(),
                                                QPointF(card->width() / 2, 20));
        // Setting contentY to the point's content y minus 40 puts that point 40 px below the
        // feed's top. For example, a point at content y 600 with contentY 560 shows at y 40. The
        // comparison below checks that this is also scene y 40.
        feed->setProperty("contentY", cardTop.y() - 40);
        const QImage shot = m_view->grabWindow().convertToFormat(QImage::Format_RGB32);
        // Samples row y = 40 every 4 px from x 200 to 700, which is 126 pixels. Each must equal
        // the page background exactly, so any card colour showing through the band fails.
        for (int x = 200; x <= 700; x += 4)
            QCOMPARE(shot.pixelColor(x, 40), AppTheme::pageBackground());
        const QPoint underTheBand(int(cardTop.x()), 40);
        QCOMPARE(card->mapToScene(QPointF(card->width() / 2, 20)).toPoint(), underTheBand);
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, underTheBand);
        // Gives a tap that did get through time to change the route, so the next check does not
        // pass just because routing had not happened yet.
        QTest::qWait(50);
        QCOMPARE(m_home.router->location(), QStringLiteral("/"));
        // Scrolled back, the same spot of the card takes the tap.
        feed->setProperty("contentY", 0);
        // After scrolling back, the same card point lies elsewhere in the scene, so its position
        // is mapped again rather than reusing underTheBand.
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {},
                          card->mapToScene(QPointF(card->width() / 2, 20)).toPoint());
        QTRY_COMPARE(m_home.router->location(),
                     QStringLiteral("/events/stahlkappe-rotz-und-wasser-2030-06-14"));
    }

    // A drinker's name that looks like HTML is shown as it is in the badge's tooltip; its
    // picture is never fetched.
    void drinkerNameMarkupIsText()
    {
        // The probe builds the markup-looking name and later checks the window for it. check
        // returns an empty string when the name shows as plain text and nothing was fetched, and
        // otherwise a description of what went wrong.
        MarkupProbe probe(m_home.fx.server);
        const QString name = probe.text(QStringLiteral("Kalle"));
        const qint64 tenMinutesAgo = doubleNow.toSecsSinceEpoch() - 600;
        const QJsonObject drinker{
            {"key", "drinker-kalle"},
            {"userId", ChatRestFixture::kalleId},
            {"clientId", ChatRestFixture::kalleId},
            {"displayName", name},
            {"avatarUrl", QJsonValue::Null},
            {"lastTs", tenMinutesAgo},
            {"isActive", true},
            {"drinks",
             QJsonArray{QJsonObject{{"drink", "beer"}, {"drinkSubtype", "pils"}, {"ts", tenMinutesAgo}}}}};
        // times = 10 keeps serving the same answer to repeated polls of the 24-hour drinker list,
        // so a refresh during the test still sees this drinker.
        m_home.fx.server.setNextAnswer(
            {.path = QStringLiteral("/api/drinkers-24h"), .body = QJsonArray{drinker}, .times = 10});
        QVERIFY(showWithoutEvents());
        QQuickItem *badge = nullptr;
        QTRY_VERIFY((badge = findItem(*m_view, QStringLiteral("drinkerBadge"))) && badge->isVisible());
        // Hovering the badge's centre brings up its tooltip, which the probe then inspects.
        QTest::mouseMove(m_view.get(),
                         badge->mapToScene(QPointF(badge->width() / 2, badge->height() / 2)).toPoint());
        const QString failure = probe.check(*m_view, name);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    // Signed out with nobody drinking and no event: every section's hint.
    void anEmptyFeedShowsTheHints()
    {
        // Signing out and emptying both the check-ins and the events leaves each section with
        // nothing to show, so each must fall back to its hint.
        m_home.signOut();
        m_home.fx.server.setNextAnswer({.path = QStringLiteral("/api/beer-checkins"), .body = QJsonArray()});
        m_home.fx.server.setNextAnswer({.path = QStringLiteral("/api/events"),
                                        .body = QJsonObject{{QStringLiteral("events"), QJsonArray()}}});
        QVERIFY(show(doubleNow));
        for (const char *hint : {"Gerade kein Streamer live", "Keine aktiven Events", "Gerade trinkt niemand",
                                 "Keine Trinker in den letzten 24h"})
            QTRY_VERIFY2(shownTexts(*m_view).contains(QString::fromUtf8(hint)), hint);
        const QStringList texts = shownTexts(*m_view);
        QVERIFY(!texts.contains(QStringLiteral("MITFAHR-ANFRAGEN")));
        // A "+0" badge must not appear when no friend is counted, unlike the "+1" shown with the
        // filled data.
        QVERIFY(!texts.contains(QStringLiteral("+0")));
    }

    // The QR action opens the sheet of the drink client id; without an id it says what to do
    // and still offers the scanner.
    void qrActionOpensTheSheet_data()
    {
        // Both rows store the display name, and only the "with id" row also stores the client id.
        // This is what decides between the copy row and the missing-id text.
        QTest::addColumn<bool>("withId");
        QTest::newRow("with id") << true;
        QTest::newRow("without id") << false;
    }

    void qrActionOpensTheSheet()
    {
        QFETCH(bool, withId);
        m_home.fx.preferences.setString(QStringLiteral("beer_display_name"), QStringLiteral("Alice"));
        if (withId)
            m_home.fx.preferences.setString(QStringLiteral("beer_client_id"), ChatRestFixture::aliceId);
        QVERIFY(showWithoutEvents());
        QQuickItem *action = findItem(*m_view, QStringLiteral("qrAction"));
        QVERIFY(action);
        clickItem(*m_view, action);
        QQuickItem *scan = nullptr;
        QTRY_VERIFY((scan = findItem(*m_view, QStringLiteral("qrSheetScan"))) && scan->isVisible());
        // Waits until the sheet has finished sliding in, so the visibility checks and the
        // screenshot see its final layout.
        QVERIFY(QTest::qWaitFor([this] { return sheetSettled(); }));
        QCOMPARE(findItem(*m_view, QStringLiteral("qrSheetName"))->property("text").toString(),
                 QStringLiteral("Alice"));
        QVERIFY(findItem(*m_view, QStringLiteral("qrSheetFooter"))->isVisible());
        QCOMPARE(findItem(*m_view, QStringLiteral("qrSheetMissingId"))->isVisible(), !withId);
        QCOMPARE(findItem(*m_view, QStringLiteral("qrSheetCopy"))->isVisible(), withId);
        if (withId) {
            QCOMPARE(findItem(*m_view, QStringLiteral("qrSheetCode"))->property("text").toString(),
                     ChatRestFixture::aliceId);
            QCOMPARE(findItem(*m_view, QStringLiteral("qrSheetCopyLabel"))->property("text").toString(),
                     QStringLiteral("3b8e5f0a-7c21-4d…"));
            keepShot(*m_view, QStringLiteral("31-home-qr-sheet"));
        }
        // Tapping scan must close the sheet, so qr()->sheet() becomes null, and must start the
        // fixture's scanner. The router is then popped once before cleanup.
        clickItem(*m_view, scan);
        QTRY_VERIFY(!m_home.page->qr()->sheet());
        QVERIFY(m_home.scanner.running);
        m_home.router->pop();
    }

    // Chips toggle in the dialog; "Beitreten" sends them in the order chosen.
    void itemChoiceDialog()
    {
        QVERIFY(showWithoutEvents());
        // handleScannedQr returns a coroutine that is already running and waits on the item
        // dialog. It is kept unawaited while the test clicks, and is only driven to its end by
        // waitFor once Join has been pressed.
        QCoro::Task<> join = m_home.page->qr()->handleScannedQr(QStringLiteral("lumtra-gathering:g-77"));
        const QObject *dialog =
            m_view->rootObject()->findChild<QObject *>(QStringLiteral("gatheringItemDialog"));
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->property("opened").toBool());
        // All nine chips must exist and be visible. The loop names the key of any missing chip in
        // the failure message.
        for (const char *key : {"bier", "kiste_bier", "flasche_pfeffi", "kirsch", "korn", "grill",
                                "musiklautsprecher", "hunde", "ratten"}) {
            QQuickItem *chip = findItem(*m_view, QStringLiteral("gatheringItem_") + QLatin1StringView(key));
            QVERIFY2(chip && chip->isVisible(), key);
        }
        QQuickItem *grill = findItem(*m_view, QStringLiteral("gatheringItem_grill"));
        QCOMPARE(grill->property("label").toString(), QStringLiteral("🔥 Grill"));
        // Grill is tapped before ratten, and the join body must list them in exactly that order,
        // not in the chip order above.
        clickItem(*m_view, grill);
        clickItem(*m_view, findItem(*m_view, QStringLiteral("gatheringItem_ratten")));
        QTRY_VERIFY(findItem(*m_view, QStringLiteral("gatheringItem_grill"))->property("selected").toBool());
        keepShot(*m_view, QStringLiteral("31-home-item-choice"));
        clickItem(*m_view, findItem(*m_view, QStringLiteral("gatheringItemsJoin")));
        // waitFor runs the event loop until the join coroutine finishes, so the join request is
        // recorded before it is read.
        QCoro::waitFor(std::move(join));
        const QJsonArray joins = m_home.fx.server.requests(QStringLiteral("/api/gatherings/g-77/join"));
        QCOMPARE(joins.size(), 1);
        QCOMPARE(joins[0][QStringLiteral("body")].toObject(),
                 (QJsonObject{{QStringLiteral("inventory"),
                               QJsonArray{QStringLiteral("grill"), QStringLiteral("ratten")}}}));
        QTRY_VERIFY(!dialog->property("visible").toBool());
    }

    // The home scanner page, its camera fed a picture of a code (shown where the platform
    // renders video, as under Xvfb): the home title and hint, the picture in the page's sink.
    void homeScannerShowsThePicture()
    {
        // This test builds its own 480 × 800 view instead of using show(). The scanner state is
        // given the fixture's scanner, whose previewSink is the sink the page displays.
        m_scannerPage = std::make_unique<QrScannerState>(
            QrScannerPurpose::home(), QrScannerState::Dependencies{.scanner = &m_home.scanner});
        m_view = std::make_unique<QQuickView>();
        setUpQml(*m_view->engine());
        m_warnings = std::make_unique<QmlWarnings>(*m_view->engine());
        QVERIFY(showView(*m_view, QStringLiteral("widgets/QrScannerPage.qml"),
                         {{QStringLiteral("state"), QVariant::fromValue(m_scannerPage.get())}},
                         QSize(480, 800)));
        auto *sink = qobject_cast<QVideoSink *>(m_home.scanner.previewSink.data());
        QVERIFY(sink);
        sink->setVideoFrame(cameraFrame(QStringLiteral("lumtra-gathering:g-77")));
        // The sink reports the size of the last frame it was given, here 1280 × 720, which shows
        // that the frame was accepted.
        QCOMPARE(sink->videoSize(), QSize(1280, 720));
        const QStringList texts = shownTexts(*m_view);
        QVERIFY(texts.contains(QStringLiteral("QR scannen")));
        QVERIFY(texts.contains(
            QStringLiteral("Richte die Kamera auf einen Freundes-, Gathering- oder Desktop-QR-Code")));
        // Gives the scene graph time to render the frame before the screenshot.
        QTest::qWait(100);
        keepShot(*m_view, QStringLiteral("31-home-scanner"));
    }

private:
    // m_warnings is attached to the engine before the QML is loaded, so warnings raised while the
    // wrapper and HomeScreen load are caught too. The view and warnings replace any left from an
    // earlier call.
    bool show(QDateTime now, QSize size = QSize(1000, 1400))
    {
        HomeScreenState &page = m_home.open(now);
        m_view = std::make_unique<QQuickView>();
        setUpQml(*m_view->engine());
        m_warnings = std::make_unique<QmlWarnings>(*m_view->engine());
        return showQml(*m_view, homeView, {{QStringLiteral("page"), QVariant::fromValue(&page)}}, size);
    }

    // The feed without event cards, whose flyers point at no server here.
    bool showWithoutEvents(QSize size = QSize(1000, 1400))
    {
        // The events list comes back empty, so no event tile tries to load a flyer.
        m_home.fx.server.setNextAnswer({.path = QStringLiteral("/api/events"),
                                        .body = QJsonObject{{QStringLiteral("events"), QJsonArray()}}});
        return show(doubleNow, size);
    }

    // Reads the sheet by objectName from the root object. Requiring extent above 0 means a closed
    // sheet, whose extent and startStop may both be 0, never counts as settled.
    bool sheetSettled() const
    {
        const QObject *sheet = m_view->rootObject()->findChild<QObject *>(QStringLiteral("qrCodeSheet"));
        // Open and no longer sliding in.
        return sheet && sheet->property("extent").toDouble() > 0 &&
               qFuzzyCompare(sheet->property("extent").toDouble(), sheet->property("startStop").toDouble());
    }

    // Declared first, so it is destroyed last, after the view and scanner state that were built on
    // it.
    HomeFeedFixture m_home;
    std::unique_ptr<AppServer> m_tileServer;
    std::unique_ptr<QrScannerState> m_scannerPage;
    std::unique_ptr<QQuickView> m_view;
    std::unique_ptr<QmlWarnings> m_warnings;
};

// QTEST_MAIN creates a GUI application, which QQuickView and QPainter on images need.
QTEST_MAIN(TestHomeScreenView)
#include "tst_home_screen_view.moc"
