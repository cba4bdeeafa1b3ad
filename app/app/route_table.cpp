#include "app/route_table.h"

#include "api/api_client.h"
#include "app/app_context.h"
#include "app/bubble_services.h"
#include "app/built_radio_stations.h"
#include "navigation/placeholder_screen.h"
#include "navigation/router.h"
#include "navigation/snack_bar_host.h"
#include "platform/app_links.h"
#include "platform/app_version.h"
#include "platform/audio_recorder.h"
#include "platform/camera.h"
#include "platform/clipboard.h"
#include "platform/geolocation.h"
#include "platform/image_cropper.h"
#include "platform/media_picker.h"
#include "platform/preferences.h"
#include "platform/provider_sign_in.h"
#include "platform/qr_code_scanner.h"
#include "platform/share_sheet.h"
#include "platform/url_opener.h"
#include "providers/app_providers.h"
#include "providers/auth_notifier.h"
#include "providers/locations_provider.h"
#include "providers/radio_notifier.h"
#include "screens/admin/admin_radio_webhooks_screen.h"
#include "screens/admin/admin_streamers_screen.h"
#include "screens/chat/chat_camera_capture_screen.h"
#include "screens/chat/chat_detail_screen.h"
#include "screens/chat/chat_screen.h"
#include "screens/events/event_detail_screen.h"
#include "screens/events/travel_plan_wizard.h"
#include "screens/friends/friends_screen.h"
#include "screens/home/home_screen.h"
#include "screens/places/band_detail_screen.h"
#include "screens/places/location_detail_screen.h"
#include "screens/places/locations_screen.h"
#include "screens/profile/profile_settings_screen.h"
#include "screens/radio/streamers_screen.h"
#include "screens/radio/wunschbox_screen.h"
#include "screens/sign_in/login_screen.h"
#include "screens/sign_in/oauth_login_screen.h"
#include "screens/sign_in/pseudonym_screen.h"
#include "screens/sign_in/qr_login_screen.h"
#include "screens/sign_in/qr_scan_login_screen.h"
#include "services/calls/ongoing_voice_call_session.h"
#include "services/chat/chat_prefetch_service.h"
#include "services/chat/chat_service.h"
#include "services/chat/chat_sound_service.h"
#include "services/events/geocoder.h"
#include "services/media/avatar_cache_manager.h"
#include "services/media/media_file_cache_service.h"
#include "services/media/media_upload_service.h"
#include "services/session/local_session.h"
#include "services/session/oauth_service.h"
#include "services/session/qr_login_api.h"
#include "services/store/message_cache_service.h"
#include "services/store/offline_queue_service.h"
#include "utils/app_locations.h"
#include "utils/event_loop_timer.h"
#include "widgets/map_environment.h"

#include "build_settings.h"

#include <QDateTime>

