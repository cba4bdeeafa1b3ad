// Calls for real against the doubles, through the call page as the member uses it: the lobby
// shows, "Beitreten" is pressed a second later; the join time to connected and to the joined call,
// the frame rate at which the other member's video reaches the page's video output, memory of the
// whole process tree (this process and the web engine's helpers) and its CPU.
// Run by hand (see the README): build/bin/bench_call [runs], in a virtual display, with Chromium's
// fake devices in QTWEBENGINE_CHROMIUM_FLAGS.
#include "api/app_server.h"
#include "call_servers.h"
#include "memory_preferences.h"
#include "navigation/snack_bar_host.h"
#include "process_tree.h"
#include "screens/calls/voice_call_screen.h"
#include "services/calls/ongoing_voice_call_session.h"
#include "services/chat/chat_service.h"
#include "services/desktop_call_client.h"
#include "services/session/desktop_auth.h"
#include "utils/event_loop_timer.h"
#include "web_engine_setup.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QTest>
#include <QTimer>
#include <QVideoFrame>
#include <QVideoSink>

#include <algorithm>
#include <cstdio>
#include <list>
#include <memory>
#include <optional>

#include <unistd.h>

namespace {

// The chat the call opens in, and the identity of the scripted participant whose tile is watched
// for frames.
const QString chatOi = QStringLiteral("chat-oi");
const QString bernd = QStringLiteral("b1e7d2c4-5a6f-4e3d-9c8b-7a6f5e4d3c2b");
// Time in the lobby before joining; wait before sampling; measurement window for frame rate and
// CPU; limit for joining and for video to appear.
constexpr int lobbyMs = 1000;
constexpr int settleMs = 15000;
constexpr int windowMs = 5000;
constexpr int joinLimitMs = 60000;

// Runs a nested event loop for `ms`, so network, timers and the page keep working while the bench
// waits.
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

// Sums this process and the typed processes below it; the totals double-count shared pages in RSS,
// while PSS splits them between processes.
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

// The desktop's call client, noting when its latest room reached "connected".
class WatchedCallClient : public CallClient
{
public:
    // Each room resets connectedAt, so a run measures its own call; only the first Connected state
    // is noted, and a later reconnect leaves it as it was.
    CallRoom *createRoom() override
    {
        CallRoom *room = m_client.createRoom();
        connectedAt.reset();
        QObject::connect(room, &CallRoom::connectionStateChanged, this, [this, room] {
            if (room->connectionState() == CallRoom::ConnectionState::Connected && !connectedAt)
                connectedAt = clock.elapsed();
        });
        return room;
    }

    QElapsedTimer clock;
    std::optional<qint64> connectedAt;

private:
    // The real client does the work; this class only watches the rooms it makes.
    DesktopCallClient m_client;
};

struct Figures
{
    // connectedMs is -1 when the room never reached Connected.
    qint64 connectedMs = 0;
    qint64 inCallMs = 0;
    double shownFps = 0;
    QSize frameSize;
    Sample memory;
    double cpuPercent = 0;
};

class Bench
{
public:
    // Prints the doubles' error and returns false when they do not start. m_appServer is made
    // first, since the chat service and the session take references to it.
    bool start()
    {
        if (!m_servers.start()) {
            std::fprintf(stderr, "%s\n", qPrintable(m_servers.errorText()));
            return false;
        }
        m_preferences.setString(QStringLiteral("chat_jwt"), QStringLiteral("test-token-alice"));
        m_appServer = std::make_unique<AppServer>(m_network, &m_preferences, m_servers.app.baseUrl());
        m_chat = std::make_unique<ChatService>(&m_preferences, nullptr, m_servers.app.baseUrl(),
                                               ChatService::Timing{},
                                               ChatService::RestServices{.server = *m_appServer});
        m_session = std::make_unique<OngoingVoiceCallSession>(OngoingVoiceCallSession::Dependencies{
            .auth = m_auth,
            .server = *m_appServer,
            .makePage =
                [this](CallPageRequest request, OngoingVoiceCallSession &owner) {
                    // The page is built when the session asks for it; showPage then moves it into
                    // m_page, which owns it until measureCall resets it.
                    return new VoiceCallScreenState(
                        {.chat = *m_chat,
                         .callServerUrl = m_servers.callServerUrl(),
                         .calls = &m_calls,
                         .session = owner,
                         .snackBars = m_snackBars,
                         .makeTimer = [] { return std::make_unique<EventLoopTimer>(); },
                         .closePage = [] {}},
                        std::move(request));
                },
            .showPage = [this](CallPage *page) { m_page.reset(static_cast<VoiceCallScreenState *>(page)); },
        });
        return true;
    }

