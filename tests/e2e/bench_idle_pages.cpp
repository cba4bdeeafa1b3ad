/*
 * Signs the program in against the demo server double and then, for the shell and each top-level
 * page in turn, clicks the page's button, lets it settle, and samples its process tree and
 * drawn-frame count before and after a quiet interval. CPU is the difference in clock ticks over
 * that interval, given as a percentage of one core; memory and the process count come from the
 * second sample only. Each page prints one row under a header row; only missing frame counts fail
 * the run.
 */
#include "process_tree.h"
#include "program_run.h"
#include "test_server.h"

#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {

// Upper bound for the sign-in steps, which include starting the program.
constexpr int longWait = 60000;
// How long a page may settle, and how long its rest is measured.
constexpr int settleMs = 10000;
constexpr int measuredMs = 30000;

struct TreeFigures
{
    // CPU time in clock ticks, summed over the tree; ticksPerSecond turns it into seconds.
    qint64 cpuTicks = 0;
    qint64 rssKiB = 0;
    qint64 pssKiB = 0;
    int processes = 0;
};

// Sums the figures of each process in the tree of pid as processTree lists it.
TreeFigures treeFigures(int pid)
{
    TreeFigures figures;
    for (const ChildProcess &process : processTree(pid, true)) {
        figures.cpuTicks += process.cpuTicks;
        figures.rssKiB += process.rssKiB;
        figures.pssKiB += process.pssKiB;
        ++figures.processes;
    }
    return figures;
}

} // namespace

// A benchmark, not a test: the program signed in against the demo double, at the shell and on
// each top-level page; after the page settles, the CPU of its process tree over 30 s in % of one
// core, the frames its window drew meanwhile, and the tree's memory.
class BenchIdlePages : public QObject
{
    Q_OBJECT

private slots:
    void idleOnEachPage();
};

void BenchIdlePages::idleOnEachPage()
{
    TestServer server;
    QVERIFY2(server.start(0, {QStringLiteral("--demo")}), qPrintable(server.errorText()));
    QTemporaryDir home;
    ProgramRun run(isolatedEnvironment(home, server.baseUrl()), home.filePath(QStringLiteral("probe")));
    QVERIFY(run.started());
    // The QR code must be shown before the server double can answer it as confirmed.
    QTRY_VERIFY_WITH_TIMEOUT(run.logged(QStringLiteral("[QrLogin] new code shown")), longWait);
    server.control("POST", QStringLiteral("/__test/qr/answer"),
                   QJsonObject{{QStringLiteral("status"), QStringLiteral("confirmed")},
                               {QStringLiteral("displayName"), QStringLiteral("Alice")}});
    // Signed in means the rail is present and the splash gone.
    QTRY_VERIFY_WITH_TIMEOUT(run.find(QStringLiteral("rail")) && !run.find(QStringLiteral("splash")),
                             longWait);

    const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    const QList<std::pair<QString, QString>> pages{
        {QStringLiteral("shell after sign-in"), QString()},
        {QStringLiteral("home"), QStringLiteral("destination0")},
        {QStringLiteral("events"), QStringLiteral("destination1")},
        {QStringLiteral("venues"), QStringLiteral("destination2")},
        {QStringLiteral("chats"), QStringLiteral("destination3")},
        {QStringLiteral("settings"), QStringLiteral("settingsButton")},
    };
    // Negative widths left-align, so the page names form a left column and the numbers
    // right-aligned columns.
    qInfo().noquote() << QStringLiteral("%1 %2 %3 %4 %5 %6")
                             .arg(QStringLiteral("page"), -22)
                             .arg(QStringLiteral("idle_cpu_pct"), 12)
                             .arg(QStringLiteral("tree_rss_MiB"), 12)
                             .arg(QStringLiteral("tree_pss_MiB"), 12)
                             .arg(QStringLiteral("processes"), 9)
                             .arg(QStringLiteral("frames"), 6);
    for (const auto &[page, button] : pages) {
        if (!button.isEmpty())
            clickItem(run, button);
        // Whatever a page does on first showing falls into settleMs and not into the measured
        // interval.
        QTest::qWait(settleMs);
        const TreeFigures before = treeFigures(int(run.pid()));
        const std::optional<qint64> framesBefore = run.framesDrawn();
        QTest::qWait(measuredMs);
        const TreeFigures after = treeFigures(int(run.pid()));
        const std::optional<qint64> framesAfter = run.framesDrawn();
        QVERIFY(framesBefore && framesAfter);
        const double cpuPercent =
            100.0 * double(after.cpuTicks - before.cpuTicks) / double(ticksPerSecond) / (measuredMs / 1000.0);
        // Memory is the second sample only, not a difference, while frames are the ones drawn
        // during the measured interval.
        qInfo().noquote() << QStringLiteral("%1 %2 %3 %4 %5 %6")
                                 .arg(page, -22)
                                 .arg(cpuPercent, 12, 'f', 2)
                                 .arg(double(after.rssKiB) / 1024, 12, 'f', 1)
                                 .arg(double(after.pssKiB) / 1024, 12, 'f', 1)
                                 .arg(after.processes, 9)
                                 .arg(*framesAfter - *framesBefore, 6);
    }
    closeWindow(run);
}

QTEST_GUILESS_MAIN(BenchIdlePages)

#include "bench_idle_pages.moc"