namespace {

const QUrl placeholderView(QStringLiteral("qrc:/Lumtra/navigation/PlaceholderScreen.qml"));

QVariantMap noInputs(const RouteParams &)
{
    return {};
}

void putOptional(QVariantMap &inputs, const QString &name, const std::optional<QString> &value)
{
    if (value)
        inputs.insert(name, *value);
}

QVariantMap chatInputs(const RouteParams &params)
{
    QVariantMap inputs{{QStringLiteral("chatId"), params.path.value(QStringLiteral("chatId"))},
                       {QStringLiteral("chatType"),
                        params.queryValue(QStringLiteral("chatType")).value_or(QStringLiteral("direct"))},
                       {QStringLiteral("showBack"), true}};
    putOptional(inputs, QStringLiteral("title"), params.queryValue(QStringLiteral("title")));
    putOptional(inputs, QStringLiteral("avatarUrl"), params.queryValue(QStringLiteral("avatarUrl")));
    putOptional(inputs, QStringLiteral("returnTo"), params.queryValue(QStringLiteral("returnTo")));
    return inputs;
}

QVariantMap chatDetailInputs(const RouteParams &params)
{
    QVariantMap inputs{
        {QStringLiteral("chatId"), params.path.value(QStringLiteral("chatId"))},
        {QStringLiteral("title"), params.queryValue(QStringLiteral("title")).value_or(QString())},
        {QStringLiteral("chatType"),
         params.queryValue(QStringLiteral("chatType")).value_or(QStringLiteral("direct"))}};
    putOptional(inputs, QStringLiteral("avatarUrl"), params.queryValue(QStringLiteral("avatarUrl")));
    putOptional(inputs, QStringLiteral("eventId"), params.queryValue(QStringLiteral("eventId")));
    return inputs;
}

QVariantMap slugInputs(const RouteParams &params)
{
    return {{QStringLiteral("slug"), params.path.value(QStringLiteral("slug"))}};
}

QVariantMap nextFromExtra(const RouteParams &params)
{
    QVariantMap inputs;
    putOptional(inputs, QStringLiteral("next"), params.extra);
    return inputs;
}

QVariantMap nextFromExtraOrQuery(const RouteParams &params)
{
    QVariantMap inputs;
    putOptional(inputs, QStringLiteral("next"),
                params.extra ? params.extra : params.queryValue(QStringLiteral("next")));
    return inputs;
}

// A page whose view comes with a later part of the program: named, empty, or with its hint.
RouteDefinition placeholder(QString pattern, RouteKind kind, QString name,
                            std::function<QVariantMap(const RouteParams &)> inputs = noInputs,
                            QString hint = {})
{
    const bool topLevel = kind == RouteKind::TopLevel;
    return {.pattern = std::move(pattern),
            .kind = kind,
            .view = placeholderView,
            .inputs = std::move(inputs),
            .makeState = [name = std::move(name), hint = std::move(hint),
                          topLevel](const QVariantMap &pageInputs, Router &router,
                                    const PagePresenters &) -> QObject * {
                return new PlaceholderScreenState(
                    {.name = name, .hint = hint, .topLevel = topLevel, .inputs = pageInputs}, router);
            }};
}

std::optional<QString> optionalInput(const QVariantMap &inputs, const QString &name)
{
    const auto found = inputs.constFind(name);
    if (found == inputs.constEnd())
        return std::nullopt;
    return found->toString();
}

QUrl screenView(const QString &file)
{
    return QUrl(QStringLiteral("qrc:/Lumtra/screens/") + file);
}

RouteDefinition qrLoginRoute()
{
    return {.pattern = AppLocations::qrLogin,
            .kind = RouteKind::TopLevel,
            .isPublic = true,
            .view = screenView(QStringLiteral("sign_in/QrLoginScreen.qml")),
            .inputs = nextFromExtra,
            .makeState = [](const QVariantMap &inputs, Router &router, const PagePresenters &) -> QObject * {
                return new QrLoginScreenState(
                    {.router = router, .api = QrLoginApi::instance(), .session = LocalSession::instance()},
                    optionalInput(inputs, QStringLiteral("next")));
            }};
}

RouteDefinition qrScanLoginRoute()
{
    return {
        .pattern = AppLocations::qrScanLogin,
        .kind = RouteKind::TopLevel,
        .view = screenView(QStringLiteral("sign_in/QrScanLoginScreen.qml")),
        .inputs = noInputs,
        .makeState = [](const QVariantMap &, Router &router, const PagePresenters &presenters) -> QObject * {
            return new QrScanLoginScreenState(
                {.router = router,
                 .dialogs = presenters.dialogs,
                 .api = QrLoginApi::instance(),
                 .scanner = AppContext::registry().lookup<QrCodeScanner>().service});
        }};
}

RouteDefinition oauthLoginRoute()
{
    return {.pattern = AppLocations::oauthLogin,
            .kind = RouteKind::TopLevel,
            .view = screenView(QStringLiteral("sign_in/OAuthLoginScreen.qml")),
            .inputs = nextFromExtraOrQuery,
            .makeState = [](const QVariantMap &inputs, Router &router, const PagePresenters &) -> QObject * {
                PlatformRegistry &registry = AppContext::registry();
                return new OAuthLoginScreenState({.router = router,
                                                  .oauth = OAuthService::instance(),
                                                  .links = registry.lookup<AppLinks>().service,
                                                  .preferences = registry.lookup<Preferences>().service},
                                                 optionalInput(inputs, QStringLiteral("next")));
            }};
}

RouteDefinition pseudonymRoute()
{
    return {.pattern = AppLocations::choosePseudonym,
            .kind = RouteKind::TopLevel,
            .isPublic = true,
            .view = screenView(QStringLiteral("sign_in/PseudonymScreen.qml")),
            .inputs = nextFromExtra,
            .makeState = [](const QVariantMap &inputs, Router &router, const PagePresenters &) -> QObject * {
                return new PseudonymScreenState({.router = router, .oauth = OAuthService::instance()},
                                                optionalInput(inputs, QStringLiteral("next")));
            }};
}

ChatAttachmentsState::Services chatAttachmentServices(Router &router, SnackBarHost &snackBars)
{
    PlatformRegistry &registry = AppContext::registry();
    MediaUploadService &uploads = MediaUploadService::instance();
    QPointer<Camera> camera = registry.lookup<Camera>().service;
    return {.uploads = &uploads,
            .recorder = registry.lookup<AudioRecorder>().service,
            .snackBars = &snackBars,
            .capturePhoto = [router = QPointer<Router>(&router), camera, &uploads, &snackBars] {
                return ChatCameraCaptureScreenState::takePhoto(
                    router, {.camera = camera,
                             .workFolder = uploads.workFolder(),
                             .showNote = [&snackBars](const QString &text) { snackBars.show(text); }});
            }};
}

RouteDefinition chatRoute()
{
    return {.pattern = QStringLiteral("/chat/:chatId"),
            .kind = RouteKind::Shell,
            .view = screenView(QStringLiteral("chat/ChatScreen.qml")),
            .inputs = chatInputs,
            .makeState = [](const QVariantMap &inputs, Router &router,
                            const PagePresenters &presenters) -> QObject * {
                BubbleServices bubbles = BubbleServices::program(presenters);
                const CardActionService *cards = &bubbles.cards;
                return new ChatScreenState(
                    {.chatId = inputs.value(QStringLiteral("chatId")).toString(),
                     .title = optionalInput(inputs, QStringLiteral("title")),
                     .avatarUrl = optionalInput(inputs, QStringLiteral("avatarUrl")),
                     .chatType = inputs.value(QStringLiteral("chatType")).toString(),
                     .returnTo = optionalInput(inputs, QStringLiteral("returnTo")),
                     .showBack = inputs.value(QStringLiteral("showBack")).toBool()},
                    {.chat = ChatService::instance(),
                     .cache = MessageCacheService::instance(),
                     .queue = &OfflineQueueService::instance(),
                     .prefetch = &ChatPrefetchService::instance(),
                     .media = &MediaFileCacheService::instance(),
                     .sounds = &ChatSoundService::instance(),
                     .preferences = AppContext::registry().lookup<Preferences>().service,
                     .router = &router,
                     .cards = cards,
                     .audio = bubbles.audio,
                     .bubbles = bubbleDependencies(std::move(bubbles)),
                     .openCallPage = OngoingVoiceCallSession::instance().opener(),
                     .makeTimer = [] { return std::unique_ptr<OneShotTimer>(new EventLoopTimer); },
                     .attachments = chatAttachmentServices(router, presenters.snackBars),
                     .dialogs = &presenters.dialogs,
                     .snackBars = &presenters.snackBars,
                     .clipboard = AppContext::registry().lookup<Clipboard>().service,
                     .showProfileSheet = presenters.showProfileSheet});
            }};
}

RouteDefinition chatDetailRoute()
{
    return {.pattern = QStringLiteral("/chat/:chatId/detail"),
            .kind = RouteKind::Shell,
            .view = screenView(QStringLiteral("chat/ChatDetailScreen.qml")),
            .inputs = chatDetailInputs,
            .makeState = [](const QVariantMap &inputs, Router &router,
                            const PagePresenters &presenters) -> QObject * {
                return new ChatDetailScreenState(
                    {.chat = ChatService::instance(),
                     .preferences = AppContext::registry().lookup<Preferences>().service,
                     .router = router,
                     .dialogs = presenters.dialogs,
                     .snackBars = presenters.snackBars,
                     .purgeChat =
                         [](QString chatId) { return MessageCacheService::instance().purgeChat(chatId); },
                     .openCallPage = OngoingVoiceCallSession::instance().opener(),
                     .superAdminUserId = QString::fromUtf8(BuildSettings::superAdminUserId)},
                    {.chatId = inputs.value(QStringLiteral("chatId")).toString(),
                     .title = inputs.value(QStringLiteral("title")).toString(),
                     .avatarUrl = optionalInput(inputs, QStringLiteral("avatarUrl")),
                     .chatType = inputs.value(QStringLiteral("chatType")).toString(),
                     .eventId = optionalInput(inputs, QStringLiteral("eventId"))});
            }};
}

QCoro::Task<std::optional<MapPoint>> geocodeFreeText(QString text)
{
    const std::optional<QPointF> point = co_await Geocoder::instance().lookup(std::move(text));
    if (!point)
        co_return std::nullopt;
    co_return MapPoint{point->x(), point->y()};
}

// Opens the travel plan wizard in its sheet.
EventDetailScreenState::PlanSeam travelPlanSheet(DialogHost &dialogs, SnackBarHost &snackBars)
{
    return [&dialogs, &snackBars](std::optional<QDate> startDay, std::optional<EventAttendee> initial,
                                  bool editing) {
        auto *wizard =
            new TravelPlanWizardState({.snackBars = snackBars,
                                       .geocode = geocodeFreeText,
                                       .previewTimer = std::make_unique<EventLoopTimer>(),
                                       .mapStyleUrl = QString::fromUtf8(BuildSettings::mapStyleUrl),
                                       .maps = &MapEnvironment::instance()},
                                      {.eventDate = startDay,
                                       .initial = std::move(initial),
                                       .editing = editing,
                                       .today = QDate::currentDate()});
        return TravelPlanWizardState::ask(dialogs, wizard);
    };
}

RouteDefinition eventDetailRoute(RouteData data)
{
    return {.pattern = QStringLiteral("/events/:slug"),
            .kind = RouteKind::Shell,
            .view = screenView(QStringLiteral("events/EventDetailScreen.qml")),
            .inputs = slugInputs,
            .makeState = [data](const QVariantMap &inputs, Router &router,
                                const PagePresenters &presenters) -> QObject * {
                PlatformRegistry &registry = AppContext::registry();
                return new EventDetailScreenState(
                    {.providers = data.providers,
                     .server = data.server,
                     .preferences = data.preferences,
                     .router = router,
                     .snackBars = presenters.snackBars,
                     .dialogs = presenters.dialogs,
                     .providerSignIn = registry.lookup<ProviderSignIn>().service,
                     .urlOpener = registry.lookup<UrlOpener>().service,
                     .network = AppContext::network(),
                     .shareSheet = registry.lookup<ShareSheet>().service,
                     .mapsSearchUrl = QString::fromUtf8(BuildSettings::mapsSearchUrl),
                     .stationWebsiteUrl = data.stationWebsiteUrl,
                     .askPlan = travelPlanSheet(presenters.dialogs, presenters.snackBars),
                     .geocode = geocodeFreeText,
                     .maps = &MapEnvironment::instance()},
                    inputs.value(QStringLiteral("slug")).toString());
            }};
}

RouteDefinition friendsRoute()
{
    return {
        .pattern = AppLocations::friends,
        .kind = RouteKind::Shell,
        .view = screenView(QStringLiteral("friends/FriendsScreen.qml")),
        .inputs = noInputs,
        .makeState = [](const QVariantMap &, Router &router, const PagePresenters &presenters) -> QObject * {
            PlatformRegistry &registry = AppContext::registry();
            return new FriendsScreenState({.chat = ChatService::instance(),
                                           .preferences = registry.lookup<Preferences>().service,
                                           .router = router,
                                           .snackBars = presenters.snackBars,
                                           .scanner = registry.lookup<QrCodeScanner>().service,
                                           .clipboard = registry.lookup<Clipboard>().service,
                                           .showProfileSheet = presenters.showProfileSheet,
                                           .now = [] { return QDateTime::currentSecsSinceEpoch(); }});
        }};
}

RouteDefinition loginRoute()
{
    return {.pattern = AppLocations::login,
            .kind = RouteKind::TopLevel,
            .view = screenView(QStringLiteral("sign_in/LoginScreen.qml")),
            .inputs = noInputs,
            .makeState = [](const QVariantMap &, Router &router, const PagePresenters &) -> QObject * {
                // Has a factory: its read cannot fail.
                return new LoginScreenState(router, *AppContext::providers().read(authProvider).value());
            }};
}

// Null where start-up made no radio.
QPointer<RadioNotifier> radioNotifier()
{
    const ApiResult<RadioNotifier *> radio = AppContext::providers().read(radioProvider);
    return radio.ok() ? radio.value() : nullptr;
}

RouteDefinition homeRoute(RouteData data)
{
    return {.pattern = AppLocations::home,
            .kind = RouteKind::Shell,
            .view = screenView(QStringLiteral("home/HomeScreen.qml")),
            .inputs = noInputs,
            .makeState = [data](const QVariantMap &, Router &router,
                                const PagePresenters &presenters) -> QObject * {
                PlatformRegistry &registry = AppContext::registry();
                return new HomeScreenState({.providers = data.providers,
                                            .router = router,
                                            .snackBars = presenters.snackBars,
                                            .dialogs = presenters.dialogs,
                                            .showProfileSheet = presenters.showProfileSheet,
                                            .chat = &ChatService::instance(),
                                            .server = data.server,
                                            .preferences = data.preferences,
                                            .geolocation = registry.lookup<Geolocation>().service,
                                            .scanner = registry.lookup<QrCodeScanner>().service,
                                            .clipboard = registry.lookup<Clipboard>().service,
                                            .radio = radioNotifier(),
                                            .stations = builtRadioStations()});
            }};
}

RouteDefinition streamersRoute()
{
    return {
        .pattern = AppLocations::streamers,
        .kind = RouteKind::TopLevel,
        .view = screenView(QStringLiteral("radio/StreamersScreen.qml")),
        .inputs = noInputs,
        .makeState = [](const QVariantMap &, Router &router, const PagePresenters &presenters) -> QObject * {
            return new StreamersScreenState({.router = router,
                                             .snackBars = presenters.snackBars,
                                             .chat = ChatService::instance(),
                                             .radio = radioNotifier(),
                                             .stations = builtRadioStations()});
        }};
}

RouteDefinition wunschboxRoute()
{
    return {.pattern = AppLocations::wunschbox,
            .kind = RouteKind::TopLevel,
            .view = screenView(QStringLiteral("radio/WunschboxScreen.qml")),
            .inputs = noInputs,
            .makeState = [](const QVariantMap &, Router &router, const PagePresenters &) -> QObject * {
                // Has a factory: its read cannot fail.
                return new WunschboxScreenState(
                    {.router = router,
                     .api = *AppContext::providers().read(apiClientProvider).value(),
                     .preferences = AppContext::registry().lookup<Preferences>().service,
                     .radio = radioNotifier(),
                     .stations = builtRadioStations()});
            }};
}

RouteDefinition adminStreamersRoute()
{
    return {
        .pattern = AppLocations::adminStreamers,
        .kind = RouteKind::TopLevel,
        .view = screenView(QStringLiteral("admin/AdminStreamersScreen.qml")),
        .inputs = noInputs,
        .makeState = [](const QVariantMap &, Router &router, const PagePresenters &presenters) -> QObject * {
            return new AdminStreamersScreenState(
                {.router = router,
                 .dialogs = presenters.dialogs,
                 .snackBars = presenters.snackBars,
                 .chat = ChatService::instance(),
                 .makeTimer = [] { return std::unique_ptr<OneShotTimer>(new EventLoopTimer); }});
        }};
}

RouteDefinition adminRadioWebhooksRoute()
{
    return {
        .pattern = AppLocations::adminRadioWebhooks,
        .kind = RouteKind::TopLevel,
        .view = screenView(QStringLiteral("admin/AdminRadioWebhooksScreen.qml")),
        .inputs = noInputs,
        .makeState = [](const QVariantMap &, Router &router, const PagePresenters &presenters) -> QObject * {
            return new AdminRadioWebhooksScreenState({.router = router,
                                                      .snackBars = presenters.snackBars,
                                                      .chat = ChatService::instance(),
                                                      .stations = builtRadioStations()});
        }};
}

RouteDefinition profileSettingsRoute()
{
    return {
        .pattern = AppLocations::settings,
        .kind = RouteKind::TopLevel,
        .view = screenView(QStringLiteral("profile/ProfileSettingsScreen.qml")),
        .inputs = noInputs,
        .makeState = [](const QVariantMap &, Router &router, const PagePresenters &presenters) -> QObject * {
            PlatformRegistry &registry = AppContext::registry();
            ProviderContainer &providers = AppContext::providers();
            return new ProfileSettingsScreenState({
                .router = router,
                .presenters = presenters,
                .chat = ChatService::instance(),
                .preferences = registry.lookup<Preferences>().service,
                .sounds = ChatSoundService::instance(),
                .radio = radioNotifier(),
                .stations = builtRadioStations(),
                .inactiveLocations = *providers.read(showInactiveLocationsProvider).value(),
                .oauth = OAuthService::instance(),
                .session = LocalSession::instance(),
                .avatars = AvatarCacheManager::instance(),
                .picker = registry.lookup<MediaPicker>().service,
                .cropper = registry.lookup<ImageCropper>().service,
                .workFolder = MediaUploadService::instance().workFolder(),
                .version = registry.lookup<AppVersion>().service,
            });
        }};
}

DetailPageState::Dependencies detailPageDependencies(Router &router)
{
    return {.router = router,
            .opener = AppContext::registry().lookup<UrlOpener>().service,
            .maps = &MapEnvironment::instance(),
            .network = &AppContext::network()};
}

RouteDefinition bandDetailRoute(RouteData data)
{
    return {
        .pattern = QStringLiteral("/bands/:slug"),
        .kind = RouteKind::Shell,
        .view = screenView(QStringLiteral("places/BandDetailScreen.qml")),
        .inputs = slugInputs,
        .makeState = [data](const QVariantMap &inputs, Router &router, const PagePresenters &) -> QObject * {
            return new BandDetailScreenState(detailPageDependencies(router), data.providers,
                                             inputs.value(QStringLiteral("slug")).toString());
        }};
}

RouteDefinition locationDetailRoute(RouteData data)
{
    return {
        .pattern = QStringLiteral("/locations/:slug"),
        .kind = RouteKind::Shell,
        .view = screenView(QStringLiteral("places/LocationDetailScreen.qml")),
        .inputs = slugInputs,
        .makeState = [data](const QVariantMap &inputs, Router &router, const PagePresenters &) -> QObject * {
            return new LocationDetailScreenState(detailPageDependencies(router), data.providers,
                                                 inputs.value(QStringLiteral("slug")).toString(),
                                                 QString::fromUtf8(BuildSettings::mapsSearchUrl));
        }};
}

RouteDefinition locationsRoute()
{
    return {.pattern = AppLocations::locations,
            .kind = RouteKind::Shell,
            .view = screenView(QStringLiteral("places/LocationsScreen.qml")),
            .inputs = noInputs,
            .makeState = [](const QVariantMap &, Router &, const PagePresenters &) -> QObject * {
                // A web page needs what a map needs: a platform that draws with OpenGL.
                return new LocationsScreenState(QString::fromUtf8(BuildSettings::webAppUrl),
                                                MapEnvironment::systemUnavailableReason().isEmpty());
            }};
}

} // namespace

