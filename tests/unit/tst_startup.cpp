/*
 * Runs StartupSequence::run against a Start bundle of real services, fakes and in-memory
 * preferences, then checks what the start leaves behind. That covers the calls on the window
 * control, the tagged log lines in order, the router's first location, the QML error page on
 * failure and the radio audio handler placed in the provider container. Each case builds a fresh
 * Start and may switch one dependency off through dependencies() or the with-flags. It then waits
 * on the coroutine with QCoro::waitFor, and a null RootViewState means the start failed. The free
 * helpers radioUserAgent and movedOntoServer get table-driven cases that need no start.
 */
#include "api/app_server.h"
#include "app/app_context.h"
#include "app/profile_sheet_host.h"
#include "app/radio_user_agent.h"
#include "app/startup_sequence.h"
#include "app_radio.h"
#include "fake_audio_streams.h"
#include "fake_media_controls.h"
#include "fake_sound_effects.h"
#include "fake_window_control.h"
#include "log_capture.h"
#include "memory_preferences.h"
#include "platform/app_version.h"
#include "providers/app_providers.h"
#include "qml_test_setup.h"
#include "services/chat/chat_list_store.h"
#include "services/chat/chat_service.h"
#include "services/chat/chat_sound_service.h"
#include "services/events/event_travel_service.h"
#include "services/notification_service.h"
#include "services/radio/radio_audio_handler.h"
#include "services/session/desktop_auth.h"
#include "services/store/database/database_worker.h"
#include "services/store/message_cache_service.h"
#include "services/store/offline_queue_service.h"
#include "test_routes.h"
#include "utils/server_address.h"

#include <QFile>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Version service whose name is set per case and whose build number is always "77"; Start uses
// 1.4.2, which is why the radio player's expected User-Agent carries that version.
class FixedVersion : public AppVersion
{
public:
    explicit FixedVersion(QString name) : m_name(std::move(name)) {}
    QString versionName() const override { return m_name; }
    QString buildNumber() const override { return QStringLiteral("77"); }

private:
    QString m_name;
};

// Everything the start needs, apart from the services a case leaves out.
struct Start
{
    MemoryPreferences preferences;
    // Nothing answers there.
    QString serverUrl = QStringLiteral("http://127.0.0.1:9");
    // Takes the same preferences and address as the routes and the chat service below, so every
    // part of the start reads the same stored token and the same server.
    AppServer server{AppContext::network(), &preferences, serverUrl};
    ProviderContainer container;
    DesktopAuth auth{&preferences};
    DialogHost dialogs;
    SnackBarHost snackBars;
    // Members are built in declaration order, so everything the router and later services take by
    // reference (container, server, auth, the hosts) has to stay declared above its user; moving a
    // field below would hand out an object not yet constructed.
    Router router{testAppRoutes(container, server, &preferences, serverUrl),
                  auth,
                  {.dialogs = dialogs, .snackBars = snackBars}};
    FakeWindowControl windowControl;
    FixedVersion version{QStringLiteral("1.4.2")};
    EventTravelService travel{server};
    NotificationService notifications;
    FakeSoundEffects soundEffects;
    ChatSoundService sounds{{.preferences = &preferences, .sounds = &soundEffects}};
    ChatService chat{&preferences, nullptr, serverUrl, ChatService::Timing{}, {.server = server}};
    ProfileSheetHost profileSheets{{.chat = chat, .router = router, .snackBars = snackBars}};
    // The temporary folder is created before the two paths below are taken from it and is removed
    // with the Start, so each case begins without store files; unusableStoreFiles writes garbage
    // into exactly these paths.
    QTemporaryDir dataFolder;
    QString queuePath = dataFolder.filePath(QString::fromLatin1(OfflineQueueService::fileName));
    QString cachePath = dataFolder.filePath(QString::fromLatin1(MessageCacheService::fileName));
    // Both stores go through the process-wide DatabaseWorker, which outlives every Start, so store
    // work from one case can still be running after its start returns.
    OfflineQueueService queue{chat, nullptr, queuePath, DatabaseWorker::instance()};
    MessageCacheService cache{cachePath, DatabaseWorker::instance()};
    ChatListStore chatList{{.chat = chat, .cache = cache}};
    FakeAudioStreams audioStreams;
    FakeMediaControls mediaControls;
    // Read by dependencies(); a case clears one before calling it so the start receives a null
    // service.
    bool withAudioStreams = true;
    bool withMediaControls = true;
    QQuickView view;

