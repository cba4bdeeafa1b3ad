#include "qml_test_setup.h"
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

} // namespace

// The venues page with a real web engine: it loads the web app's venues page from the test double.
class TestWebMapPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void loadsTheVenuesPage();

private:
    TestServer m_server;
};

void TestWebMapPage::initTestCase()
{
    QVERIFY2(m_server.start(), qPrintable(m_server.errorText()));
}

void TestWebMapPage::loadsTheVenuesPage()
{
    LocationsScreenState page(m_server.baseUrl() + QStringLiteral("/web"), true);
    QQuickView view;
    QmlWarnings warnings(*view.engine());
    QVERIFY(showView(view, QStringLiteral("screens/places/LocationsScreen.qml"),
                     {{QStringLiteral("state"), QVariant::fromValue(&page)}}, {1000, 640}));
    QQuickItem *loader = findItem(view, QStringLiteral("webMapPage"));
    QVERIFY(loader);
    QTRY_VERIFY(loader->property("item").value<QQuickItem *>());
    QQuickItem *web = loader->property("item").value<QQuickItem *>();
    QTRY_COMPARE_WITH_TIMEOUT(web->property("title").toString(), QStringLiteral("Lumtra Web"), 60000);
    QCOMPARE(web->property("url").toUrl().fragment(), QStringLiteral("/locations"));
    QCOMPARE(m_server.requests(QStringLiteral("/web/")).size(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(pageDrawn(view), 30000);
    keepShot(view, QStringLiteral("venues-web-page"));
    QVERIFY2(warnings.warnings.isEmpty(), qPrintable(warnings.text()));
    const QJsonArray failures = m_server.contractFailures();
    QVERIFY2(failures.isEmpty(), QJsonDocument(failures).toJson().constData());
}

int main(int argc, char *argv[])
{
    QtWebEngineQuick::initialize();
    QGuiApplication application(argc, argv);
    TestWebMapPage test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_web_map_page.moc"
