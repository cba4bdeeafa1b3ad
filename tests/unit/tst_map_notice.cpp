/*
 * Tests that the map view on the offscreen platform shows its notice and reports the failure. It
 * also checks that the view never activates the page loader or creates a map, and that the web
 * engine libraries never load into the process.
 */
#include "qml_test_setup.h"
#include "widgets/map_bridge.h"
#include "widgets/map_environment.h"

#include <QFile>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>

namespace {
// Whether any of the web engine's libraries is mapped into this process.
bool webEngineLoaded()
{
    // Reads the process's memory map, which exists on Linux. If it cannot be read, the run aborts
    // rather than passing the check by default.
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        qFatal("cannot read /proc/self/maps");
    return maps.readAll().contains("libQt6WebEngine");
}
} // namespace

// Where no map can run (here: the offscreen platform), the map view shows its notice, reports the
// failure and never loads the web engine.
class TestMapNotice : public QObject
{
    Q_OBJECT

private slots:
    void offscreenShowsTheNotice();
};

void TestMapNotice::offscreenShowsTheNotice()
{
    MapEnvironment environment({.styleUrl = QUrl(QStringLiteral("http://127.0.0.1:9/api/map-style"))});
    MapBridge bridge(environment, {.styleUrl = environment.styleUrl(), .settings = MapSettings::standard()});
    QSignalSpy failed(&bridge, &MapController::failed);
    QSignalSpy created(&bridge, &MapController::created);

    QQuickView view;
    setUpQml(*view.engine());
    QmlWarnings warnings(*view.engine());
    QVERIFY(showView(view, QStringLiteral("widgets/MapView.qml"),
                     {{QStringLiteral("bridge"), QVariant::fromValue(&bridge)}}, QSize(400, 280)));
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    // Waits, because the failure signal is emitted from the event loop after the view is shown.
    QTRY_COMPARE(failed.size(), 1);
    QCOMPARE(failed[0][0].toString(), QStringLiteral("the offscreen platform has no OpenGL for web pages"));
    QQuickItem *notice = findItem(view, QStringLiteral("mapNotice"));
    QVERIFY(notice);
    QVERIFY(notice->isVisible());
    QCOMPARE(notice->property("color").value<QColor>(), QColor(0x1E1E1E));
    QCOMPARE(notice->childItems().value(0)->property("text").toString(),
             QStringLiteral("Karte auf diesem System nicht verfügbar"));
    // The notice fills the whole 400×280 view.
    QCOMPARE(notice->size(), QSizeF(400, 280));

    QQuickItem *page = findItem(view, QStringLiteral("mapPage"));
    QVERIFY(page);
    // The page loader stays inactive and holds no item, so no web engine view is ever made.
    QVERIFY(!page->property("active").toBool());
    QVERIFY(!page->property("item").value<QObject *>());
    QVERIFY(!webEngineLoaded());
    QCOMPARE(created.size(), 0);
    QVERIFY2(warnings.warnings.isEmpty(), qPrintable(warnings.text()));
}

QTEST_MAIN(TestMapNotice)
#include "tst_map_notice.moc"
