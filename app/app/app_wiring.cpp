// The real object graph: every process-wide service wired to the platform services the host
// registered, in dependency order. Classes below app/ take their dependencies as constructor
// arguments; only this file reaches for the registry and builds them. Tests build their own.

#include "api/api_client.h"
#include "api/app_server.h"
#include "api/events_api.h"
#include "api/qr_login_api.h"
#include "api/session_refusal.h"
#include "app/app_context.h"
#include "app/bubble_services.h"
#include "app/built_radio_stations.h"
#include "app/profile_sheet_host.h"
#include "app/program_services.h"
#include "app/route_table.h"
#include "build_settings.h"
#include "navigation/dialog_host.h"
#include "navigation/router.h"
#include "navigation/snack_bar_host.h"
#include "platform/app_folders.h"
#include "platform/app_version.h"
#include "platform/audio_player.h"
#include "platform/call_client.h"
#include "platform/connectivity.h"
#include "platform/media_picker.h"
#include "platform/preferences.h"
#include "platform/provider_sign_in.h"
#include "platform/sound_effects.h"
#include "platform/transcoder.h"
#include "platform/url_opener.h"
#include "platform/video_player.h"
#include "providers/app_providers.h"
#include "providers/auth_notifier.h"
#include "providers/event_rsvp_counts.h"
#include "providers/home_event_counts.h"
#include "providers/live_drink_data.h"
#include "providers/radio_availability.h"
#include "providers/radio_notifier.h"
#include "providers/rsvp_notifier.h"
#include "screens/calls/voice_call_screen.h"
#include "services/calls/ongoing_voice_call_session.h"
#include "services/chat/chat_list_store.h"
#include "services/chat/chat_prefetch_service.h"
#include "services/chat/chat_service.h"
#include "services/chat/chat_sound_service.h"
#include "services/events/card_action_service.h"
#include "services/events/event_travel_service.h"
#include "services/events/geocoder.h"
#include "services/media/avatar_cache_manager.h"
#include "services/media/avatar_image_cache.h"
#include "services/media/media_file_cache_service.h"
#include "services/media/media_upload_service.h"
#include "services/media/network_image_cache.h"
#include "services/notification_service.h"
#include "services/radio/radio_audio_handler.h"
#include "services/session/desktop_auth.h"
#include "services/session/local_session.h"
#include "services/session/oauth_service.h"
#include "services/store/database/database_worker.h"
#include "services/store/message_cache_service.h"
#include "services/store/offline_queue_service.h"
#include "utils/app_paths.h"
#include "utils/event_loop_timer.h"
#include "utils/server_address.h"
#include "widgets/bubble/message_previews.h"
#include "widgets/emoji_recents.h"
#include "widgets/map_environment.h"
#include "widgets/web_view_memory.h"

namespace {
// Recomputed on each call from the build setting; appServer, ChatService, BubbleServices and the
// call page all start from it.
QString chatServerUrl()
{
    return builtInServerAddress(BuildSettings::chatServerUrl);
}

template <typename Service> QPointer<Service> platformService()
{
    // The lookup's error is dropped here; MediaUploadService keeps it by doing its own lookup.
    return AppContext::registry().lookup<Service>().service;
}

QString dataFile(const QString &name)
{
    // Every cache file and folder below is placed through this, under the host's app folders
    // service.
    return appDataFilePath(platformService<AppFolders>(), name);
}

// The server's refusal of the session token, noted by its calls and its socket.
SessionRefusal &sessionRefusal()
{
    // Heap-allocated and never deleted, like most singletons here, so it is still valid for any
    // object that uses it during shutdown; appServer and LocalSession share this one object.
    static auto *refusal = new SessionRefusal;
    return *refusal;
}

// Every REST call of the program goes through this one.
const AppServer &appServer()
{
    // A function-local static is built once, on the first call, and later calls return that same
    // server; every service that does REST calls gets it from here.
    static const AppServer server(AppContext::network(), platformService<Preferences>(), chatServerUrl(),
                                  &sessionRefusal());
    return server;
}
} // namespace

