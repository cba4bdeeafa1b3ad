// Calls for real against the doubles: join time, memory of the whole process tree (this process
// and the web engine's helpers) in a voice call and in a video call, and CPU during a voice call.
// Run by hand (see the README): build/bin/bench_call [runs], in a virtual display, with Chromium's
// fake devices in QTWEBENGINE_CHROMIUM_FLAGS.
#include "call_servers.h"
#include "process_tree.h"
#include "services/desktop_call_client.h"
#include "web_engine_setup.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>

#include <algorithm>
#include <cstdio>

#include <unistd.h>

namespace {

const QString chatOi = QStringLiteral("chat-oi");
const QString bernd = QStringLiteral("b1e7d2c4-5a6f-4e3d-9c8b-7a6f5e4d3c2b");
constexpr int settleMs = 15000;
constexpr int cpuWindowMs = 5000;

void spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

struct Sample
{
    qint64 rssKiB = 0;
    qint64 pssKiB = 0;
    qint64 cpuTicks = 0;
    int processes = 0;
};

Sample sampleTree()
{
    Sample sample;
    for (const ChildProcess &process : processTree(0, true)) {
        // The doubles run below this process too; they are not part of the program.
        if (process.pid != int(getpid()) && process.type.isEmpty())
            continue;
        sample.rssKiB += process.rssKiB;
        sample.pssKiB += process.pssKiB;
        sample.cpuTicks += process.cpuTicks;
        ++sample.processes;
    }
    return sample;
}

struct Figures
{
    qint64 joinMs = 0;
    Sample memory;
    double cpuPercent = 0;
};

Figures measureCall(CallServers &servers, DesktopCallClient &client, bool video)
{
    Figures figures;
    servers.calls.control("POST", QStringLiteral("/__call/reset"), QJsonObject{});
    servers.addScriptedParticipant(chatOi, bernd, QStringLiteral("Bernd"), video);
    const QString token = servers.roomToken(chatOi, QStringLiteral("test-token-alice"));
    CallRoom *room = client.createRoom();
    QElapsedTimer timer;
    timer.start();
    const QString error = QCoro::waitFor(room->connectToRoom(servers.callServerUrl(), token));
    figures.joinMs = timer.elapsed();
    if (!error.isEmpty()) {
        std::fprintf(stderr, "join failed: %s\n", qPrintable(error));
        std::exit(1);
    }
    QCoro::waitFor(room->setMicrophoneEnabled(true));
    if (video)
        QCoro::waitFor(room->setCameraEnabled(true));
    spin(settleMs);
    figures.memory = sampleTree();
    const Sample before = sampleTree();
    spin(cpuWindowMs);
    const Sample after = sampleTree();
    figures.cpuPercent = 100.0 * double(after.cpuTicks - before.cpuTicks) / double(sysconf(_SC_CLK_TCK)) /
                         (cpuWindowMs / 1000.0);
    room->disconnectFromRoom();
    room->release();
    delete room;
    spin(4000);
    return figures;
}

template <typename T> T median(QList<T> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

void print(const char *label, const QList<Figures> &runs)
{
    QList<qint64> join, rss, pss;
    QList<double> cpu;
    for (const Figures &figures : runs) {
        join.append(figures.joinMs);
        rss.append(figures.memory.rssKiB);
        pss.append(figures.memory.pssKiB);
        cpu.append(figures.cpuPercent);
    }
    std::printf("%-6s join %lld ms (first %lld), processes %d, RSS %.1f MiB, PSS %.1f MiB, CPU %.0f %%\n",
                label, static_cast<long long>(median(join)), static_cast<long long>(runs.first().joinMs),
                runs.first().memory.processes, double(median(rss)) / 1024.0, double(median(pss)) / 1024.0,
                median(cpu));
}

} // namespace

int main(int argc, char *argv[])
{
    prepareWebEngine();
    QGuiApplication application(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    CallServers servers;
    if (!servers.start()) {
        std::fprintf(stderr, "%s\n", qPrintable(servers.errorText()));
        return 1;
    }
    DesktopCallClient client;
    QList<Figures> voice, video;
    for (int run = 0; run < runs; ++run) {
        voice.append(measureCall(servers, client, false));
        video.append(measureCall(servers, client, true));
    }
    print("voice", voice);
    print("video", video);
    return 0;
}