    // Sets up the view's QML engine and its 1280x720 size, then bundles pointers and references to
    // the members. withWindowControl false passes a null window control, and withPreferences false
    // swaps in authWithoutStore. A zero splash time keeps waitFor from sitting through a timed
    // pause, and the 1280x720 here is the setSize the signed-out case expects on the window
    // control.
    StartupSequence::Dependencies dependencies(bool withWindowControl = true, bool withPreferences = true)
    {
        setUpQml(*view.engine());
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.resize(1280, 720);
        return {.window = &view,
                .windowControl = withWindowControl ? &windowControl : nullptr,
                .version = &version,
                .preferences = &preferences,
                .audioStreams = withAudioStreams ? &audioStreams : nullptr,
                .mediaControls = withMediaControls ? &mediaControls : nullptr,
                .auth = withPreferences ? auth : authWithoutStore,
                .router = router,
                .dialogs = dialogs,
                .snackBars = snackBars,
                .profileSheets = profileSheets,
                .travel = travel,
                .notifications = notifications,
                .sounds = sounds,
                .chat = chat,
                .queue = queue,
                .cache = cache,
                .chatList = chatList,
                .container = container,
                .timing = {.splash = std::chrono::milliseconds(0)}};
    }

    // Built with a null preferences store to drive the missing-preferences failure; dependencies()
    // only runs on a fully built Start, so declaring this member last does not matter there.
    DesktopAuth authWithoutStore{nullptr};
};

} // namespace

// The start: its order, the window, the User-Agent, the first location, and failures.
class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    // The shell's mini bar reads the radio.
    void initTestCase() { m_radio.install(); }
    void userAgent_data();
    void userAgent();
    void testServerTakesEveryAddress_data();
    void testServerTakesEveryAddress();
    void signedOutStartShowsQrLogin();
    void storedTokenStartsInTheShell_data();
    void storedTokenStartsInTheShell();
    void missingWindowControlSaysSo();
    void missingPreferencesSaysSo();
    void startLoadsTheKeystrokeSoundChoice();
    void radioAudioHandler_data();
    void radioAudioHandler();
    void noRadioWithoutAudioStreams();
    void unusableStoreFiles_data();
    void unusableStoreFiles();

private:
    // Installed once in initTestCase and kept for all cases, so it outlives every Start the cases
    // build.
    AppRadio m_radio;
};

void TestStartup::userAgent_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<QString>("userAgent");

    // An empty name and a missing service give the same bare name; only a non-empty version adds
    // the version and the platform part.
    QTest::newRow("version") << "2.3.1" << true << "lumtra/2.3.1 (Macintosh)";
    QTest::newRow("empty version") << "" << true << "lumtra";
    QTest::newRow("no version service") << "" << false << "lumtra";
}

void TestStartup::userAgent()
{
    QFETCH(QString, version);
    QFETCH(bool, readable);
    QFETCH(QString, userAgent);

    FixedVersion fixed(version);
    // readable false passes a null service, which is the third row.
    QCOMPARE(radioUserAgent(readable ? &fixed : nullptr), userAgent);
}

void TestStartup::testServerTakesEveryAddress_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("moved");

    // Each address keeps its path and query but takes the server's scheme, host and port; a
    // web-socket scheme follows the server's security, so wss on the plain http server becomes ws,
    // and ws on the https server becomes wss. An address with no path maps to the server URL with
    // no trailing slash.
    const QString local = QStringLiteral("http://127.0.0.1:40123");
    QTest::newRow("root") << "http://127.0.0.1:8787" << local << local;
    QTest::newRow("path kept") << "https://app.example/identity/v1" << local << local + "/identity/v1";
    QTest::newRow("default port") << "https://station.example/site" << local << local + "/site";
    QTest::newRow("web socket") << "wss://rtc.example/rtc" << local << "ws://127.0.0.1:40123/rtc";
    QTest::newRow("secure server") << "ws://127.0.0.1:8787/rtc"
                                   << "https://double.test"
                                   << "wss://double.test/rtc";
    QTest::newRow("query kept") << "http://127.0.0.1:8787/maps?q=1" << local << local + "/maps?q=1";
}

void TestStartup::testServerTakesEveryAddress()
{
    QFETCH(QString, address);
    QFETCH(QString, server);
    QFETCH(QString, moved);

    QCOMPARE(movedOntoServer(address, QUrl(server)), moved);
}