RadioStationTable builtRadioStations()
{
    // Builds a new table on each call, from the three station addresses configured for the build.
    return radioStations({.home = builtInServerAddress(BuildSettings::stationHomeUrl),
                          .kellerfunk = builtInServerAddress(BuildSettings::stationKellerfunkUrl),
                          .bruchwelle = builtInServerAddress(BuildSettings::stationBruchwelleUrl)});
}

// Storage.

DatabaseWorker &DatabaseWorker::instance()
{
    // Unlike the heap-allocated singletons, this plain static is destroyed at program exit, after
    // objects built later than it.
    static DatabaseWorker worker;
    return worker;
}

AvatarImageCache &AvatarCacheManager::cacheManager()
{
    // Uses the shared network manager and keeps its files in the "lumtra_avatars" data folder.
    static auto *cache =
        new AvatarImageCache(AppContext::network(), {.folder = dataFile(QStringLiteral("lumtra_avatars"))});
    return *cache;
}

AvatarCacheManager &AvatarCacheManager::instance()
{
    // Calling cacheManager() here builds the image cache first if nothing has asked for it yet;
    // each accessor builds its own dependencies on first use, in the order the calls reach them.
    static auto *manager = new AvatarCacheManager(platformService<Preferences>(), cacheManager());
    return *manager;
}

NetworkImageCache &NetworkImageCache::instance()
{
    static auto *cache = new NetworkImageCache(dataFile(QString::fromLatin1(NetworkImageCache::folderName)));
    return *cache;
}

MessageCacheService &MessageCacheService::instance()
{
    // The message cache and the offline queue both take DatabaseWorker::instance(), so they share
    // one worker.
    static auto *service = new MessageCacheService(
        dataFile(QString::fromLatin1(MessageCacheService::fileName)), DatabaseWorker::instance());
    return *service;
}

MediaFileCacheService &MediaFileCacheService::instance()
{
    static auto *service =
        new MediaFileCacheService(AppContext::network(), dataFile(QStringLiteral("chat_media_cache")));
    return *service;
}

// The session and the chat.

DesktopAuth &DesktopAuth::instance()
{
    static auto *auth = new DesktopAuth(platformService<Preferences>());
    return *auth;
}

ChatService &ChatService::instance()
{
    // Timing{} gives the chat service its default timings; the avatar manager and its cache are
    // created here if still missing.
    static auto *service = new ChatService(platformService<Preferences>(), platformService<Connectivity>(),
                                           chatServerUrl(), Timing{},
                                           {.server = appServer(),
                                            .avatars = &AvatarCacheManager::instance(),
                                            .appVersion = platformService<AppVersion>()});
    return *service;
}

OfflineQueueService &OfflineQueueService::instance()
{
    // Built after ChatService, since its first call creates the chat service it depends on.
    static auto *service = new OfflineQueueService(
        ChatService::instance(), platformService<Connectivity>(),
        dataFile(QString::fromLatin1(OfflineQueueService::fileName)), DatabaseWorker::instance());
    return *service;
}

ChatPrefetchService &ChatPrefetchService::instance()
{
    // Takes the queue, the chat and the cache, so its first call builds all three if none exists
    // yet.
    static auto *service = new ChatPrefetchService({.cache = MessageCacheService::instance(),
                                                    .queue = &OfflineQueueService::instance(),
                                                    .chat = &ChatService::instance(),
                                                    .preferences = platformService<Preferences>()});
    return *service;
}

ChatListStore &ChatListStore::instance()
{
    static auto *store =
        new ChatListStore({.chat = ChatService::instance(), .cache = MessageCacheService::instance()});
    return *store;
}

ChatSoundService &ChatSoundService::instance()
{
    // Needs only preferences and the platform's sound effects, so it creates no other service.
    static auto *service = new ChatSoundService({
        .preferences = platformService<Preferences>(),
        .sounds = platformService<SoundEffects>(),
    });
    return *service;
}

