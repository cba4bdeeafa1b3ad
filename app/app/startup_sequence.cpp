#include "app/startup_sequence.h"

#include "app/desktop_shell_state.h"
#include "app/radio_user_agent.h"
#include "app/window_frame.h"
#include "navigation/events_split_context.h"
#include "navigation/router.h"
#include "platform/app_version.h"
#include "platform/audio_streams.h"
#include "platform/media_controls.h"
#include "platform/platform_registry.h"
#include "platform/preferences.h"
#include "platform/window_control.h"
#include "providers/app_providers.h"
#include "providers/provider_container.h"
#include "screens/chat/chat_list_screen.h"
#include "screens/events/events_screen.h"
#include "services/chat/chat_list_store.h"
#include "services/chat/chat_prefetch_service.h"
#include "services/chat/chat_service.h"
#include "services/chat/chat_sound_service.h"
#include "services/chat/live_message_writer.h"
#include "services/radio/radio_audio_handler.h"
#include "services/session/desktop_auth.h"
#include "services/session/local_session.h"
#include "services/session/oauth_service.h"
#include "services/store/message_cache_service.h"
#include "services/store/offline_queue_service.h"
#include "theme/app_theme.h"
#include "utils/event_loop_timer.h"

#include <QCoreApplication>
#include <QDebug>
#include <QQmlEngine>
#include <QQuickView>

// Dates come from QLocale with the locale's own formats, and relative-time texts are written
// by their helper, so there is no locale data to load or register before the window. SQLite is
// linked directly; each store opens its database on its own worker.
QCoro::Task<RootViewState *> StartupSequence::run(Dependencies deps)
{
    if (!prepareWindow(deps.windowControl)) {
        showFailure(deps.window,
                    PlatformRegistry::missingServiceError(QString::fromLatin1(WindowControl::serviceName)));
        co_return nullptr;
    }

    const QString userAgent = radioUserAgent(deps.version);
    QCoro::Task<RadioAudioHandler *> creating =
        createRadioAudioHandler(deps.audioStreams, deps.mediaControls, userAgent);
    RadioAudioHandler *audioHandler = co_await creating;
    if (audioHandler)
        deps.container.overrideWithValue(audioHandlerProvider, *audioHandler);
    initFirebase();

    if (!co_await deps.auth.load()) {
        showFailure(deps.window, QStringLiteral("Die Einstellungen konnten nicht gelesen werden."));
        co_return nullptr;
    }
    qDebug() << "[Startup] session loaded, loggedIn =" << deps.auth.loggedIn();
    // Unsent texts must not be lost: a queue that cannot be opened stops the start. The cache
    // replaces a file it cannot use by itself and fails only when it cannot make one.
    if (!co_await deps.queue.init()) {
        showFailure(
            deps.window,
            QStringLiteral("Die Warteschlange ungesendeter Nachrichten konnte nicht geöffnet werden."));
        co_return nullptr;
    }
    qDebug() << "[Startup] offline queue opened";
    if (!co_await deps.cache.init()) {
        showFailure(deps.window, QStringLiteral("Der Nachrichtenspeicher konnte nicht geöffnet werden."));
        co_return nullptr;
    }
    qDebug() << "[Startup] message cache opened";
    new LiveMessageWriter(deps.chat, deps.cache, &deps.chat);
    if (!co_await deps.sounds.loadPrefs()) {
        showFailure(deps.window, QStringLiteral("Die Einstellungen konnten nicht gelesen werden."));
        co_return nullptr;
    }
    qDebug() << "[Startup] keystroke sounds loaded, enabled =" << deps.sounds.enabled();

    co_return showRootView(deps);
}

bool StartupSequence::prepareWindow(WindowControl *control)
{
    if (!control)
        return false;
    qDebug() << "[Startup] preparing the window";
    control->setFrameless(true);
    control->restoreNormal();
    control->setSize({1280, 720});
    control->centerOnScreen();
    control->setMinimumSize({900, 600});
    control->setBackgroundColor(AppTheme::background());
    control->setTitle(QString::fromLatin1(windowTitle));
    control->showAndFocus();
    return true;
}

QCoro::Task<RadioAudioHandler *> StartupSequence::createRadioAudioHandler(QPointer<AudioStreams> streams,
                                                                          QPointer<MediaControls> controls,
                                                                          QString userAgent)
{
    if (!streams) {
        qWarning().noquote() << "[Startup] no radio audio handler:"
                             << PlatformRegistry::missingServiceError(
                                    QString::fromLatin1(AudioStreams::serviceName));
        co_return nullptr;
    }
    auto *handler = new RadioAudioHandler(streams->createPlayer(userAgent), QCoreApplication::instance());
    if (!controls) {
        qDebug().noquote() << "[Startup] radio audio handler ready, without system media controls:"
                           << PlatformRegistry::missingServiceError(
                                  QString::fromLatin1(MediaControls::serviceName));
        co_return handler;
    }
    // A busy session bus must not hold the start, nor cost the controls for the whole run: the
    // handler plays at once and takes the controls when the bus has answered.
    attachMediaControls(handler, controls);
    co_return handler;
}

