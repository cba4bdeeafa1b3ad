#include "process_tree.h"
#include "qml_test_setup.h"
#include "test_server.h"
#include "widgets/map_bridge.h"
#include "widgets/map_environment.h"

#include <QCoroTask>
#include <QGuiApplication>
#include <QProcess>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>
#include <QtWebEngineQuick>

#include <algorithm>
#include <cstdio>

// A benchmark, not a test: the memory of a map page against the web floor, a bare web view that
// shows the same style with the renderer alone. Each is shown in a process of its own, in the
// program's window size (1280 x 720) and style; 5 s after the map's first rest the process tree's
// RSS and PSS are read. Run under a virtual display with OpenGL:
//   xvfb-run -a -s "-screen 0 1280x720x24" env QTWEBENGINE_CHROMIUM_FLAGS=--ignore-gpu-blocklist
//       build/bin/bench_map_page [runs]

namespace {

constexpr int slow = 120000;
constexpr int afterRestMs = 5000;
const MapPoint target{50.11, 8.68};
constexpr double zoom = 9;

// The page under test, in a window of its own; `kind` is "floor" or "map".
const QByteArray windowQml = R"(
import QtQuick
import QtQuick.Controls
import QtWebEngine
import Lumtra

Rectangle {
    id: root
    required property string kind
    required property url floorUrl
    required property MapBridge bridge
    color: AppTheme.pageBackground

    Loader {
        anchors.fill: parent
        active: root.kind === "floor"
        sourceComponent: WebEngineView {
            objectName: "floor"
            url: root.floorUrl
        }
    }
    Loader {
        anchors.fill: parent
        active: root.kind === "map"
        sourceComponent: MapView { bridge: root.bridge }
    }
}
)";

// Shows one page, waits for its rest and prints "rss_kb pss_kb" of the tree.
int showOne(const QString &kind, const QString &serverUrl)
{
    const QUrl styleUrl(serverUrl + QStringLiteral("/api/map-style"));
    QTemporaryDir data;
    MapEnvironment environment(MapEnvironment::Config{
        .styleUrl = styleUrl, .webDataFolder = data.filePath(QStringLiteral("map_web"))});
    MapBridge bridge(environment, {.styleUrl = styleUrl, .camera = {.target = target, .zoom = zoom}});
    QSignalSpy styleLoaded(&bridge, &MapController::styleLoaded);
    QSignalSpy idle(&bridge, &MapController::cameraIdle);
    QUrl floorUrl(QStringLiteral("qrc:/map-floor/floor.html"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("style"), styleUrl.toString());
    query.addQueryItem(QStringLiteral("lat"), QString::number(target.latitude));
    query.addQueryItem(QStringLiteral("lng"), QString::number(target.longitude));
    query.addQueryItem(QStringLiteral("zoom"), QString::number(zoom));
    floorUrl.setQuery(query);

    QQuickView view;
    if (!showQml(view, windowQml,
                 {{QStringLiteral("kind"), kind},
                  {QStringLiteral("floorUrl"), floorUrl},
                  {QStringLiteral("bridge"), QVariant::fromValue(&bridge)}},
                 {1280, 720}))
        return 1;
    // The map reports a rest only at the end of a camera move, so once its style is on, it is
    // moved to where it already is; the floor reports the renderer's own rest.
    if (kind == QStringLiteral("map")) {
        if (!styleLoaded.wait(slow)) {
            std::fprintf(stderr, "the map's style never loaded\n");
            return 1;
        }
        const MapCallError moved = QCoro::waitFor(bridge.animateCamera({.target = target, .zoom = zoom}));
        if (moved) {
            std::fprintf(stderr, "the map did not move: %s\n", qPrintable(*moved));
            return 1;
        }
    }
    const bool rested = QTest::qWaitFor(
        [&] {
            if (kind == QStringLiteral("map"))
                return !idle.isEmpty();
            QQuickItem *floor = findItem(view, QStringLiteral("floor"));
            return floor && floor->property("title").toString() == QStringLiteral("idle");
        },
        slow);
    if (!rested) {
        std::fprintf(stderr, "the %s never came to rest\n", qPrintable(kind));
        return 1;
    }
    QTest::qWait(afterRestMs);
    qint64 rss = 0;
    qint64 pss = 0;
    for (const ChildProcess &process : processTree(0, true)) {
        rss += process.rssKiB;
        pss += process.pssKiB;
    }
    std::printf("%lld %lld\n", static_cast<long long>(rss), static_cast<long long>(pss));
    return 0;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n == 0 ? 0 : n % 2 ? values.at(n / 2) : (values.at(n / 2 - 1) + values.at(n / 2)) / 2;
}

} // namespace

int main(int argc, char *argv[])
{
    QtWebEngineQuick::initialize();
    QGuiApplication application(argc, argv);
    const QStringList arguments = QGuiApplication::arguments();
    if (arguments.size() == 4 && arguments.at(1) == QStringLiteral("--show"))
        return showOne(arguments.at(2), arguments.at(3));

    const int runs = arguments.size() > 1 ? std::max(1, arguments.at(1).toInt()) : 3;
    TestServer server;
    if (!server.start()) {
        std::fprintf(stderr, "%s\n", qPrintable(server.errorText()));
        return 1;
    }
    QHash<QString, QList<double>> rss;
    QHash<QString, QList<double>> pss;
    const QStringList kinds{QStringLiteral("floor"), QStringLiteral("map")};
    for (int run = 1; run <= runs; ++run) {
        for (const QString &kind : kinds) {
            QProcess shown;
            shown.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            shown.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--show"), kind, server.baseUrl()});
            if (!shown.waitForFinished(slow + 30000) || shown.exitCode() != 0) {
                std::fprintf(stderr, "the %s run failed\n", qPrintable(kind));
                return 1;
            }
            const QList<QByteArray> figures = shown.readAllStandardOutput().trimmed().split(' ');
            rss[kind].append(figures.value(0).toDouble() / 1024);
            pss[kind].append(figures.value(1).toDouble() / 1024);
            std::printf("run %d %-5s tree RSS %.1f MiB, PSS %.1f MiB\n", run, qPrintable(kind),
                        rss[kind].last(), pss[kind].last());
        }
    }
    const double floorRss = median(rss.value(QStringLiteral("floor")));
    const double mapRss = median(rss.value(QStringLiteral("map")));
    const double floorPss = median(pss.value(QStringLiteral("floor")));
    const double mapPss = median(pss.value(QStringLiteral("map")));
    std::printf(
        "medians of %d runs: web floor RSS %.1f MiB, PSS %.1f MiB; map page RSS %.1f MiB, PSS %.1f MiB;"
        " ratio RSS %.2f, PSS %.2f\n",
        runs, floorRss, floorPss, mapRss, mapPss, mapRss / floorRss, mapPss / floorPss);
    return 0;
}
