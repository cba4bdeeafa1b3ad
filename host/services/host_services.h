#pragma once

#include "platform/platform_registry.h"
#include "services/desktop_provider_sign_in.h"

#include <QString>

#include <memory>
#include <optional>

class QQuickWindow;
class Keyring;
class SessionSecretStore;
class PreferencesStore;
class WindowControlService;
class AppFoldersService;
class AppVersionService;
class UrlOpenerService;
class ConnectivityService;
class GeolocationService;
class SoundEffectsService;
class AudioPlayerService;
class VideoPlayerService;
class FileDialogPicker;
class DialogImageCropper;
class FfmpegTranscoder;
class AudioRecorderService;
class AppLinksService;
class AudioStreamsService;
class MprisMediaControls;
class DesktopCallClient;
class QrCodeScannerService;
class CameraService;
class ClipboardService;
class ClipboardShareSheet;

// Creates every platform service of the desktop and registers it. Lives as long as the process.
class HostServices
{
public:
    // `startLink`: the link the program was started with, if any.
    HostServices(QQuickWindow *window, std::optional<QString> startLink);
    ~HostServices();

    PlatformRegistry &registry() { return m_registry; }
    AppLinksService &appLinks() { return *m_appLinks; }
    // The providers and the identity service this build signs in with.
    static DesktopProviderSignIn::Settings providerSignInSettings();

    // The owner-only folder of the preferences, created when missing.
    static QString configFolder();

private:
    PlatformRegistry m_registry;
    std::unique_ptr<Keyring> m_keyring;
    std::unique_ptr<SessionSecretStore> m_secrets;
    std::unique_ptr<PreferencesStore> m_preferences;
    std::unique_ptr<WindowControlService> m_windowControl;
    std::unique_ptr<AppFoldersService> m_folders;
    std::unique_ptr<AppVersionService> m_version;
    std::unique_ptr<UrlOpenerService> m_urlOpener;
    std::unique_ptr<ConnectivityService> m_connectivity;
    std::unique_ptr<GeolocationService> m_geolocation;
    std::unique_ptr<SoundEffectsService> m_soundEffects;
    std::unique_ptr<AudioPlayerService> m_audioPlayer;
    std::unique_ptr<VideoPlayerService> m_videoPlayer;
    std::unique_ptr<FileDialogPicker> m_picker;
    std::unique_ptr<DialogImageCropper> m_cropper;
    std::unique_ptr<FfmpegTranscoder> m_transcoder;
    // Encodes with the transcoder: declared after it, so it ends before it.
    std::unique_ptr<AudioRecorderService> m_audioRecorder;
    std::unique_ptr<DesktopProviderSignIn> m_providerSignIn;
    std::unique_ptr<AppLinksService> m_appLinks;
    std::unique_ptr<AudioStreamsService> m_audioStreams;
    std::unique_ptr<MprisMediaControls> m_mediaControls;
    std::unique_ptr<DesktopCallClient> m_calls;
    std::unique_ptr<QrCodeScannerService> m_qrScanner;
    std::unique_ptr<CameraService> m_camera;
    std::unique_ptr<ClipboardService> m_clipboard;
    std::unique_ptr<ClipboardShareSheet> m_shareSheet;
};
