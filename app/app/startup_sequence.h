#pragma once

#include "app/root_view_state.h"

#include <QCoroTask>
#include <QPointer>

class AppVersion;
class AudioStreams;
class ChatListStore;
class ChatService;
class ChatSoundService;
class DesktopAuth;
class DialogHost;
class EventTravelService;
class MediaControls;
class MessageCacheService;
class NotificationService;
class OfflineQueueService;
class Preferences;
class ProviderContainer;
class QQuickView;
class RadioAudioHandler;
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
        // Without audio streams there is no radio; without media controls it plays unseen by
        // the system.
        QPointer<AudioStreams> audioStreams;
        QPointer<MediaControls> mediaControls;
        DesktopAuth &auth;
        Router &router;
        DialogHost &dialogs;
        SnackBarHost &snackBars;
        ProfileSheetHost &profileSheets;
        EventTravelService &travel;
        NotificationService &notifications;
        // None shows no call card.
        QPointer<OngoingVoiceCallSession> callSession;
        ChatSoundService &sounds;
        ChatService &chat;
        OfflineQueueService &queue;
        MessageCacheService &cache;
        ChatListStore &chatList;
        // The app-wide state container; start-up hands it the radio's audio handler.
        ProviderContainer &container;
        RootViewState::Timing timing;
    };

    static constexpr const char *windowTitle = "Lumtra";

    // The root view's state, or null when the start failed (the window then says why).
    static QCoro::Task<RootViewState *> run(Dependencies deps);

private:
    static bool prepareWindow(WindowControl *control);
    // Lives until the process ends; none without audio streams.
    static QCoro::Task<RadioAudioHandler *> createRadioAudioHandler(QPointer<AudioStreams> streams,
                                                                    QPointer<MediaControls> controls,
                                                                    QString userAgent);
    // Hands the controls to the handler once the bus has taken them.
    static QCoro::Task<> attachMediaControls(QPointer<RadioAudioHandler> handler,
                                             QPointer<MediaControls> controls);
    static void initFirebase();
    static RootViewState *showRootView(const Dependencies &deps);
    static void showFailure(QQuickView *window, const QString &reason);
};
