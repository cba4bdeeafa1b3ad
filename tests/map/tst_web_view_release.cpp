#include "log_capture.h"
#include "platform/url_opener.h"
#include "process_tree.h"
#include "qml_test_setup.h"
#include "screens/places/locations_screen.h"
#include "test_server.h"
#include "widgets/map_bridge.h"
#include "widgets/map_environment.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtWebEngineQuick>

#include <memory>

namespace {

// A 2-core machine under software OpenGL: the first page takes its time.
constexpr int slow = 60000;
// The helpers end within 5 s of a leave; on 8 cores at a load of 13 to 22 they took 50 to 250 ms.
constexpr int helpersEnd = 5000;
// The heap goes back in passes 2 s apart while the engine is still freeing, two passes (3.8 to
// 4.3 s after the leave) in those runs and at most ten.
constexpr int heapBack = 10 * 2000 + 2000;

// A stand-in for the shell's page stack: the page exists while it is open and is hidden while
// another page lies over it, as the shell's page hosts do.
const QByteArray hostQml = R"(
import QtQuick
import Lumtra

Item {
    id: host
    required property LocationsScreenState venues
    required property MapBridge bridge
    property string kind
    property bool open: false
    property bool covered: false

    Component {
        id: venuesPage
        LocationsScreen { state: host.venues }
    }
    Component {
        id: mapPage
        MapView { bridge: host.bridge }
    }
    Loader {
        objectName: "page"
        anchors.fill: parent
        active: host.open
        visible: !host.covered
        sourceComponent: host.kind === "venues" ? venuesPage : mapPage
    }
}
)";

class NoOpener : public UrlOpener
{
public:
    bool openUrl(const QUrl &, std::function<void()>) override { return false; }
};

// The web engine's helpers that should end with the last web view: renderers, the GPU process,
// utilities. The two zygotes stay until the program exits and are counted apart.
QStringList helpersRunning()
{
    QStringList types;
    for (const ChildProcess &process : processTree()) {
        if (!process.type.isEmpty() && process.type != QStringLiteral("zygote"))
            types.append(process.type);
    }
    return types;
}

struct TreeMemory
{
    qint64 rssKiB = 0;
    qint64 pssKiB = 0;
    // PSS without mapped files: what the program itself holds, whatever else runs on the machine.
    qint64 ownPssKiB = 0;
};

// This process and the web engine's helpers; the test double, a child too, is no part of the
// program, and its own heap comes and goes with its garbage collector.
TreeMemory treeMemory()
{
    TreeMemory memory;
    const int self = int(QCoreApplication::applicationPid());
    for (const ChildProcess &process : processTree(0, true)) {
        if (process.pid != self && process.type.isEmpty())
            continue;
        memory.rssKiB += process.rssKiB;
        memory.pssKiB += process.pssKiB;
        memory.ownPssKiB += process.pssKiB - process.pssFileKiB;
    }
    return memory;
}

// The tree's memory once it is at rest: after the heap went back, the engine's threads still end
// their work for a while on a busy machine. Two samples half a second apart agree within half a MiB.
TreeMemory settledTreeMemory()
{
    TreeMemory last = treeMemory();
    for (int sample = 0; sample < 10; ++sample) {
        QTest::qWait(500);
        const TreeMemory now = treeMemory();
        if (qAbs(now.ownPssKiB - last.ownPssKiB) < 512)
            return now;
        last = now;
    }
    return last;
}

QString describe(const QString &moment, TreeMemory memory)
{
    return QStringLiteral("[WebViewRelease] %1: tree RSS %2 MiB, PSS %3 MiB (without mapped files %4 MiB)")
        .arg(moment)
        .arg(double(memory.rssKiB) / 1024, 0, 'f', 1)
        .arg(double(memory.pssKiB) / 1024, 0, 'f', 1)
        .arg(double(memory.ownPssKiB) / 1024, 0, 'f', 1);
}

} // namespace

// Web views exist only while their page is on screen: each leave ends every helper but the
// zygotes, and visits do not pile up memory.
class TestWebViewRelease : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void helpersEndAfterEachLeave_data();
    void helpersEndAfterEachLeave();

private:
    // The venues page's state, a map and the page host that shows one of them.
    struct Scene
    {
        Scene(const QString &webUrl, UrlOpener &opener, MapEnvironment &environment)
            : venues(webUrl, true, &opener),
              bridge(environment,
                     {.styleUrl = environment.styleUrl(), .camera = {.target = {50.11, 8.68}, .zoom = 9}})
        {}
        LocationsScreenState venues;
        MapBridge bridge;
        QQuickView view;
        QmlWarnings warnings{*view.engine()};
        QObject *host = nullptr;
    };
    std::unique_ptr<Scene> show(const QString &kind);
    // Opens the page and waits until its web page has loaded.
    void visit(Scene &scene, const QString &kind);
    // Leaves the page and waits until the helpers ended and the heap went back for the `leaves`th time.
    void leave(Scene &scene, bool closed, int leaves);

    std::unique_ptr<LogCapture> m_log;
    TestServer m_server;
    QTemporaryDir m_data;
    NoOpener m_opener;
    std::unique_ptr<MapEnvironment> m_environment;
};

