#include "log_capture.h"
#include "qml_test_setup.h"
#include "recording_url_opener.h"
#include "screens/places/locations_screen.h"
#include "test_server.h"

#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QtWebEngineQuick>

#include <memory>

namespace {

// Whether the window shows anything brighter than the dark page: the web page's white text.
bool pageDrawn(QQuickWindow &window)
{
    const QImage picture = window.grabWindow();
    for (int y = 0; y < picture.height(); y += 2) {
        for (int x = 0; x < picture.width(); x += 2) {
            if (qGray(picture.pixel(x, y)) > 128)
                return true;
        }
    }
    return false;
}

// Whether the page has drawn a link's white box at `point`: the engine sends a click to what it
// has laid out and drawn, so a click before that may find nothing.
bool linkDrawnAt(QQuickWindow &window, QPoint point)
{
    return qGray(window.grabWindow().pixel(point)) > 224;
}

// Shows the venues page of `page` in `view` and hands back its web view once the web app's page
// has loaded; null when it does not.
QQuickItem *showWebPage(QQuickView &view, LocationsScreenState &page)
{
    if (!showView(view, QStringLiteral("screens/places/LocationsScreen.qml"),
                  {{QStringLiteral("state"), QVariant::fromValue(&page)}}, {1000, 640}))
        return nullptr;
    QQuickItem *loader = findItem(view, QStringLiteral("webMapPage"));
    QQuickItem *web = nullptr;
    const bool loaded =
        loader && QTest::qWaitFor(
                      [&] {
                          web = loader->property("item").value<QQuickItem *>();
                          return web && web->property("title").toString() == QLatin1String("Lumtra Web");
                      },
                      60000);
    return loaded ? web : nullptr;
}

} // namespace

// The venues page with a real web engine: it loads the web app's venues page from the test double.
class TestWebMapPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void loadsTheVenuesPage();
    void linksLeaveThePage();
    void windowsOpenOnlyOnAClick();

private:
    TestServer m_server;
    std::unique_ptr<LogCapture> m_log;
};

void TestWebMapPage::initTestCase()
{
    // Made here, after the test runner put its own message handler in place.
    m_log = std::make_unique<LogCapture>();
    QVERIFY2(m_server.start(), qPrintable(m_server.errorText()));
}