NotificationService &NotificationService::instance()
{
    static auto *service = new NotificationService;
    return *service;
}

LocalSession &LocalSession::instance()
{
    // The stores are lambdas and not references, so the message cache, the queue and the avatar
    // manager are built only when the session first calls them.
    static auto *session = new LocalSession(
        {.chat = ChatService::instance(),
         .auth = DesktopAuth::instance(),
         .preferences = platformService<Preferences>(),
         .stores = {.initMessageCache = [] { return MessageCacheService::instance().init(); },
                    .purgeMessageCache = [] { return MessageCacheService::instance().purgeAll(); },
                    .purgeOfflineQueue = [] { return OfflineQueueService::instance().purgeAll(); },
                    .purgeAvatars = [] { return AvatarCacheManager::instance().purgeAllTracked(); }},
         .refusal = &sessionRefusal()});
    return *session;
}

QrLoginApi &QrLoginApi::instance()
{
    static auto *api = new QrLoginApi(appServer());
    return *api;
}

OAuthService &OAuthService::instance()
{
    // Builds LocalSession on first use, and with it ChatService and DesktopAuth.
    static auto *service = new OAuthService({.server = appServer(),
                                             .session = LocalSession::instance(),
                                             .provider = platformService<ProviderSignIn>()});
    return *service;
}

// Media and events.

MediaUploadService &MediaUploadService::instance()
{
    // One lookup keeps both the picker and its error, so the upload service can report why no
    // picker is available.
    static MediaUploadService *service = [] {
        const ServiceLookup<MediaPicker> picker = AppContext::registry().lookup<MediaPicker>();
        return new MediaUploadService({
            .server = appServer(),
            .picker = picker.service,
            .transcoder = platformService<Transcoder>(),
            .workFolder = dataFile(QStringLiteral("media_tmp")),
            .missingPickerError = picker.error,
        });
    }();
    return *service;
}

EventTravelService &EventTravelService::instance()
{
    // A plain static, destroyed at exit, built from the shared server.
    static EventTravelService service(appServer());
    return service;
}

Geocoder &Geocoder::instance()
{
    // The contact address comes from the build settings as UTF-8 text and is passed to the
    // geocoder with its base address.
    static Geocoder geocoder(AppContext::network(),
                             {.baseUrl = builtInServerAddress(BuildSettings::geocoderUrl),
                              .contactUrl = QString::fromUtf8(BuildSettings::geocoderContactUrl)});
    return geocoder;
}

MessagePreviews &MessagePreviews::instance()
{
    static MessagePreviews previews;
    return previews;
}

EmojiRecents &EmojiRecents::instance()
{
    static EmojiRecents recents;
    return recents;
}

CardActionService &CardActionService::instance()
{
    static CardActionService service(appServer());
    return service;
}

BubbleServices BubbleServices::program(PagePresenters presenters)
{
    // `.chatServerHost` keeps only the host part of the chat server's address, without its scheme,
    // port or path; ChatDates() is a new value for each call.
    return {.router = Router::instance(),
            .presenters = presenters,
            .cards = CardActionService::instance(),
            .previews = MessagePreviews::instance(),
            .update = {.network = AppContext::network(),
                       .folders = platformService<AppFolders>(),
                       .opener = platformService<UrlOpener>()},
            .audio = platformService<AudioPlayer>(),
            .videos = platformService<VideoPlayer>(),
            .chatServerHost = QUrl(chatServerUrl()).host(),
            .dates = ChatDates()};
}

// Maps and web pages.

WebViewMemory &WebViewMemory::instance()
{
    static WebViewMemory memory;
    return memory;
}

MapEnvironment &MapEnvironment::instance()
{
    // The map keeps its web data in its own "map_web" folder, and the platform's URL opener opens
    // its links.
    static auto *environment =
        new MapEnvironment({.styleUrl = QUrl(builtInServerAddress(BuildSettings::mapStyleUrl)),
                            .webDataFolder = dataFile(QStringLiteral("map_web")),
                            .opener = platformService<UrlOpener>()});
    return *environment;
}

