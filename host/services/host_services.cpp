/*
 * Builds the desktop's platform services and registers each one under its interface in the
 * registry. The constructor creates the keyring first, then the secret store on the keyring, then
 * the preferences store on the secrets. Later services take raw pointers to earlier ones, so
 * creation follows that order, and the unique_ptr members in the header are destroyed in reverse
 * declaration order. Static helpers give the owner-only config folder and the provider sign-in
 * settings from the build settings, and a local helper reads the stream options from the
 * environment. Two aboutToQuit connections flush the preferences and let pending secret writes
 * settle before the process exits.
 */
#include "services/host_services.h"

#include "build_settings.h"
#include "platform/session_keys.h"
#include "services/app_folders_service.h"
#include "services/app_links_service.h"
#include "services/app_version_service.h"
#include "services/audio_recorder_service.h"
#include "services/audio_streams_service.h"
#include "services/camera_service.h"
#include "services/clipboard_service.h"
#include "services/clipboard_share_sheet.h"
#include "services/connectivity_service.h"
#include "services/desktop_call_client.h"
#include "services/desktop_provider_sign_in.h"
#include "services/dialog_image_cropper.h"
#include "services/ffmpeg_transcoder.h"
#include "services/file_dialog_picker.h"
#include "services/geolocation_service.h"
#include "services/media_players_service.h"
#include "services/mpris_media_controls.h"
#include "services/preferences_store.h"
#include "services/qr_code_scanner_service.h"
#include "services/qt_keychain_keyring.h"
#include "services/session_secret_store.h"
#include "services/sound_effects_service.h"
#include "services/url_opener_service.h"
#include "services/window_control_service.h"
#include "utils/server_address.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

