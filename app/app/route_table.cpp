/*
 * Builds the program's route table, in which each route pairs a location pattern and a kind (Shell
 * or TopLevel) with a QML view, an inputs function and a makeState factory. When a page opens, the
 * inputs function turns its RouteParams (path values, query values and an optional extra) into a
 * flat QVariantMap. makeState then reads that map back, using optionalInput for keys that may be
 * absent, and builds the screen's state object from it, the Router and the page presenters. Each
 * factory captures ProgramServices by value and pulls services from it only when a state is made,
 * never while the table is built. Two routes set isPublic.
 */
#include "app/route_table.h"

#include "api/api_client.h"
#include "api/qr_login_api.h"
#include "navigation/app_locations.h"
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
#include "services/chat/chat_list_store.h"
#include "services/chat/chat_prefetch_service.h"
#include "services/chat/chat_service.h"
#include "services/chat/chat_sound_service.h"
#include "services/events/geocoder.h"
#include "services/media/avatar_cache_manager.h"
#include "services/media/media_file_cache_service.h"
#include "services/media/media_upload_service.h"
#include "services/session/local_session.h"
#include "services/session/oauth_service.h"
#include "services/store/message_cache_service.h"
#include "services/store/offline_queue_service.h"
#include "utils/event_loop_timer.h"
#include "utils/server_address.h"
#include "widgets/map_environment.h"

#include "build_settings.h"

#include <QDateTime>