// The pages' router and the window's dialogs.

ProgramServices ProgramServices::program(ProviderContainer &providers, const AppServer &server,
                                         QPointer<Preferences> preferences, QString stationWebsiteUrl)
{
    // The service fields hold the accessor functions themselves, not their results, so a page
    // creates a service only when it first calls one.
    return {.providers = providers,
            .server = server,
            .preferences = std::move(preferences),
            .stationWebsiteUrl = std::move(stationWebsiteUrl),
            .platform = AppContext::registry,
            .chat = ChatService::instance,
            .cache = MessageCacheService::instance,
            .queue = OfflineQueueService::instance,
            .prefetch = ChatPrefetchService::instance,
            .chatList = ChatListStore::instance,
            .media = MediaFileCacheService::instance,
            .sounds = ChatSoundService::instance,
            .uploads = MediaUploadService::instance,
            .avatars = AvatarCacheManager::instance,
            .qrLogin = QrLoginApi::instance,
            .session = LocalSession::instance,
            .oauth = OAuthService::instance,
            .geocoder = Geocoder::instance,
            .maps = MapEnvironment::instance,
            .network = AppContext::network,
            .openCallPage =
                [](CallPageRequest request) {
                    // The call session is reached only when a call page is requested, not while
                    // the router and its route table are being built.
                    callPageOpener(OngoingVoiceCallSession::instance())(std::move(request));
                },
            .bubbles = BubbleServices::program,
            .stations = builtRadioStations()};
}

Router &Router::instance()
{
    // The route table is built once, on the first call; every page gets its services through the
    // ProgramServices made here.
    static auto *router =
        new Router(appRoutes(ProgramServices::program(
                       AppContext::providers(), appServer(), platformService<Preferences>(),
                       builtInServerAddress(BuildSettings::stationWebsiteUrl))),
                   DesktopAuth::instance(),
                   {.dialogs = DialogHost::instance(),
                    .snackBars = SnackBarHost::instance(),
                    .showProfileSheet = [](ProfileSheetRequest request) {
                        // Reached only when a sheet is requested: ProfileSheetHost::instance
                        // itself calls Router::instance, so calling it while the router is built
                        // would re-enter a static that is still being initialized.
                        ProfileSheetHost::instance().showUserProfileSheet(std::move(request));
                    }});
    return *router;
}

ProfileSheetHost &ProfileSheetHost::instance()
{
    // Depends on Router::instance, so it must not be called from the router's own construction.
    static auto *host = new ProfileSheetHost({.chat = ChatService::instance(),
                                              .router = Router::instance(),
                                              .snackBars = SnackBarHost::instance()});
    return *host;
}

DialogHost &DialogHost::instance()
{
    static auto *host = new DialogHost;
    return *host;
}

SnackBarHost &SnackBarHost::instance()
{
    static auto *host = new SnackBarHost;
    return *host;
}

// The one ongoing call; its pages go above everything through the router.

OngoingVoiceCallSession &OngoingVoiceCallSession::instance()
{
    // The call session's lambdas reach Router::instance only when they run, so building the
    // session never builds the router, and the router can build the session.
    static auto *session = new OngoingVoiceCallSession({
        .auth = DesktopAuth::instance(),
        .server = appServer(),
        .makePage =
            [](CallPageRequest request, OngoingVoiceCallSession &owner) {
                // Each request gets a new screen state with a new timer factory; its close pops
                // the router's top page.
                return new VoiceCallScreenState(
                    {.chat = ChatService::instance(),
                     .callServerUrl = builtInServerAddress(BuildSettings::callServerUrl),
                     .calls = platformService<CallClient>(),
                     .session = owner,
                     .snackBars = SnackBarHost::instance(),
                     .makeTimer = [] { return std::make_unique<EventLoopTimer>(); },
                     .closePage = [] { Router::instance().pop(); }},
                    std::move(request));
            },
        .showPage =
            [](CallPage *page) {
                // The call page is pushed through the router, so it goes above the pages already
                // open.
                Router::instance().pushPage(
                    QUrl(QStringLiteral("qrc:/Lumtra/screens/calls/VoiceCallScreen.qml")), page);
            },
    });
    return *session;
}