void TestStartup::signedOutStartShowsQrLogin()
{
    Start start;
    QmlWarnings warnings(*start.view.engine());
    LogCapture capture;
    // LogCapture is created before run so it records every line of the start; waitFor spins the
    // event loop until the coroutine finishes.
    RootViewState *root = QCoro::waitFor(StartupSequence::run(start.dependencies()));
    QVERIFY(root);

    // The order is part of what is checked: the window is made frameless and sized to the 1280x720
    // from dependencies() before it is centred, and it is shown only at the end.
    QCOMPARE(start.windowControl.calls,
             (QStringList{"setFrameless(1)", "restoreNormal", "setSize(1280x720)", "centerOnScreen",
                          "setMinimumSize(900x600)", "setBackgroundColor(#ff121212)", "setTitle(Lumtra)",
                          "showAndFocus"}));
    // The Startup lines come first and the Router line is appended, so relative order is checked
    // within each tag, not across the two tags.
    const QStringList steps =
        capture.linesWithTag(QStringLiteral("[Startup]")) + capture.linesWithTag(QStringLiteral("[Router]"));
    QCOMPARE(steps,
             (QStringList{"[Startup] preparing the window",
                          "[Startup] radio audio handler ready, with system media controls",
                          "[Startup] Firebase: not wired yet", "[Startup] session loaded, loggedIn = false",
                          "[Startup] offline queue opened", "[Startup] message cache opened",
                          "[Startup] keystroke sounds loaded, enabled = true",
                          "[Router] desktop path=/ loggedIn=false"}));
    // A start reads the preferences exactly once.
    QCOMPARE(start.preferences.loadCount, 1);

    // With no stored token the router ends on the QR sign-in page and the root builds no shell.
    QCOMPARE(start.router.location(), QStringLiteral("/qr-login"));
    QCOMPARE(start.view.status(), QQuickView::Ready);
    start.view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&start.view));
    QTRY_VERIFY(findItem(start.view, QStringLiteral("QrLoginScreen")));
    QQuickItem *page = findItem(start.view, QStringLiteral("QrLoginScreen"));
    // Under the window strip with its buttons.
    QCOMPARE(page->mapToScene({0, 0}).y(), 45.0);
    QVERIFY(findItem(start.view, QStringLiteral("closeButton"))->isVisible());
    QVERIFY(!root->shell());
    // QmlWarnings collects engine warnings from the whole start; any warning fails the case and
    // prints its text.
    QVERIFY2(warnings.warnings.isEmpty(), qPrintable(warnings.text()));
}

void TestStartup::storedTokenStartsInTheShell_data()
{
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("location");

    // An empty stored token is treated as no token, so the start goes to QR sign-in.
    QTest::newRow("token") << "t0k3n"
                           << "/";
    QTest::newRow("empty token counts as signed out") << ""
                                                      << "/qr-login";
}

void TestStartup::storedTokenStartsInTheShell()
{
    QFETCH(QString, token);
    QFETCH(QString, location);

    Start start;
    start.preferences.setString(QStringLiteral("chat_jwt"), token);
    QmlWarnings warnings(*start.view.engine());
    RootViewState *root = QCoro::waitFor(StartupSequence::run(start.dependencies()));
    QVERIFY(root);
    QCOMPARE(start.router.location(), location);
    // The shell exists exactly when the start lands on the root route.
    QCOMPARE(root->shell() != nullptr, location == QLatin1StringView("/"));
    start.view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&start.view));
    QVERIFY2(warnings.warnings.isEmpty(), qPrintable(warnings.text()));
}

void TestStartup::missingWindowControlSaysSo()
{
    Start start;
    // ignoreMessage also fails the case if the warning never appears, so this checks that the
    // failure names window_control.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^\\[Startup\\] start failed: .*window_control"));
    QVERIFY(!QCoro::waitFor(StartupSequence::run(start.dependencies(false))));
    // After a failure the view is still shown, now with an error page whose message property
    // starts with the fixed lead sentence; the router never starts, so its location stays empty.
    QVERIFY(start.view.isVisible());
    QCOMPARE(start.view.status(), QQuickView::Ready);
    const QString message = start.view.rootObject()->property("message").toString();
    QVERIFY2(message.startsWith(QStringLiteral("Lumtra konnte nicht gestartet werden. ")),
             qPrintable(message));
    QCOMPARE(start.router.location(), QString());
}

void TestStartup::missingPreferencesSaysSo()
{
    Start start;
    // The auth built without a store warns under its own tag before the start fails, so both
    // warnings are expected.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^\\[DesktopAuth\\]"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^\\[Startup\\] start failed: "));
    QVERIFY(!QCoro::waitFor(StartupSequence::run(start.dependencies(true, false))));
    // The message is the lead sentence followed by the reason for the preferences.
    QCOMPARE(start.view.rootObject()->property("message").toString(),
             QStringLiteral(
                 "Lumtra konnte nicht gestartet werden. Die Einstellungen konnten nicht gelesen werden."));
    QCOMPARE(start.router.location(), QString());
}

void TestStartup::startLoadsTheKeystrokeSoundChoice()
{
    Start start;
    // The stored false is applied only by the start: before run the sound service still reports
    // its default of enabled.
    start.preferences.setBool(QStringLiteral("chat_keystroke_sounds"), false);
    QVERIFY(start.sounds.enabled());
    QVERIFY(QCoro::waitFor(StartupSequence::run(start.dependencies())));
    QVERIFY(!start.sounds.enabled());
}

