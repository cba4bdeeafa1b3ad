#pragma once

#include "app/root_view_state.h"

#include <QCoroTask>
#include <QPointer>

class AppVersion;
class ChatService;
class ChatSoundService;
class DesktopAuth;
class DialogHost;
class EventTravelService;
class MessageCacheService;
class NotificationService;
class OfflineQueueService;
class Preferences;
class ProviderContainer;
class QQuickView;
class Router;
class SnackBarHost;
class WindowControl;

// The program's start, step by step in a fixed order: the window, the radio's User-Agent and
// audio handler, the sign-in providers, the session and the local stores, then the root view.
class StartupSequence
{
public:
    struct Dependencies
    {
        QQuickView *window;
        // Missing services end the start with a message in the window.
        QPointer<WindowControl> windowControl;
        QPointer<AppVersion> version;
        QPointer<Preferences> preferences;
        DesktopAuth &auth;
        Router &router;
        DialogHost &dialogs;
        SnackBarHost &snackBars;
        EventTravelService &travel;
        NotificationService &notifications;
        ChatSoundService &sounds;
        ChatService &chat;
        OfflineQueueService &queue;
        MessageCacheService &cache;
        RootViewState::Timing timing;
    };

    static constexpr const char *windowTitle = "Lumtra";

    // The root view's state, or null when the start failed (the window then says why).
    static QCoro::Task<RootViewState *> run(Dependencies deps);

private:
    static bool prepareWindow(WindowControl *control);
    static void createRadioAudioHandler(const QString &userAgent);
    static void initFirebase();
    static RootViewState *showRootView(const Dependencies &deps, ProviderContainer *container);
    static void showFailure(QQuickView *window, const QString &reason);
};