std::optional<QString> RouteParams::queryValue(const QString &key) const
{
    const auto found = query.constFind(key);
    if (found == query.constEnd())
        return std::nullopt;
    return *found;
}

RouteTable::RouteTable(QList<RouteDefinition> routes) : m_routes(std::move(routes)) {}

RouteTable RouteTable::appRoutes(RouteData data)
{
    constexpr auto shell = RouteKind::Shell;
    return RouteTable({
        homeRoute(data),
        placeholder(AppLocations::events, shell, QStringLiteral("DesktopEventsCenterScreen"), noInputs,
                    QStringLiteral("Event aus der linken Liste auswählen")),
        locationsRoute(),
        placeholder(AppLocations::chats, shell, QStringLiteral("DesktopChatsCenterScreen"), noInputs,
                    QStringLiteral("Chat aus der linken Liste auswählen")),
        friendsRoute(),
        chatRoute(),
        chatDetailRoute(),
        eventDetailRoute(data),
        bandDetailRoute(data),
        locationDetailRoute(data),
        wunschboxRoute(),
        streamersRoute(),
        profileSettingsRoute(),
        adminStreamersRoute(),
        adminRadioWebhooksRoute(),
        loginRoute(),
        oauthLoginRoute(),
        pseudonymRoute(),
        qrLoginRoute(),
        qrScanLoginRoute(),
    });
}

std::optional<RouteMatch> RouteTable::match(const RouteLocation &location,
                                            const std::optional<QString> &extra) const
{
    for (const RouteDefinition &route : m_routes) {
        const QStringList pattern = route.pattern.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        if (pattern.size() != location.segments.size())
            continue;
        RouteParams params{.query = location.query, .extra = extra};
        bool matches = true;
        for (qsizetype i = 0; i < pattern.size() && matches; ++i) {
            const QString &expected = pattern.at(i);
            const QString &actual = location.segments.at(i);
            if (!expected.startsWith(QLatin1Char(':')))
                matches = expected == actual;
            else if (actual.isEmpty())
                matches = false;
            else
                params.path.insert(expected.mid(1), actual);
        }
        if (matches)
            return RouteMatch{&route, route.inputs(params)};
    }
    return std::nullopt;
}