namespace {

// Every placeholder route shares this one view; only the name, hint and inputs handed to
// PlaceholderScreenState tell the pages apart.
const QUrl placeholderView(QStringLiteral("qrc:/Lumtra/navigation/PlaceholderScreen.qml"));

// Used by routes whose pattern carries no parameters, so makeState always receives an empty map.
QVariantMap noInputs(const RouteParams &)
{
    return {};
}

// Leaves the key out entirely for nullopt, so optionalInput can later tell "not given" from an
// empty string.
void putOptional(QVariantMap &inputs, const QString &name, const std::optional<QString> &value)
{
    if (value)
        inputs.insert(name, *value);
}

// The chat type falls back to "direct" and showBack is always true. For example, path chatId "42"
// with query title=Bob gives chatId "42", chatType "direct", showBack true and title "Bob", with
// no avatarUrl or returnTo keys.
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

// Unlike chatInputs, title is always present here (empty when the query lacks it) and there is no
// showBack key. avatarUrl and eventId stay absent unless the query has them.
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

// Event, band and venue pages are keyed only by the slug path value.
QVariantMap slugInputs(const RouteParams &params)
{
    return {{QStringLiteral("slug"), params.path.value(QStringLiteral("slug"))}};
}

// Takes next only from the navigation extra, so a next in the query string is ignored.
QVariantMap nextFromExtra(const RouteParams &params)
{
    QVariantMap inputs;
    putOptional(inputs, QStringLiteral("next"), params.extra);
    return inputs;
}

// The extra wins over the query. An extra of "/home" with query next=/chats gives "/home", no
// extra gives the query value, and neither leaves the key absent.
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
    // Tells the placeholder state whether it stands alone or sits inside the shell.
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

// Reads back what putOptional wrote: a missing key gives nullopt, while a present key is converted
// with toString even if its string is empty.
std::optional<QString> optionalInput(const QVariantMap &inputs, const QString &name)
{
    const auto found = inputs.constFind(name);
    if (found == inputs.constEnd())
        return std::nullopt;
    return found->toString();
}

// For example, "chat/ChatScreen.qml" becomes "qrc:/Lumtra/screens/chat/ChatScreen.qml".
QUrl screenView(const QString &file)
{
    return QUrl(QStringLiteral("qrc:/Lumtra/screens/") + file);
}

// Marked public and fed next only from the extra, which the state receives as an optional.
RouteDefinition qrLoginRoute(const ProgramServices &services)
{
    return {.pattern = AppLocations::qrLogin,
            .kind = RouteKind::TopLevel,
            .isPublic = true,
            .view = screenView(QStringLiteral("sign_in/QrLoginScreen.qml")),
            .inputs = nextFromExtra,
            .makeState = [services](const QVariantMap &inputs, Router &router,
                                    const PagePresenters &) -> QObject * {
                // The QR login API and the session are fetched from the services when the state is
                // made.
                return new QrLoginScreenState(
                    {.router = router, .api = services.qrLogin(), .session = services.session()},
                    optionalInput(inputs, QStringLiteral("next")));
            }};
}

// Takes no inputs. The scanner is looked up from the platform each time a state is made.
RouteDefinition qrScanLoginRoute(const ProgramServices &services)
{
    return {.pattern = AppLocations::qrScanLogin,
            .kind = RouteKind::TopLevel,
            .view = screenView(QStringLiteral("sign_in/QrScanLoginScreen.qml")),
            .inputs = noInputs,
            .makeState = [services](const QVariantMap &, Router &router,
                                    const PagePresenters &presenters) -> QObject * {
                return new QrScanLoginScreenState(
                    {.router = router,
                     .dialogs = presenters.dialogs,
                     .api = services.qrLogin(),
                     .scanner = services.platform().lookup<QrCodeScanner>().service});
            }};
}

// Accepts next from either the extra or the query, so a next carried in a link's query reaches the
// state when no extra is given.
RouteDefinition oauthLoginRoute(const ProgramServices &services)
{
    return {.pattern = AppLocations::oauthLogin,
            .kind = RouteKind::TopLevel,
            .view = screenView(QStringLiteral("sign_in/OAuthLoginScreen.qml")),
            .inputs = nextFromExtraOrQuery,
            .makeState = [services](const QVariantMap &inputs, Router &router,
                                    const PagePresenters &) -> QObject * {
                // App links and preferences come from the platform lookup alongside the OAuth
                // service.
                return new OAuthLoginScreenState(
                    {.router = router,
                     .oauth = services.oauth(),
                     .links = services.platform().lookup<AppLinks>().service,
                     .preferences = services.platform().lookup<Preferences>().service},
                    optionalInput(inputs, QStringLiteral("next")));
            }};
}

// Public like the QR login route, and like it fed next only from the extra.
RouteDefinition pseudonymRoute(const ProgramServices &services)
{
    return {.pattern = AppLocations::choosePseudonym,
            .kind = RouteKind::TopLevel,
            .isPublic = true,
            .view = screenView(QStringLiteral("sign_in/PseudonymScreen.qml")),
            .inputs = nextFromExtra,
            .makeState = [services](const QVariantMap &inputs, Router &router,
                                    const PagePresenters &) -> QObject * {
                return new PseudonymScreenState({.router = router, .oauth = services.oauth()},
                                                optionalInput(inputs, QStringLiteral("next")));
            }};
}

// The camera is looked up once, when these services are built, and then reused for every capture.
// The router is held through a QPointer, while uploads and snackBars are captured by reference, so
// both must outlive the capturePhoto closure.
ChatAttachmentsState::Services chatAttachmentServices(const ProgramServices &services, Router &router,
                                                      SnackBarHost &snackBars)
{
    MediaUploadService &uploads = services.uploads();
    QPointer<Camera> camera = services.platform().lookup<Camera>().service;
    return {.uploads = &uploads,
            .recorder = services.platform().lookup<AudioRecorder>().service,
            .snackBars = &snackBars,
            .capturePhoto = [router = QPointer<Router>(&router), camera, &uploads, &snackBars] {
                // Each capture reads the work folder from the uploads service again and routes the
                // capture screen's notes to the snack bar host.
                return ChatCameraCaptureScreenState::takePhoto(
                    router, {.camera = camera,
                             .workFolder = uploads.workFolder(),
                             .showNote = [&snackBars](const QString &text) { snackBars.show(text); }});
            }};
}

// Shell page whose chatId and chatType always exist in the inputs, because chatInputs sets them.
RouteDefinition chatRoute(const ProgramServices &services)
{
    return {.pattern = AppLocations::chatPattern,
            .kind = RouteKind::Shell,
            .view = screenView(QStringLiteral("chat/ChatScreen.qml")),
            .inputs = chatInputs,
            .makeState = [services](const QVariantMap &inputs, Router &router,
                                    const PagePresenters &presenters) -> QObject * {
                BubbleServices bubbles = services.bubbles(presenters);
                const CardActionService *cards = &bubbles.cards;
                // Read before the next line moves bubbles into bubbleDependencies, after which
                // bubbles is in a moved-from state.
                const QPointer<AudioPlayer> audio = bubbles.audio;
                MessageBubbleState::Dependencies bubbleDeps = bubbleDependencies(std::move(bubbles));
                // chatId, chatType, avatarUrl and preferences are read once and handed to both the
                // timeline and the screen state, so the two see the same values.
                const QString chatId = inputs.value(QStringLiteral("chatId")).toString();
                const QString chatType = inputs.value(QStringLiteral("chatType")).toString();
                const std::optional<QString> avatarUrl = optionalInput(inputs, QStringLiteral("avatarUrl"));
                const QPointer<Preferences> preferences = services.platform().lookup<Preferences>().service;
                // Built first because the screen state takes the timeline as its last argument.
                auto *timeline =
                    new ChatTimeline({.chatId = chatId, .chatType = chatType, .avatarUrl = avatarUrl},
                                     {.conversation = {.chat = services.chat(),
                                                       .cache = services.cache(),
                                                       .queue = &services.queue(),
                                                       .prefetch = &services.prefetch(),
                                                       .media = &services.media(),
                                                       .sounds = &services.sounds(),
                                                       .preferences = preferences},
                                      .audio = audio,
                                      .bubbles = bubbleDeps,
                                      .cards = cards});
                // title and returnTo remain optional, and showBack is true whenever the inputs
                // came from chatInputs.
                return new ChatScreenState(
                    {.chatId = chatId,
                     .title = optionalInput(inputs, QStringLiteral("title")),
                     .avatarUrl = avatarUrl,
                     .chatType = chatType,
                     .returnTo = optionalInput(inputs, QStringLiteral("returnTo")),
                     .showBack = inputs.value(QStringLiteral("showBack")).toBool()},
                    {.chat = services.chat(),
                     .media = &services.media(),
                     .sounds = &services.sounds(),
                     .preferences = preferences,
                     .router = &router,
                     .showError = bubbleDeps.showError,
                     .openCallPage = services.openCallPage,
                     .makeTimer = [] { return std::unique_ptr<OneShotTimer>(new EventLoopTimer); },
                     .attachments = chatAttachmentServices(services, router, presenters.snackBars),
                     .dialogs = &presenters.dialogs,
                     .snackBars = &presenters.snackBars,
                     .clipboard = services.platform().lookup<Clipboard>().service,
                     .showProfileSheet = presenters.showProfileSheet},
                    timeline);
            }};
}

// Shell page for a chat's details, fed by chatDetailInputs.
RouteDefinition chatDetailRoute(const ProgramServices &services)
{
    return {
        .pattern = AppLocations::chatDetailPattern,
        .kind = RouteKind::Shell,
        .view = screenView(QStringLiteral("chat/ChatDetailScreen.qml")),
        .inputs = chatDetailInputs,
        .makeState = [services](const QVariantMap &inputs, Router &router,
                                const PagePresenters &presenters) -> QObject * {
            // The title read below is the empty string chatDetailInputs stored when the query had
            // none. The super admin id is converted from the UTF-8 build setting each time a state
            // is made.
            return new ChatDetailScreenState(
                {.chat = services.chat(),
                 .preferences = services.platform().lookup<Preferences>().service,
                 .router = router,
                 .dialogs = presenters.dialogs,
                 .snackBars = presenters.snackBars,
                 .chatList = services.chatList(),
                 .openCallPage = services.openCallPage,
                 .superAdminUserId = QString::fromUtf8(BuildSettings::superAdminUserId)},
                {.chatId = inputs.value(QStringLiteral("chatId")).toString(),
                 .title = inputs.value(QStringLiteral("title")).toString(),
                 .avatarUrl = optionalInput(inputs, QStringLiteral("avatarUrl")),
                 .chatType = inputs.value(QStringLiteral("chatType")).toString(),
                 .eventId = optionalInput(inputs, QStringLiteral("eventId"))});
        },
    };
}

// Coroutine that turns a geocoder hit into a MapPoint from the point's x and y in that order, and
// passes a miss on as nullopt. The geocoder is taken by reference, so it must stay alive until the
// coroutine finishes.
QCoro::Task<std::optional<MapPoint>> geocodeWith(Geocoder &geocoder, QString text)
{
    const std::optional<QPointF> point = co_await geocoder.lookup(std::move(text));
    if (!point)
        co_return std::nullopt;
    co_return MapPoint{point->x(), point->y()};
}

// Free text to a map point through the program's geocoder.
std::function<QCoro::Task<std::optional<MapPoint>>(QString)> geocodeFreeText(ServiceAccess<Geocoder> geocoder)
{
    // Captures the accessor rather than a geocoder, so geocoder() is resolved again on every
    // lookup.
    return [geocoder](QString text) { return geocodeWith(geocoder(), std::move(text)); };
}

// Opens the travel plan wizard in its sheet.
EventDetailScreenState::PlanSeam travelPlanSheet(const ProgramServices &services, DialogHost &dialogs,
                                                 SnackBarHost &snackBars)
{
    // dialogs and snackBars are captured by reference and must outlive this seam, while the
    // geocoder and map accessors are captured by value and resolved on each call.
    return [geocoder = services.geocoder, maps = services.maps, &dialogs,
            &snackBars](std::optional<QDate> startDay, std::optional<EventAttendee> initial, bool editing) {
        // Each call builds a new wizard with its own preview timer, and today is taken when the
        // sheet opens, not when the route is built.
        auto *wizard =
            new TravelPlanWizardState({.snackBars = snackBars,
                                       .geocode = geocodeFreeText(geocoder),
                                       .previewTimer = std::make_unique<EventLoopTimer>(),
                                       .mapStyleUrl = builtInServerAddress(BuildSettings::mapStyleUrl),
                                       .maps = &maps()},
                                      {.eventDate = startDay,
                                       .initial = std::move(initial),
                                       .editing = editing,
                                       .today = QDate::currentDate()});
        // The wizard is handed to ask together with the dialog host that shows the sheet.
        return TravelPlanWizardState::ask(dialogs, wizard);
    };
}

// Shell page keyed by slug. It receives both the plan sheet seam and a free-text geocoder.
RouteDefinition eventDetailRoute(const ProgramServices &services)
{
    return {.pattern = AppLocations::eventPattern,
            .kind = RouteKind::Shell,
            .view = screenView(QStringLiteral("events/EventDetailScreen.qml")),
            .inputs = slugInputs,
            .makeState = [services](const QVariantMap &inputs, Router &router,
                                    const PagePresenters &presenters) -> QObject * {
                // providers and preferences are passed as ProgramServices fields, while the
                // sign-in, URL opener and share sheet services come from the platform lookup.
                return new EventDetailScreenState(
                    {.providers = services.providers,
                     .chat = services.chat(),
                     .preferences = services.preferences,
                     .router = router,
                     .snackBars = presenters.snackBars,
                     .dialogs = presenters.dialogs,
                     .providerSignIn = services.platform().lookup<ProviderSignIn>().service,
                     .urlOpener = services.platform().lookup<UrlOpener>().service,
                     .network = services.network(),
                     .shareSheet = services.platform().lookup<ShareSheet>().service,
                     .mapsSearchUrl = builtInServerAddress(BuildSettings::mapsSearchUrl),
                     .stationWebsiteUrl = services.stationWebsiteUrl,
                     .askPlan = travelPlanSheet(services, presenters.dialogs, presenters.snackBars),
                     .geocode = geocodeFreeText(services.geocoder),
                     .maps = &services.maps()},
                    inputs.value(QStringLiteral("slug")).toString());
            }};
}

// Shell page without inputs.
RouteDefinition friendsRoute(const ProgramServices &services)
{
    return {.pattern = AppLocations::friends,
            .kind = RouteKind::Shell,
            .view = screenView(QStringLiteral("friends/FriendsScreen.qml")),
            .inputs = noInputs,
            .makeState = [services](const QVariantMap &, Router &router,
                                    const PagePresenters &presenters) -> QObject * {
                // The clock is injected as a function returning seconds since the epoch, so each
                // call reads the current time.
                return new FriendsScreenState(
                    {.chat = services.chat(),
                     .preferences = services.platform().lookup<Preferences>().service,
                     .router = router,
                     .snackBars = presenters.snackBars,
                     .scanner = services.platform().lookup<QrCodeScanner>().service,
                     .clipboard = services.platform().lookup<Clipboard>().service,
                     .showProfileSheet = presenters.showProfileSheet,
                     .now = [] { return QDateTime::currentSecsSinceEpoch(); }});
            }};
}

// Top-level sign-in page without inputs.
RouteDefinition loginRoute(const ProgramServices &services)
{
    return {
        .pattern = AppLocations::login,
        .kind = RouteKind::TopLevel,
        .view = screenView(QStringLiteral("sign_in/LoginScreen.qml")),
        .inputs = noInputs,
        .makeState = [services](const QVariantMap &, Router &router, const PagePresenters &) -> QObject * {
            // Has a factory: its read cannot fail.
            return new LoginScreenState(router, *services.providers.read(authProvider).value());
        }};
}

// Null where start-up made no radio.
QPointer<RadioNotifier> radioNotifier(ProviderContainer &providers)
{
    // A failed read becomes null here instead of value() being called on a failure.
    const ApiResult<RadioNotifier *> radio = providers.read(radioProvider);
    return radio.ok() ? radio.value() : nullptr;
}

// Shell page without inputs. Unlike most routes, it passes the chat service as a pointer and
// preferences as a ProgramServices field.
RouteDefinition homeRoute(const ProgramServices &services)
{
    return {.pattern = AppLocations::home,
            .kind = RouteKind::Shell,
            .view = screenView(QStringLiteral("home/HomeScreen.qml")),
            .inputs = noInputs,
            .makeState = [services](const QVariantMap &, Router &router,
                                    const PagePresenters &presenters) -> QObject * {
                return new HomeScreenState({.providers = services.providers,
                                            .router = router,
                                            .snackBars = presenters.snackBars,
                                            .dialogs = presenters.dialogs,
                                            .showProfileSheet = presenters.showProfileSheet,
                                            .chat = &services.chat(),
                                            .server = services.server,
                                            .preferences = services.preferences,
                                            .geolocation = services.platform().lookup<Geolocation>().service,
                                            .scanner = services.platform().lookup<QrCodeScanner>().service,
                                            .clipboard = services.platform().lookup<Clipboard>().service,
                                            .radio = radioNotifier(services.providers),
                                            .stations = services.stations});
            }};
}

// Top-level page sharing the optional radio notifier and the station list with the other radio
// pages.
RouteDefinition streamersRoute(const ProgramServices &services)
{
    return {.pattern = AppLocations::streamers,
            .kind = RouteKind::TopLevel,
            .view = screenView(QStringLiteral("radio/StreamersScreen.qml")),
            .inputs = noInputs,
            .makeState = [services](const QVariantMap &, Router &router,
                                    const PagePresenters &presenters) -> QObject * {
                return new StreamersScreenState({.router = router,
                                                 .snackBars = presenters.snackBars,
                                                 .chat = services.chat(),
                                                 .radio = radioNotifier(services.providers),
                                                 .stations = services.stations});
            }};
}

// Top-level page without inputs.
RouteDefinition wunschboxRoute(const ProgramServices &services)
{
    return {
        .pattern = AppLocations::wunschbox,
        .kind = RouteKind::TopLevel,
        .view = screenView(QStringLiteral("radio/WunschboxScreen.qml")),
        .inputs = noInputs,
        .makeState = [services](const QVariantMap &, Router &router, const PagePresenters &) -> QObject * {
            // Has a factory: its read cannot fail.
            return new WunschboxScreenState({.router = router,
                                             .api = *services.providers.read(apiClientProvider).value(),
                                             .preferences = services.platform().lookup<Preferences>().service,
                                             .radio = radioNotifier(services.providers),
                                             .stations = services.stations});
        }};
}

// Top-level admin page. Like the chat page, it gets a factory that makes a fresh EventLoopTimer on
// each call.
RouteDefinition adminStreamersRoute(const ProgramServices &services)
{
    return {.pattern = AppLocations::adminStreamers,
            .kind = RouteKind::TopLevel,
            .view = screenView(QStringLiteral("admin/AdminStreamersScreen.qml")),
            .inputs = noInputs,
            .makeState = [services](const QVariantMap &, Router &router,
                                    const PagePresenters &presenters) -> QObject * {
                return new AdminStreamersScreenState(
                    {.router = router,
                     .dialogs = presenters.dialogs,
                     .snackBars = presenters.snackBars,
                     .chat = services.chat(),
                     .makeTimer = [] { return std::unique_ptr<OneShotTimer>(new EventLoopTimer); }});
            }};
}

// Top-level admin page for radio webhooks. It needs only the router, snack bars, chat service and
// stations.
RouteDefinition adminRadioWebhooksRoute(const ProgramServices &services)
{
    return {.pattern = AppLocations::adminRadioWebhooks,
            .kind = RouteKind::TopLevel,
            .view = screenView(QStringLiteral("admin/AdminRadioWebhooksScreen.qml")),
            .inputs = noInputs,
            .makeState = [services](const QVariantMap &, Router &router,
                                    const PagePresenters &presenters) -> QObject * {
                return new AdminRadioWebhooksScreenState({.router = router,
                                                          .snackBars = presenters.snackBars,
                                                          .chat = services.chat(),
                                                          .stations = services.stations});
            }};
}

// Top-level settings page that gathers most of the services in one dependency set.
RouteDefinition profileSettingsRoute(const ProgramServices &services)
{
    return {.pattern = AppLocations::settings,
            .kind = RouteKind::TopLevel,
            .view = screenView(QStringLiteral("profile/ProfileSettingsScreen.qml")),
            .inputs = noInputs,
            .makeState = [services](const QVariantMap &, Router &router,
                                    const PagePresenters &presenters) -> QObject * {
                return new ProfileSettingsScreenState({
                    .router = router,
                    .presenters = presenters,
                    .chat = services.chat(),
                    .preferences = services.platform().lookup<Preferences>().service,
                    .sounds = services.sounds(),
                    .radio = radioNotifier(services.providers),
                    .stations = services.stations,
                    .inactiveLocations = *services.providers.read(showInactiveLocationsProvider).value(),
                    .oauth = services.oauth(),
                    .session = services.session(),
                    .avatars = services.avatars(),
                    .picker = services.platform().lookup<MediaPicker>().service,
                    .cropper = services.platform().lookup<ImageCropper>().service,
                    .workFolder = services.uploads().workFolder(),
                    .version = services.platform().lookup<AppVersion>().service,
                    .queuedTexts = [queue = services.queue] { return queue().queuedCount(); },
                });
            }};
}

// Shared by the band and venue pages. snackBars is captured by reference and must outlive the
// showNote closure, which calls show with a second argument of true, unlike the chat attachments
// note.
DetailPageState::Dependencies detailPageDependencies(const ProgramServices &services, Router &router,
                                                     SnackBarHost &snackBars)
{
    return {.router = router,
            .opener = services.platform().lookup<UrlOpener>().service,
            .maps = &services.maps(),
            .network = &services.network(),
            .showNote = [&snackBars](const QString &text) { snackBars.show(text, true); }};
}

// Shell page keyed by slug that uses the shared detail dependencies.
RouteDefinition bandDetailRoute(const ProgramServices &services)
{
    return {.pattern = AppLocations::bandPattern,
            .kind = RouteKind::Shell,
            .view = screenView(QStringLiteral("places/BandDetailScreen.qml")),
            .inputs = slugInputs,
            .makeState = [services](const QVariantMap &inputs, Router &router,
                                    const PagePresenters &presenters) -> QObject * {
                return new BandDetailScreenState(
                    detailPageDependencies(services, router, presenters.snackBars), services.providers,
                    inputs.value(QStringLiteral("slug")).toString());
            }};
}

// Like the band page, but it also receives the maps search address built from the build settings.
RouteDefinition locationDetailRoute(const ProgramServices &services)
{
    return {.pattern = AppLocations::venuePattern,
            .kind = RouteKind::Shell,
            .view = screenView(QStringLiteral("places/LocationDetailScreen.qml")),
            .inputs = slugInputs,
            .makeState = [services](const QVariantMap &inputs, Router &router,
                                    const PagePresenters &presenters) -> QObject * {
                return new LocationDetailScreenState(
                    detailPageDependencies(services, router, presenters.snackBars), services.providers,
                    inputs.value(QStringLiteral("slug")).toString(),
                    builtInServerAddress(BuildSettings::mapsSearchUrl));
            }};
}

// Shell page without inputs that ignores the router.
RouteDefinition locationsRoute(const ProgramServices &services)
{
    return {.pattern = AppLocations::locations,
            .kind = RouteKind::Shell,
            .view = screenView(QStringLiteral("places/LocationsScreen.qml")),
            .inputs = noInputs,
            .makeState = [services](const QVariantMap &, Router &, const PagePresenters &) -> QObject * {
                // A web page needs what a map needs: a platform that draws with OpenGL.
                return new LocationsScreenState(builtInServerAddress(BuildSettings::webAppUrl),
                                                MapEnvironment::systemUnavailableReason().isEmpty(),
                                                services.platform().lookup<UrlOpener>().service);
            }};
}

} // namespace

// Every route builder gets the same services. The events and chats centers are placeholders whose
// hints are shown in place of a real view.
RouteTable appRoutes(const ProgramServices &services)
{
    // Shortens the kind argument of the two placeholder entries.
    constexpr auto shell = RouteKind::Shell;
    return RouteTable({
        homeRoute(services),
        placeholder(AppLocations::events, shell, QStringLiteral("DesktopEventsCenterScreen"), noInputs,
                    QStringLiteral("Event aus der linken Liste auswählen")),
        locationsRoute(services),
        placeholder(AppLocations::chats, shell, QStringLiteral("DesktopChatsCenterScreen"), noInputs,
                    QStringLiteral("Chat aus der linken Liste auswählen")),
        friendsRoute(services),
        chatRoute(services),
        chatDetailRoute(services),
        eventDetailRoute(services),
        bandDetailRoute(services),
        locationDetailRoute(services),
        wunschboxRoute(services),
        streamersRoute(services),
        profileSettingsRoute(services),
        adminStreamersRoute(services),
        adminRadioWebhooksRoute(services),
        loginRoute(services),
        oauthLoginRoute(services),
        pseudonymRoute(services),
        qrLoginRoute(services),
        qrScanLoginRoute(services),
    });
}