// The state holders.

const Provider<ApiClient> apiClientProvider{
    "apiClientProvider", true, [](ProviderContainer &) { return std::make_unique<ApiClient>(appServer()); }};

// The client has a factory: its read cannot fail.
const Provider<AuthNotifier> authProvider{"authProvider", true, [](ProviderContainer &container) {
                                              return std::make_unique<AuthNotifier>(
                                                  *container.read(apiClientProvider).value());
                                          }};

const Provider<RsvpNotifier> rsvpProvider{"rsvpProvider", true, [](ProviderContainer &) {
                                              return std::make_unique<RsvpNotifier>(
                                                  appServer(), platformService<Preferences>());
                                          }};

const Provider<EventRsvpCounts> rsvpCountsProvider{"rsvpCountsProvider", true, [](ProviderContainer &) {
                                                       return std::make_unique<EventRsvpCounts>(
                                                           appServer(), platformService<Preferences>());
                                                   }};

const Provider<EventsApi> eventsApiProvider{
    "eventsApiProvider", true, [](ProviderContainer &) { return std::make_unique<EventsApi>(appServer()); }};

// Built with an empty factory, so this provider cannot make the handler itself; radioProvider
// treats a failed read of it as no radio.
const Provider<RadioAudioHandler> audioHandlerProvider{"audioHandlerProvider", true, {}};

// Without the start-up's handler there is no radio: the read fails, as the handler's did.
const Provider<RadioNotifier> radioProvider{
    "radioProvider", true, [](ProviderContainer &container) -> std::unique_ptr<RadioNotifier> {
        // Checked before the client is read, so without a handler no RadioNotifier is built.
        const ApiResult<RadioAudioHandler *> handler = container.read(audioHandlerProvider);
        if (!handler.ok())
            return nullptr;
        // The notifier gets its own station table, which builtRadioStations() builds again for
        // this call.
        return std::make_unique<RadioNotifier>(
            RadioNotifier::Dependencies{.api = *container.read(apiClientProvider).value(),
                                        .audioHandler = *handler.value(),
                                        .preferences = platformService<Preferences>(),
                                        .stations = builtRadioStations()});
    }};

const Provider<AsyncValue<NowPlayingByStation>> allNowPlayingProvider{
    "allNowPlayingProvider", false, [](ProviderContainer &container) {
        // The client is read once, when the holder is made; each fetch uses that pointer and
        // rebuilds the station table.
        ApiClient *api = container.read(apiClientProvider).value();
        return std::make_unique<AsyncValue<NowPlayingByStation>>([api](RequestCancellation cancellation) {
            return fetchAllNowPlaying(api, builtRadioStations(), cancellation);
        });
    }};

const Provider<BeerCheckinsHolder> beerCheckinsProvider{
    "beerCheckinsProvider", false, [](ProviderContainer &) {
        return std::make_unique<BeerCheckinsHolder>([](RequestCancellation cancellation) {
            // Each fetch takes the shared server and passes on the holder's cancellation.
            return LiveDrinkData::fetchBeerCheckins(&appServer(), cancellation);
        });
    }};

const Provider<EventLocationsHolder> todayEventLocationsProvider{
    "todayEventLocationsProvider", false, [](ProviderContainer &) {
        return std::make_unique<EventLocationsHolder>([](RequestCancellation cancellation) {
            return LiveDrinkData::fetchTodayEventLocations(&appServer(), cancellation);
        });
    }};

const Provider<GatheringsHolder> activeGatheringsProvider{
    "activeGatheringsProvider", false, [](ProviderContainer &) {
        return std::make_unique<GatheringsHolder>([](RequestCancellation cancellation) {
            // Unlike the other live-data fetches, this one also takes the preferences.
            return LiveDrinkData::fetchVisibleGatherings(&appServer(), platformService<Preferences>(),
                                                         cancellation);
        });
    }};

