#include "build_paths.h"
#include "test_server.h"
#include "web_engine_setup.h"

#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

namespace {

bool webEngineMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6WebEngine");
}

} // namespace

// A web view opened late, in a process set up as the program's host sets itself up: Qt WebEngine
// is not loaded before it, and the view still loads a page of the test double.
class TestWebView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void opensAPageOfTheDouble();

private:
    TestServer m_server;
};

void TestWebView::initTestCase()
{
    QVERIFY2(m_server.start(), qPrintable(m_server.errorText()));
}

void TestWebView::opensAPageOfTheDouble()
{
    QVERIFY(!webEngineMapped());

    QQuickView view;
    view.setInitialProperties(
        {{QStringLiteral("address"), QUrl(m_server.baseUrl() + QStringLiteral("/web"))}});
    view.setSource(QUrl::fromLocalFile(pathFromTestBinaries(LUMTRA_WEB_PAGE_QML)));
    QCOMPARE(view.status(), QQuickView::Ready);
    view.resize(640, 480);
    view.show();
    QTRY_COMPARE_WITH_TIMEOUT(view.rootObject()->property("title").toString(), QStringLiteral("Lumtra Web"),
                              60000);
    QVERIFY(webEngineMapped());
    QCOMPARE(m_server.requests(QStringLiteral("/web")).size(), 1);
    const QJsonArray failures = m_server.contractFailures();
    QVERIFY2(failures.isEmpty(), QJsonDocument(failures).toJson().constData());
}

int main(int argc, char *argv[])
{
    prepareWebEngine();
    QGuiApplication application(argc, argv);
    TestWebView test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_web_view.moc"