    Figures measureCall(bool video)
    {
        Figures figures;
        // Each run starts from a reset call server holding one scripted participant, with or
        // without video.
        m_servers.calls.control("POST", QStringLiteral("/__call/reset"), QJsonObject{});
        m_servers.addScriptedParticipant(chatOi, bernd, QStringLiteral("Bernd"), video);
        m_session->openCallPage(
            {.chatId = chatOi, .title = QStringLiteral("Oi!"), .chatType = QStringLiteral("group")});
        VoiceCallScreenState *page = m_page.get();
        page->setVideoArea(1280, 720);
        spin(lobbyMs);

        m_calls.clock.start();
        page->join();
        // The wait ends on joining or when connecting stops; the second check tells a failure or
        // timeout apart from success, and the whole bench exits with the snack-bar text.
        if (!QTest::qWaitFor([&] { return page->inCall() || !page->connecting(); }, joinLimitMs) ||
            !page->inCall()) {
            std::fprintf(stderr, "join failed: %s\n", qPrintable(m_snackBars.text()));
            std::exit(1);
        }
        figures.inCallMs = m_calls.clock.elapsed();
        figures.connectedMs = m_calls.connectedAt.value_or(-1);

        // The page's video outputs: one sink per tile, as the view attaches them.
        std::list<QVideoSink> sinks;
        // Counts only the frames of Bernd's tile.
        int remoteFrames = 0;
        if (video) {
            page->toggleCamera();
            const auto remoteTrack = [&] {
                for (const QVariant &tile : page->tiles()) {
                    const QVariantMap entry = tile.toMap();
                    if (entry.value(QStringLiteral("identity")).toString() == bernd)
                        return entry.value(QStringLiteral("trackId")).toString();
                }
                return QString();
            };
            // Waits until the camera is on and Bernd's tile has a track, so every tile can be
            // given a sink.
            if (!QTest::qWaitFor([&] { return page->cameraOn() && !remoteTrack().isEmpty(); }, joinLimitMs)) {
                std::fprintf(stderr, "no video\n");
                std::exit(1);
            }
            for (const QVariant &tile : page->tiles()) {
                const QVariantMap entry = tile.toMap();
                // A list does not move its elements on emplace_back, so each sink address passed
                // to attachVideo stays valid. The sinks outlive the page, which is reset before
                // they go at return.
                QVideoSink &sink = sinks.emplace_back();
                if (entry.value(QStringLiteral("identity")).toString() == bernd) {
                    QObject::connect(&sink, &QVideoSink::videoFrameChanged, &sink,
                                     [&](const QVideoFrame &frame) {
                                         ++remoteFrames;
                                         // Keeps the size of the latest frame; print reports the
                                         // last run's.
                                         figures.frameSize = frame.size();
                                     });
                }
                page->attachVideo(entry.value(QStringLiteral("trackId")).toString(), &sink);
            }
        }
        spin(settleMs);
        // Memory is sampled once after the call has settled; the CPU figure uses a separate pair
        // of samples around the window.
        figures.memory = sampleTree();
        const Sample before = sampleTree();
        const int framesBefore = remoteFrames;
        spin(windowMs);
        const Sample after = sampleTree();
        // Frames in the 5 s window over 5 s: 150 frames give 30.0 fps.
        figures.shownFps = double(remoteFrames - framesBefore) / (windowMs / 1000.0);
        // Tick difference over ticks per second gives CPU seconds across the whole tree: 600 ticks
        // at 100 per second over 5 s give 120 %, above 100 with several cores busy.
        figures.cpuPercent = 100.0 * double(after.cpuTicks - before.cpuTicks) / double(sysconf(_SC_CLK_TCK)) /
                             (windowMs / 1000.0);

        // "Auflegen", then the page goes.
        page->hangUp();
        m_page.reset();
        // Gives the hang-up and page teardown time to finish before the next run.
        spin(4000);
        return figures;
    }

private:
    CallServers m_servers;
    QNetworkAccessManager m_network;
    MemoryPreferences m_preferences;
    std::unique_ptr<AppServer> m_appServer;
    std::unique_ptr<ChatService> m_chat;
    DesktopAuth m_auth{&m_preferences};
    SnackBarHost m_snackBars;
    WatchedCallClient m_calls;
    std::unique_ptr<OngoingVoiceCallSession> m_session;
    std::unique_ptr<VoiceCallScreenState> m_page;
};

// Sorts a copy and takes the upper middle for an even count: [1,2,3,4] gives 3. Runs are at least
// one, so the list is never empty.
template <typename T> T median(QList<T> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

void print(const char *label, const QList<Figures> &runs)
{
    QList<qint64> connected, inCall, rss, pss;
    QList<double> cpu, fps;
    for (const Figures &figures : runs) {
        connected.append(figures.connectedMs);
        inCall.append(figures.inCallMs);
        rss.append(figures.memory.rssKiB);
        pss.append(figures.memory.pssKiB);
        cpu.append(figures.cpuPercent);
        fps.append(figures.shownFps);
    }
    // Times, frame rate, memory and CPU are medians; the first run's join times are shown next to
    // them, the frame size comes from the last run and the process count from the first.
    std::printf("%-6s connected %lld ms (first %lld), in call %lld ms (first %lld), shown %.1f fps (%dx%d), "
                "processes %d, RSS %.1f MiB, PSS %.1f MiB, CPU %.0f %%\n",
                label, static_cast<long long>(median(connected)),
                static_cast<long long>(runs.first().connectedMs), static_cast<long long>(median(inCall)),
                static_cast<long long>(runs.first().inCallMs), median(fps), runs.last().frameSize.width(),
                runs.last().frameSize.height(), runs.first().memory.processes, double(median(rss)) / 1024.0,
                double(median(pss)) / 1024.0, median(cpu));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    // Must run before the application object exists.
    prepareWebEngine();
    QGuiApplication application(argc, argv);
    // At least one run, three by default; a non-numeric argument reads as 0 and so gives one run.
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    Bench bench;
    if (!bench.start())
        return 1;
    QList<Figures> voice, video;
    // Voice and video calls alternate within each run, sharing one bench and its servers.
    for (int run = 0; run < runs; ++run) {
        voice.append(bench.measureCall(false));
        video.append(bench.measureCall(true));
    }
    print("voice", voice);
    print("video", video);
    return 0;
}