const Provider<EventRsvpCounts> homeEventCountCacheProvider{
    "homeEventCountCacheProvider", true, [](ProviderContainer &) {
        // A second provider of the same type as rsvpCountsProvider, under its own name, whose
        // counts only the home event family below reads.
        return std::make_unique<EventRsvpCounts>(appServer(), platformService<Preferences>());
    }};

// A family: its factory receives the list of event ids as an argument next to the container.
const ProviderFamily<HomeEventCountsHolder, QStringList> homeEventCountsProvider{
    "homeEventCountsProvider", false, [](ProviderContainer &container, const QStringList &eventIds) {
        const ApiResult<EventRsvpCounts *> cache = container.read(homeEventCountCacheProvider);
        // A failed read gives null, and the QPointer also turns null if the cache object is
        // destroyed, so fetchHomeEventCounts can receive null either way.
        QPointer<EventRsvpCounts> kept = cache.ok() ? cache.value() : nullptr;
        // The fetch ignores its cancellation and uses the cache and ids captured here.
        return std::make_unique<HomeEventCountsHolder>(
            [kept, eventIds](RequestCancellation) { return fetchHomeEventCounts(kept, eventIds); });
    }};

const Provider<AsyncValue<StreamerCatalog>> streamerCatalogProvider{
    "streamerCatalogProvider", false, [](ProviderContainer &) {
        return std::make_unique<AsyncValue<StreamerCatalog>>([](RequestCancellation) {
            // Both catalog providers fetch through the chat service; they differ only in the
            // selection: every streamer here, only linked ones below.
            return fetchStreamerCatalog(&ChatService::instance(), StreamerSelection::Every);
        });
    }};

const Provider<AsyncValue<StreamerCatalog>> streamerLinkInfoProvider{
    "streamerLinkInfoProvider", false, [](ProviderContainer &) {
        return std::make_unique<AsyncValue<StreamerCatalog>>([](RequestCancellation) {
            return fetchStreamerCatalog(&ChatService::instance(), StreamerSelection::Linked);
        });
    }};

// QML singleton factory: it hands QML the container's object, or null when the read fails.
EventRsvpCounts *EventRsvpCounts::create(QQmlEngine *, QJSEngine *)
{
    const ApiResult<EventRsvpCounts *> counts = AppContext::providers().read(rsvpCountsProvider);
    if (!counts.ok())
        return nullptr;
    // C++ ownership keeps the JS engine's garbage collector from deleting an object that the
    // container holds.
    QJSEngine::setObjectOwnership(counts.value(), QJSEngine::CppOwnership);
    return counts.value();
}

RsvpNotifier *RsvpNotifier::create(QQmlEngine *, QJSEngine *)
{
    const ApiResult<RsvpNotifier *> notifier = AppContext::providers().read(rsvpProvider);
    if (!notifier.ok())
        return nullptr;
    QJSEngine::setObjectOwnership(notifier.value(), QJSEngine::CppOwnership);
    return notifier.value();
}

// The engine owns the returned object, and it records only whether the radio read succeeded at the
// moment the factory ran.
RadioAvailability *RadioAvailability::create(QQmlEngine *engine, QJSEngine *)
{
    // One per engine, owned by it.
    return new RadioAvailability(AppContext::providers().read(radioProvider).ok(), engine);
}

RadioNotifier *RadioNotifier::create(QQmlEngine *, QJSEngine *)
{
    // Null, with the reason logged by the container, only when start-up made no audio handler.
    const ApiResult<RadioNotifier *> notifier = AppContext::providers().read(radioProvider);
    if (!notifier.ok())
        return nullptr;
    // As with the other factories, the notifier stays owned by the container, not by the JS
    // engine.
    QJSEngine::setObjectOwnership(notifier.value(), QJSEngine::CppOwnership);
    return notifier.value();
}