void TestWebViewRelease::initTestCase()
{
    // Made here, after the test runner put its own message handler in place.
    m_log = std::make_unique<LogCapture>();
    QVERIFY2(m_server.start(), qPrintable(m_server.errorText()));
    QVERIFY(m_data.isValid());
    m_environment = std::make_unique<MapEnvironment>(
        MapEnvironment::Config{.styleUrl = QUrl(m_server.baseUrl() + QStringLiteral("/api/map-style")),
                               .webDataFolder = m_data.filePath(QStringLiteral("map_web")),
                               .opener = &m_opener});
    QCOMPARE(m_environment->unavailableReason(), QString());
    QVERIFY(helpersRunning().isEmpty());

    // The process's first visits of web pages fill the engine's caches for good (some 5 to 15 MiB
    // over the first few visits, flat after): one of each kind here, so that the rows measure visits.
    m_log->clear();
    int leaves = 0;
    for (const QString &kind : {QStringLiteral("venues"), QStringLiteral("map")}) {
        const std::unique_ptr<Scene> scene = show(kind);
        QVERIFY(scene);
        visit(*scene, kind);
        leave(*scene, true, ++leaves);
        if (QTest::currentTestFailed())
            return;
    }
}

void TestWebViewRelease::helpersEndAfterEachLeave_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("closed");

    QTest::newRow("venues page, another page over it") << "venues" << false;
    QTest::newRow("venues page, closed") << "venues" << true;
    QTest::newRow("map, another page over it") << "map" << false;
    QTest::newRow("map, closed") << "map" << true;
}

std::unique_ptr<TestWebViewRelease::Scene> TestWebViewRelease::show(const QString &kind)
{
    auto scene =
        std::make_unique<Scene>(m_server.baseUrl() + QStringLiteral("/web"), m_opener, *m_environment);
    if (!showQml(scene->view, hostQml,
                 {{QStringLiteral("venues"), QVariant::fromValue(&scene->venues)},
                  {QStringLiteral("bridge"), QVariant::fromValue(&scene->bridge)}},
                 {1000, 640}))
        return nullptr;
    scene->host = scene->view.rootObject();
    scene->host->setProperty("kind", kind);
    return scene;
}

void TestWebViewRelease::visit(Scene &scene, const QString &kind)
{
    QSignalSpy styleLoaded(&scene.bridge, &MapController::styleLoaded);
    scene.host->setProperty("covered", false);
    scene.host->setProperty("open", true);
    if (kind == QStringLiteral("map")) {
        QTRY_COMPARE_WITH_TIMEOUT(styleLoaded.size(), 1, slow);
    } else {
        QQuickItem *loader = findItem(scene.view, QStringLiteral("webMapPage"));
        QVERIFY(loader);
        QTRY_VERIFY(loader->property("item").value<QQuickItem *>());
        QQuickItem *web = loader->property("item").value<QQuickItem *>();
        QTRY_COMPARE_WITH_TIMEOUT(web->property("title").toString(), QStringLiteral("Lumtra Web"), slow);
    }
    QVERIFY(!helpersRunning().isEmpty());
}

void TestWebViewRelease::leave(Scene &scene, bool closed, int leaves)
{
    QElapsedTimer sinceLeave;
    sinceLeave.start();
    scene.host->setProperty(closed ? "open" : "covered", !closed);
    QTRY_COMPARE_WITH_TIMEOUT(helpersRunning(), QStringList(), helpersEnd);
    const qint64 helpersEnded = sinceLeave.elapsed();
    QTRY_COMPARE_WITH_TIMEOUT(m_log->lines().count(QStringLiteral("[WebViewMemory] freed heap given back")),
                              leaves, heapBack);
    qInfo().noquote() << QStringLiteral(
                             "[WebViewRelease] leave %1: helpers ended after %2 ms, heap back after %3 ms")
                             .arg(leaves)
                             .arg(helpersEnded)
                             .arg(sinceLeave.elapsed());
    QVERIFY(countOfType(processTree(), QStringLiteral("zygote")) <= 2);
}

void TestWebViewRelease::helpersEndAfterEachLeave()
{
    QFETCH(QString, kind);
    QFETCH(bool, closed);

    const std::unique_ptr<Scene> scene = show(kind);
    QVERIFY(scene);
    QVERIFY(helpersRunning().isEmpty());
    qInfo().noquote() << describe(QStringLiteral("before the first visit"), treeMemory());

    m_log->clear();
    QList<TreeMemory> afterLeave;
    // Round 0 is not measured: a page's first visit in a view fills what the view keeps for it.
    // Every round, round 0 too, must end the helpers and give the heap back.
    for (int round = 0; round <= 3; ++round) {
        visit(*scene, kind);
        if (QTest::currentTestFailed())
            return;
        qInfo().noquote() << describe(QStringLiteral("open %1").arg(round), treeMemory());
        leave(*scene, closed, round + 1);
        if (QTest::currentTestFailed())
            return;
        const TreeMemory left = settledTreeMemory();
        qInfo().noquote() << describe(QStringLiteral("after leave %1").arg(round), left);
        if (round > 0)
            afterLeave.append(left);
    }
    // The libraries' file pages are left out: other programs that map the same libraries start and
    // end meanwhile (other tests on a busy machine), and each moves our share of those pages.
    QVERIFY2(afterLeave.last().ownPssKiB - afterLeave.first().ownPssKiB <= 10 * 1024,
             qPrintable(describe(QStringLiteral("grew to"), afterLeave.last())));
    QVERIFY2(scene->warnings.warnings.isEmpty(), qPrintable(scene->warnings.text()));
}

int main(int argc, char *argv[])
{
    QtWebEngineQuick::initialize();
    QGuiApplication application(argc, argv);
    TestWebViewRelease test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_web_view_release.moc"
