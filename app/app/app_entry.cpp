/*
 * Starts the app inside the host's window. It records the host's registry so the wiring's
 * accessors can reach platform services, and registers the QML types and the style. It then sets
 * up the view's QML engine with an image size cap, a network factory and two image providers.
 * Last, it hands the window, the platform services and every process-wide service to the start-up
 * sequence, which takes over from there.
 */
#include "app/app_entry.h"

#include "app/app_context.h"
#include "app/profile_sheet_host.h"
#include "app/startup_sequence.h"
#include "navigation/dialog_host.h"
#include "navigation/router.h"
#include "navigation/snack_bar_host.h"
#include "platform/app_version.h"
#include "platform/audio_streams.h"
#include "platform/media_controls.h"
#include "platform/preferences.h"
#include "platform/window_control.h"
#include "services/calls/ongoing_voice_call_session.h"
#include "services/chat/chat_list_store.h"
#include "services/chat/chat_service.h"
#include "services/chat/chat_sound_service.h"
#include "services/events/event_travel_service.h"
#include "services/media/avatar_cache_manager.h"
#include "services/media/avatar_image_provider.h"
#include "services/media/download_limits.h"
#include "services/media/network_image_cache.h"
#include "services/notification_service.h"
#include "services/session/desktop_auth.h"
#include "services/store/message_cache_service.h"
#include "services/store/offline_queue_service.h"
#include "theme/app_style.h"
#include "widgets/bubble/message_preview_provider.h"
#include "widgets/bubble/message_previews.h"

#include <QImageReader>
#include <QQmlEngine>
#include <QQuickView>

extern void qml_register_types_Lumtra();

void lumtraStartApp(QQuickView *window, PlatformRegistry *registry)
{
    // Must run first: the instance() accessors called below are defined in app_wiring.cpp and read
    // platform services through AppContext::registry().
    AppContext::install(registry);
    qml_register_types_Lumtra();
    installAppStyle();
    // The cap applies process-wide to every QImageReader, so it is set before any view or provider
    // decodes a picture; Qt reads the value in mebibytes.
    QImageReader::setAllocationLimit(DownloadLimits::decodedPictureMiB);

    useStyleVariants(*window->engine());
    window->engine()->addImportPath(QStringLiteral("qrc:/"));
    // The engine builds its network managers through this factory, so QML's remote loads go
    // through the image cache, which sits in its own folder under the app's data.
    window->engine()->setNetworkAccessManagerFactory(&NetworkImageCache::instance());
    window->engine()->addImageProvider(QString::fromLatin1(AvatarImageProvider::providerId),
                                       new AvatarImageProvider(AvatarCacheManager::cacheManager()));
    window->engine()->addImageProvider(QString::fromLatin1(MessagePreviews::providerId),
                                       new MessagePreviewProvider(MessagePreviews::instance()));
    // The root QML item follows the window's size instead of the window following the item.
    window->setResizeMode(QQuickView::SizeRootObjectToView);
    // Each platform entry takes only the lookup's service pointer and drops its error; `.timing =
    // {}` keeps the sequence's default timings.
    StartupSequence::run({.window = window,
                          .windowControl = registry->lookup<WindowControl>().service,
                          .version = registry->lookup<AppVersion>().service,
                          .preferences = registry->lookup<Preferences>().service,
                          .audioStreams = registry->lookup<AudioStreams>().service,
                          .mediaControls = registry->lookup<MediaControls>().service,
                          .auth = DesktopAuth::instance(),
                          .router = Router::instance(),
                          .dialogs = DialogHost::instance(),
                          .snackBars = SnackBarHost::instance(),
                          .profileSheets = ProfileSheetHost::instance(),
                          .travel = EventTravelService::instance(),
                          .notifications = NotificationService::instance(),
                          .callSession = &OngoingVoiceCallSession::instance(),
                          .sounds = ChatSoundService::instance(),
                          .chat = ChatService::instance(),
                          .queue = OfflineQueueService::instance(),
                          .cache = MessageCacheService::instance(),
                          .chatList = ChatListStore::instance(),
                          .container = AppContext::providers(),
                          .timing = {}});
}