// The permissions are set on every call, not only on creation, so a folder made earlier with wider
// rights is narrowed too; mkpath also returns quietly when the folder already exists.
QString HostServices::configFolder()
{
    const QString path = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    QDir().mkpath(path);
    // Group and others get no rights at all; the owner's execute bit is what lets the owner enter
    // the folder.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

namespace {

// Turns one provider's build-time C strings into an OAuth client: the name is read as Latin-1, the
// id and secret as UTF-8, and both URLs pass through builtInServerAddress before becoming QUrl.
OAuthClient oauthClient(const char *name, const char *authorizationUrl, const char *tokenUrl,
                        const char *clientId, const char *clientSecret, QString scope)
{
    return {.name = QString::fromLatin1(name),
            .authorizationUrl = QUrl(builtInServerAddress(authorizationUrl)),
            .tokenUrl = QUrl(builtInServerAddress(tokenUrl)),
            .clientId = QString::fromUtf8(clientId),
            .clientSecret = QString::fromUtf8(clientSecret),
            .scope = std::move(scope)};
}

// The end-to-end test plays the radio into a sink that makes no sound.
AudioStreamsService::Options audioStreamOptions()
{
    AudioStreamsService::Options options;
    // qEnvironmentVariable gives an empty string when the variable is unset, and then the options
    // keep their default sink.
    const QString sink = qEnvironmentVariable("LUMTRA_AUDIO_SINK");
    if (!sink.isEmpty())
        options.sink = sink;
    return options;
}

} // namespace

// Each provider gets its own scope string; the identity entry takes its two URLs through
// builtInServerAddress like the OAuth URLs, and its API key as UTF-8.
DesktopProviderSignIn::Settings HostServices::providerSignInSettings()
{
    using namespace BuildSettings;
    return {.google = oauthClient("Google", googleAuthorizationUrl, googleTokenUrl, googleClientId,
                                  googleClientSecret, QStringLiteral("openid email profile")),
            .github = oauthClient("GitHub", githubAuthorizationUrl, githubTokenUrl, githubClientId,
                                  githubClientSecret, QStringLiteral("read:user user:email")),
            .identity = {.accountsUrl = QUrl(builtInServerAddress(identityAccountsUrl)),
                         .tokenUrl = QUrl(builtInServerAddress(identityTokenUrl)),
                         .apiKey = QString::fromUtf8(identityApiKey)}};
}

HostServices::HostServices(QQuickWindow *window, std::optional<QString> startLink)
{
    // The config folder is computed once, which also creates and narrows it, and both store files
    // below are placed in it.
    const QDir config(configFolder());
    m_keyring = std::make_unique<QtKeychainKeyring>(QCoreApplication::organizationDomain());
    // The secret store gets a raw pointer to the keyring, which is why the keyring is made first
    // and declared first.
    m_secrets = std::make_unique<SessionSecretStore>(m_keyring.get(),
                                                     config.filePath(QStringLiteral("session.json")));
    // The preferences store is given the secret store and the keys it treats as secret, here only
    // the session token.
    m_preferences = std::make_unique<PreferencesStore>(PreferencesStore::Options{
        .filePath = config.filePath(QStringLiteral("preferences.json")),
        .secrets = m_secrets.get(),
        .secretKeys = {SessionKeys::token},
    });
    // Connected with the preferences store as receiver, so the connection goes away if the store
    // is destroyed first.
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, m_preferences.get(),
                     &PreferencesStore::flushNow);
    // A sign-out right before the quit still reaches the keyring, or leaves its removal mark.
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, m_secrets.get(),
                     [secrets = m_secrets.get()] { secrets->waitUntilSettled(std::chrono::seconds(2)); });
    m_windowControl = std::make_unique<WindowControlService>(window);
    m_folders = std::make_unique<AppFoldersService>();
    m_version = std::make_unique<AppVersionService>(QCoreApplication::applicationVersion());
    m_urlOpener = std::make_unique<UrlOpenerService>();
    m_connectivity = std::make_unique<ConnectivityService>();
    m_geolocation = std::make_unique<GeolocationService>();
    m_soundEffects = std::make_unique<SoundEffectsService>();
    m_audioPlayer = std::make_unique<AudioPlayerService>();
    m_videoPlayer = std::make_unique<VideoPlayerService>();
    m_picker = std::make_unique<FileDialogPicker>(window);
    m_cropper = std::make_unique<DialogImageCropper>(window);
    // The recorder made next holds a pointer to this transcoder, which is why it is declared after
    // it.
    m_transcoder = std::make_unique<FfmpegTranscoder>(FfmpegTranscoder::findProgram());
    m_audioRecorder = std::make_unique<AudioRecorderService>(m_transcoder.get());
    // Provider sign-in takes preferences, secrets and the URL opener, so all three must already
    // exist here.
    m_providerSignIn = std::make_unique<DesktopProviderSignIn>(DesktopProviderSignIn::Dependencies{
        .settings = providerSignInSettings(),
        .preferences = m_preferences.get(),
        .secrets = m_secrets.get(),
        .opener = m_urlOpener.get(),
    });
    m_appLinks = std::make_unique<AppLinksService>(std::move(startLink));
    m_audioStreams = std::make_unique<AudioStreamsService>(audioStreamOptions());
    m_mediaControls = std::make_unique<MprisMediaControls>();
    m_calls = std::make_unique<DesktopCallClient>();
    m_qrScanner = std::make_unique<QrCodeScannerService>();
    m_camera = std::make_unique<CameraService>();
    m_clipboard = std::make_unique<ClipboardService>();
    m_shareSheet = std::make_unique<ClipboardShareSheet>();

    // The registry gets only raw pointers; ownership stays in the members. The keyring and the
    // secret store are not registered and are reached only through the services built on them.
    m_registry.add<Connectivity>(m_connectivity.get());
    m_registry.add<Geolocation>(m_geolocation.get());
    m_registry.add<AppVersion>(m_version.get());
    m_registry.add<AppFolders>(m_folders.get());
    m_registry.add<Preferences>(m_preferences.get());
    m_registry.add<UrlOpener>(m_urlOpener.get());
    m_registry.add<WindowControl>(m_windowControl.get());
    m_registry.add<SoundEffects>(m_soundEffects.get());
    m_registry.add<AudioPlayer>(m_audioPlayer.get());
    m_registry.add<VideoPlayer>(m_videoPlayer.get());
    m_registry.add<MediaPicker>(m_picker.get());
    m_registry.add<ImageCropper>(m_cropper.get());
    m_registry.add<Transcoder>(m_transcoder.get());
    m_registry.add<AudioRecorder>(m_audioRecorder.get());
    m_registry.add<ProviderSignIn>(m_providerSignIn.get());
    m_registry.add<AppLinks>(m_appLinks.get());
    m_registry.add<AudioStreams>(m_audioStreams.get());
    m_registry.add<MediaControls>(m_mediaControls.get());
    m_registry.add<CallClient>(m_calls.get());
    m_registry.add<QrCodeScanner>(m_qrScanner.get());
    m_registry.add<Camera>(m_camera.get());
    m_registry.add<Clipboard>(m_clipboard.get());
    m_registry.add<ShareSheet>(m_shareSheet.get());
}

// Defined here, where the forward-declared service types are complete, since each unique_ptr must
// delete its object; members then go in reverse order, so the recorder ends before the transcoder
// and the secret store before the keyring.
HostServices::~HostServices() = default;