void TestWebMapPage::loadsTheVenuesPage()
{
    LocationsScreenState page(m_server.baseUrl() + QStringLiteral("/web"), true);
    QQuickView view;
    QmlWarnings warnings(*view.engine());
    QQuickItem *web = showWebPage(view, page);
    QVERIFY(web);
    QCOMPARE(web->property("url").toUrl().fragment(), QStringLiteral("/locations"));
    QCOMPARE(m_server.requests(QStringLiteral("/web/")).size(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(pageDrawn(view), 30000);
    keepShot(view, QStringLiteral("venues-web-page"));
    QVERIFY2(warnings.warnings.isEmpty(), qPrintable(warnings.text()));
    const QJsonArray failures = m_server.contractFailures();
    QVERIFY2(failures.isEmpty(), QJsonDocument(failures).toJson().constData());
}

// Clicked links to another site go to the browser, a link with an unknown scheme is refused, and
// the page stays.
void TestWebMapPage::linksLeaveThePage()
{
    RecordingUrlOpener opener;
    LocationsScreenState page(m_server.baseUrl() + QStringLiteral("/web"), true, &opener);
    QQuickView view;
    QmlWarnings warnings(*view.engine());
    QQuickItem *web = showWebPage(view, page);
    QVERIFY(web);
    const QUrl shown = web->property("url").toUrl();

    // Two links over the page's top left corner.
    const QString links = QStringLiteral(
        "const style = 'position:fixed;left:0;width:300px;height:40px;display:block;background:#fff';"
        "document.body.insertAdjacentHTML('beforeend',"
        "  `<a href=\"https://other.example/seite\" style=\"${style};top:0\">fremd</a>`"
        "  + `<a href=\"foo:bar\" style=\"${style};top:60px\">foo</a>`);"
        "document.title = 'Links';");
    QVERIFY(QMetaObject::invokeMethod(web, "runJavaScript", Q_ARG(QString, links)));
    QTRY_COMPARE(web->property("title").toString(), QStringLiteral("Links"));
    const QPoint otherLink(150, 20);
    const QPoint unknownLink(150, 80);
    QTRY_VERIFY_WITH_TIMEOUT(linkDrawnAt(view, otherLink) && linkDrawnAt(view, unknownLink), 30000);

    // A navigation passes the engine's helper processes, which a busy machine serves late.
    const QUrl other(QStringLiteral("https://other.example/seite"));
    QTest::mouseClick(&view, Qt::LeftButton, {}, otherLink);
    QTRY_COMPARE_WITH_TIMEOUT(opener.opened, QList<QUrl>{other}, 30000);
    // The unknown scheme goes nowhere; the click after it shows that it was handled.
    QTest::mouseClick(&view, Qt::LeftButton, {}, unknownLink);
    QTest::mouseClick(&view, Qt::LeftButton, {}, otherLink);
    QTRY_COMPARE_WITH_TIMEOUT(opener.opened.size(), 2, 30000);
    QCOMPARE(opener.opened, (QList<QUrl>{other, other}));
    QCOMPARE(web->property("url").toUrl(), shown);
    QCOMPARE(web->property("title").toString(), QStringLiteral("Links"));
    QVERIFY2(warnings.warnings.isEmpty(), qPrintable(warnings.text()));
}

// A site's scripts open no browser windows on their own, neither with window.open nor with a
// script's click on a link; the member's own click on a link that asks for a new window does.
void TestWebMapPage::windowsOpenOnlyOnAClick()
{
    RecordingUrlOpener opener;
    LocationsScreenState page(m_server.baseUrl() + QStringLiteral("/web"), true, &opener);
    QQuickView view;
    QmlWarnings warnings(*view.engine());
    QQuickItem *web = showWebPage(view, page);
    QVERIFY(web);
    m_log->clear();

    const QString refused = QStringLiteral("[DesktopWebMapFallbackState] window without a click refused:");
    const QString popup = QStringLiteral(
        "setTimeout(() => { window.open('https://other.example/popup'); document.title = 'Popup'; }, 0);");
    QVERIFY(QMetaObject::invokeMethod(web, "runJavaScript", Q_ARG(QString, popup)));
    QTRY_COMPARE_WITH_TIMEOUT(m_log->linesWithTag(refused).size(), 1, 30000);

    // Two links over the page's top left corner that open a new window.
    const QString links = QStringLiteral(
        "const style = 'position:fixed;left:0;width:300px;height:40px;display:block;background:#fff';"
        "document.body.insertAdjacentHTML('beforeend',"
        "  `<a id=\"scripted\" target=\"_blank\" href=\"https://other.example/scripted\" "
        "style=\"${style};top:0\">s</a>`"
        "  + `<a target=\"_blank\" href=\"https://other.example/clicked\" "
        "style=\"${style};top:60px\">c</a>`);"
        "setTimeout(() => { document.getElementById('scripted').click(); document.title = 'Links'; }, 0);");
    QVERIFY(QMetaObject::invokeMethod(web, "runJavaScript", Q_ARG(QString, links)));
    QTRY_COMPARE(web->property("title").toString(), QStringLiteral("Links"));
    const QPoint clickedLink(150, 80);
    QTRY_VERIFY_WITH_TIMEOUT(linkDrawnAt(view, clickedLink), 30000);

    // The member's click comes after the script's: the browser gets the clicked link alone.
    QTest::mouseClick(&view, Qt::LeftButton, {}, clickedLink);
    QTRY_VERIFY_WITH_TIMEOUT(!opener.opened.isEmpty(), 30000);
    QCOMPARE(opener.opened, QList<QUrl>{QUrl(QStringLiteral("https://other.example/clicked"))});
    // Logged once, however many windows were refused.
    QCOMPARE(m_log->linesWithTag(refused).size(), 1);
    QVERIFY2(warnings.warnings.isEmpty(), qPrintable(warnings.text()));
}

int main(int argc, char *argv[])
{
    QtWebEngineQuick::initialize();
    QGuiApplication application(argc, argv);
    TestWebMapPage test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_web_map_page.moc"