QCoro::Task<> StartupSequence::attachMediaControls(QPointer<RadioAudioHandler> handler,
                                                   QPointer<MediaControls> controls)
{
    QCoro::Task<QString> activating =
        controls->activate(QStringLiteral("de.vardel.lumtra.audio"), QStringLiteral("Lumtra Radio"));
    const QString reason = co_await activating;
    if (!handler || !controls)
        co_return;
    if (reason.isEmpty()) {
        handler->useMediaControls(controls);
        qDebug() << "[Startup] radio audio handler ready, with system media controls";
    } else {
        qDebug().noquote() << "[Startup] radio audio handler ready, without system media controls:" << reason;
    }
}

void StartupSequence::initFirebase()
{
    qDebug() << "[Startup] Firebase: not wired yet";
}

RootViewState *StartupSequence::showRootView(const Dependencies &deps)
{
    auto *frame = new WindowFrameState(deps.windowControl, deps.window);
    ProfileSheetHost *profileSheets = &deps.profileSheets;
    auto makeShell = [&router = deps.router, &auth = deps.auth, preferences = deps.preferences,
                      &container = deps.container, &chat = deps.chat, &chatList = deps.chatList,
                      &queue = deps.queue, window = deps.windowControl, profileSheets](RootViewState &root) {
        auto makeChatList = [&chat, &chatList, &router, &root, window](ChatSplitContext &split,
                                                                       QObject *parent) {
            return new ChatListScreenState({.chat = chat,
                                            .chatList = chatList,
                                            .prefetch = ChatPrefetchService::instance(),
                                            .router = router,
                                            .dialogs = *root.dialogs(),
                                            .snackBars = *root.snackBars(),
                                            .window = window,
                                            .split = &split,
                                            .makeTimer = [] { return std::make_unique<EventLoopTimer>(); }},
                                           parent);
        };
        auto makeEventsList = [&router, &container, preferences](DesktopShellState &, QObject *parent) {
            auto *split = new EventsSplitContext(router);
            auto *list = new EventsScreenState(
                {.providers = container, .router = router, .preferences = preferences, .split = split},
                parent);
            split->setParent(list);
            return list;
        };
        return new DesktopShellState({.router = router,
                                      .dialogs = *root.dialogs(),
                                      .snackBars = *root.snackBars(),
                                      .auth = auth,
                                      .preferences = preferences,
                                      .container = container,
                                      .chat = chat,
                                      .oauth = OAuthService::instance(),
                                      .makeChatList = makeChatList,
                                      .openCallPage = root.callPageOpener(),
                                      .showProfileSheet =
                                          [profileSheets](ProfileSheetRequest request) {
                                              profileSheets->showUserProfileSheet(std::move(request));
                                          },
                                      .makeEventsList = makeEventsList,
                                      .session = &LocalSession::instance(),
                                      .queuedTexts = [&queue] { return queue.queuedCount(); }});
    };
    auto *root = new RootViewState({.router = deps.router,
                                    .windowFrame = *frame,
                                    .dialogs = deps.dialogs,
                                    .snackBars = deps.snackBars,
                                    .profileSheets = deps.profileSheets,
                                    .travel = deps.travel,
                                    .notifications = deps.notifications,
                                    .callSession = deps.callSession,
                                    .makeShell = makeShell,
                                    .timing = deps.timing},
                                   deps.window);
    deps.router.start();

    deps.window->setInitialProperties({{QStringLiteral("app"), QVariant::fromValue(root)}});
    deps.window->setSource(QUrl(QStringLiteral("qrc:/Lumtra/app/Main.qml")));
    if (deps.window->status() == QQuickView::Error) {
        for (const QQmlError &error : deps.window->errors())
            qWarning().noquote() << "[Startup]" << error.toString();
    }
    return root;
}

void StartupSequence::showFailure(QQuickView *window, const QString &reason)
{
    qWarning().noquote() << "[Startup] start failed:" << reason;
    window->setInitialProperties({{QStringLiteral("message"),
                                   QStringLiteral("Lumtra konnte nicht gestartet werden. %1").arg(reason)}});
    window->setSource(QUrl(QStringLiteral("qrc:/Lumtra/app/StartupFailure.qml")));
    window->show();
}
