#pragma once

#include <QFunctionPointer>

class AudioPlayback;
class QrCodeScanner;
class SoundEffectPlayer;
class VideoPlayback;

// The entries of the media player library, which the host's players load by name with their
// first player: Qt Multimedia and the audio libraries below it stay out of the start.
using CreateSoundEffectPlayer = SoundEffectPlayer *(*)();
using CreateAudioPlayback = AudioPlayback *(*)();
using CreateVideoPlayback = VideoPlayback *(*)();
using CreateQrCodeScanner = QrCodeScanner *(*)();
inline constexpr char mediaPlayerLibrary[] = "lumtra_media_players";
inline constexpr char soundPlayerEntry[] = "lumtraCreateSoundEffectPlayer";
inline constexpr char audioPlaybackEntry[] = "lumtraCreateAudioPlayback";
inline constexpr char videoPlaybackEntry[] = "lumtraCreateVideoPlayback";
inline constexpr char qrCodeScannerEntry[] = "lumtraCreateQrCodeScanner";

// The entry from the library beside the executable; null, with the reason logged under `tag`,
// when it does not load.
QFunctionPointer resolveMediaPlayerEntry(const char *entry, const char *tag);
