#include "qml_test_setup.h"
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
    void viewStaysEmptyOffscreen();
};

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

void TestWebMapFallback::address()
{
    QFETCH(QString, path);
    QFETCH(QString, address);
    QCOMPARE(DesktopWebMapFallbackState::addressFor(QStringLiteral("https://web.example"), path), address);
    const DesktopWebMapFallbackState state({.title = QStringLiteral("Locations"),
                                            .path = path,
                                            .webAppUrl = QStringLiteral("https://web.example")});
    QCOMPARE(state.address(), QUrl(address));
}

void TestWebMapFallback::venuesPage()
{
    LocationsScreenState page(QStringLiteral("http://127.0.0.1:9/web"), true);
    QCOMPARE(page.webPage()->title(), QStringLiteral("Locations"));
    QCOMPARE(page.webPage()->address(), QUrl(QStringLiteral("http://127.0.0.1:9/web/#/locations")));
    QVERIFY(page.webPage()->showsWebView());
}

void TestWebMapFallback::viewStaysEmptyOffscreen()
{
    LocationsScreenState page(QStringLiteral("http://127.0.0.1:9/web"), false);
    QQuickView view;
    QmlWarnings warnings(*view.engine());
    QVERIFY(showView(view, QStringLiteral("screens/places/LocationsScreen.qml"),
                     {{QStringLiteral("state"), QVariant::fromValue(&page)}}, {640, 480}));
    QQuickItem *loader = findItem(view, QStringLiteral("webMapPage"));
    QVERIFY(loader);
    QVERIFY(!loader->property("item").value<QQuickItem *>());
    QVERIFY2(warnings.warnings.isEmpty(), qPrintable(warnings.text()));
}

QTEST_MAIN(TestWebMapFallback)
#include "tst_web_map_fallback.moc"
