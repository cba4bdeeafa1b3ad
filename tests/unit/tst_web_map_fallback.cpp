/*
 * Checks DesktopWebMapFallbackState. It builds a web app address with a hash route from a base URL
 * and a path, and decides which navigations its view may follow. Some of the rest go to an opener,
 * here a RecordingUrlOpener that lists each URL it was asked to open. LocationsScreenState sets up
 * such a page for the locations route. The QML check loads LocationsScreen.qml with the web view
 * turned off and expects the webMapPage loader to hold no item.
 */
#include "qml_test_setup.h"
#include "recording_url_opener.h"
#include "screens/places/locations_screen.h"
#include "widgets/desktop_web_map_fallback.h"

#include <QQuickItem>
#include <QQuickView>
#include <QTest>

// The venues page's web app address and its view where no web engine runs.
class TestWebMapFallback : public QObject
{
    Q_OBJECT

private slots:
    void address_data();
    void address();
    void venuesPage();
    void navigation_data();
    void navigation();
    void viewStaysEmptyOffscreen();
};

// The path is joined after "#/" with one leading slash dropped, so "/locations" and "locations"
// give the same address, and an empty path leaves the bare "#/" route.
void TestWebMapFallback::address_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("address");

    QTest::newRow("rooted") << "/locations"
                            << "https://web.example/#/locations";
    QTest::newRow("without the slash") << "locations"
                                       << "https://web.example/#/locations";
    QTest::newRow("empty") << ""
                           << "https://web.example/#/";
}

// The static addressFor and a constructed state's address must agree for every path.
void TestWebMapFallback::address()
{
    QFETCH(QString, path);
    QFETCH(QString, address);
    QCOMPARE(DesktopWebMapFallbackState::addressFor(QStringLiteral("https://web.example"), path), address);
    DesktopWebMapFallbackState state({.title = QStringLiteral("Locations"),
                                      .path = path,
                                      .webAppUrl = QStringLiteral("https://web.example")});
    QCOMPARE(state.address(), QUrl(address));
}

// A base URL with a path keeps that path, so "/web" plus the locations route gives
// "/web/#/locations". Passing true makes the page show its web view.
void TestWebMapFallback::venuesPage()
{
    LocationsScreenState page(QStringLiteral("http://127.0.0.1:9/web"), true);
    QCOMPARE(page.webPage()->title(), QStringLiteral("Locations"));
    QCOMPARE(page.webPage()->address(), QUrl(QStringLiteral("http://127.0.0.1:9/web/#/locations")));
    QVERIFY(page.webPage()->showsWebView());
}

// Main-frame navigations stay in the view only on the web app's own scheme, host and port. A
// clicked http or https link elsewhere goes to the browser, while a redirect elsewhere is only
// refused. Subframes from other web sites are allowed. Non-web schemes are refused and never
// opened, in any frame.
void TestWebMapFallback::navigation_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("mainFrame");
    QTest::addColumn<bool>("linkClicked");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<bool>("toBrowser");

    QTest::newRow("the page") << "https://web.example/#/locations" << true << false << true << false;
    QTest::newRow("another page of the site")
        << "https://web.example/bands?x=1" << true << true << true << false;
    QTest::newRow("link to another site") << "https://other.example/" << true << true << false << true;
    QTest::newRow("plain http elsewhere") << "http://other.example/" << true << true << false << true;
    QTest::newRow("same host, other port") << "https://web.example:8443/" << true << true << false << true;
    QTest::newRow("same host, plain http") << "http://web.example/" << true << true << false << true;
    QTest::newRow("redirect to another site") << "https://other.example/" << true << false << false << false;
    QTest::newRow("frame from another site")
        << "https://video.example/embed" << false << false << true << false;
    QTest::newRow("unknown scheme") << "foo:bar" << true << true << false << false;
    QTest::newRow("file") << "file:///etc/passwd" << true << true << false << false;
    QTest::newRow("javascript frame") << "javascript:alert(1)" << false << true << false << false;
}

void TestWebMapFallback::navigation()
{
    QFETCH(QString, url);
    QFETCH(bool, mainFrame);
    QFETCH(bool, linkClicked);
    QFETCH(bool, accepted);
    QFETCH(bool, toBrowser);
    RecordingUrlOpener opener;
    DesktopWebMapFallbackState state({.title = QStringLiteral("Locations"),
                                      .path = QStringLiteral("/locations"),
                                      .webAppUrl = QStringLiteral("https://web.example"),
                                      .opener = &opener});
    // Each row checks both the accept result and what reached the opener, so a refused navigation
    // is opened only where the row says so.
    QCOMPARE(state.acceptNavigation(QUrl(url), mainFrame, linkClicked), accepted);
    QCOMPARE(opener.opened, toBrowser ? QList<QUrl>{QUrl(url)} : QList<QUrl>());

    // A new window the member asked for: web addresses to the browser, nothing else. One a
    // script asked for on its own: nothing.
    opener.opened.clear();
    state.openWindow(QUrl(url), true);
    // Checking the prefix "http" covers both http and https, the only schemes a requested window
    // may open.
    const bool webAddress = url.startsWith(QLatin1StringView("http"));
    QCOMPARE(opener.opened, webAddress ? QList<QUrl>{QUrl(url)} : QList<QUrl>());
    opener.opened.clear();
    state.openWindow(QUrl(url), false);
    QCOMPARE(opener.opened, QList<QUrl>());
}

// With false as the second argument, the webMapPage loader must hold no item, and loading the
// screen must produce no QML warnings.
void TestWebMapFallback::viewStaysEmptyOffscreen()
{
    LocationsScreenState page(QStringLiteral("http://127.0.0.1:9/web"), false);
    QQuickView view;
    QmlWarnings warnings(*view.engine());
    // The state object is passed to the QML root as its state property, and the view is sized 640
    // by 480.
    QVERIFY(showView(view, QStringLiteral("screens/places/LocationsScreen.qml"),
                     {{QStringLiteral("state"), QVariant::fromValue(&page)}}, {640, 480}));
    QQuickItem *loader = findItem(view, QStringLiteral("webMapPage"));
    QVERIFY(loader);
    QVERIFY(!loader->property("item").value<QQuickItem *>());
    QVERIFY2(warnings.warnings.isEmpty(), qPrintable(warnings.text()));
}

QTEST_MAIN(TestWebMapFallback)
#include "tst_web_map_fallback.moc"