void TestStartup::radioAudioHandler_data()
{
    QTest::addColumn<bool>("withControls");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("line");

    // refusal is the activation error the fake controls return. A present controls service that
    // refuses and a missing service both log "without system media controls" with the reason
    // appended.
    QTest::newRow("with controls") << true << ""
                                   << "[Startup] radio audio handler ready, with system media controls";
    QTest::newRow("controls refuse")
        << true << "no session bus"
        << "[Startup] radio audio handler ready, without system media controls: no session bus";
    QTest::newRow("no controls") << false << ""
                                 << "[Startup] radio audio handler ready, without system media controls: No "
                                    "platform service registered under 'media_controls'";
}

// The handler streams with the User-Agent, answers the system's controls when they took it,
// and plays without them when they did not.
void TestStartup::radioAudioHandler()
{
    QFETCH(bool, withControls);
    QFETCH(QString, refusal);
    QFETCH(QString, line);

    Start start;
    start.withMediaControls = withControls;
    start.mediaControls.activationError = refusal;
    LogCapture capture;
    QVERIFY(QCoro::waitFor(StartupSequence::run(start.dependencies())));
    QVERIFY(capture.lines().contains(line));
    // Activation is attempted whenever the controls service is given, even when it then refuses.
    QCOMPARE(start.mediaControls.activations,
             withControls ? QStringList{QStringLiteral("de.vardel.lumtra.audio|Lumtra Radio")}
                          : QStringList());

    // The start registers the handler in the container under audioHandlerProvider, and reading the
    // provider is how the case reaches it.
    const ApiResult<RadioAudioHandler *> handler = start.container.read(audioHandlerProvider);
    QVERIFY(handler.ok());
    FakeAudioStreamPlayer *player = start.audioStreams.lastPlayer;
    // The player was created with the User-Agent built from the 1.4.2 FixedVersion of Start.
    QCOMPARE(player->userAgent, QStringLiteral("lumtra/1.4.2 (Macintosh)"));
    // An empty string from setSource means no error.
    QCOMPARE(QCoro::waitFor(handler.value()->setSource(QUrl(QStringLiteral("http://x/radio.mp3")))),
             QString());
    handler.value()->play();
    QVERIFY(player->playing());
    // Worked case: with controls and no refusal, play reports playback states and the pause from
    // the controls stops the player. In the other two rows no state is reported and the pause is
    // not delivered, so the player keeps playing.
    const bool controlsTookIt = withControls && refusal.isEmpty();
    QCOMPARE(start.mediaControls.playbackStates.isEmpty(), !controlsTookIt);
    start.mediaControls.send(QStringLiteral("pause"));
    QCOMPARE(player->playing(), !controlsTookIt);
}

void TestStartup::noRadioWithoutAudioStreams()
{
    Start start;
    start.withAudioStreams = false;
    // Without an audio stream service the start still succeeds, logs a warning naming
    // audio_streams and leaves the provider with its not-overridden error.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("^\\[Startup\\] no radio audio handler: .*audio_streams"));
    QVERIFY(QCoro::waitFor(StartupSequence::run(start.dependencies())));
    QCOMPARE(start.container.read(audioHandlerProvider).error(),
             QStringLiteral("audioHandlerProvider not overridden"));
}

// The queue holds unsent text: a file it cannot open stops the start and stays as it was. The
// cache is only a cache and starts afresh.
void TestStartup::unusableStoreFiles_data()
{
    QTest::addColumn<bool>("brokenQueue");
    QTest::newRow("queue") << true;
    QTest::newRow("cache") << false;
}

void TestStartup::unusableStoreFiles()
{
    QFETCH(bool, brokenQueue);

    Start start;
    const QString path = brokenQueue ? start.queuePath : start.cachePath;
    // 8192 bytes of 'x' are not a readable store file for either service.
    const QByteArray garbage(8192, 'x');
    {
        // The file closes at the end of the block, so the bytes are on disk before the start opens
        // it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(garbage);
    }
    if (brokenQueue)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^\\[Startup\\] start failed: "));
    RootViewState *root = QCoro::waitFor(StartupSequence::run(start.dependencies()));
    // Store work runs on the database worker; waiting for it to go idle makes the file checks
    // below see its finished result.
    DatabaseWorker::instance().waitForIdle();
    if (!brokenQueue) {
        QVERIFY(root);
        // For the cache, the start goes on and the garbage is moved aside, byte for byte, to the
        // path with .broken appended.
        QCOMPARE(QFile(path + QStringLiteral(".broken")).size(), garbage.size());
        return;
    }
    QVERIFY(!root);
    QCOMPARE(
        start.view.rootObject()->property("message").toString(),
        QStringLiteral("Lumtra konnte nicht gestartet werden. Die Warteschlange ungesendeter Nachrichten "
                       "konnte nicht geöffnet werden."));
    // For the queue, the start fails and the file still holds the same garbage.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), garbage);
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
