#pragma once

#include <QFunctionPointer>

class AudioPlayback;
class AudioRecording;
class Camera;
class QrCodeScanner;
class SoundEffectPlayer;
class Transcoder;
class VideoPlayback;

// The entries of the media player library, which the host's players load by name with their
// first player: Qt Multimedia and the audio libraries below it stay out of the start.
using CreateSoundEffectPlayer = SoundEffectPlayer *(*)();
using CreateAudioPlayback = AudioPlayback *(*)();
using CreateVideoPlayback = VideoPlayback *(*)();
using CreateQrCodeScanner = QrCodeScanner *(*)();
using CreateCamera = Camera *(*)();
// The recording encodes with `transcoder` when it stops.
using CreateAudioRecording = AudioRecording *(*)(Transcoder *transcoder);
inline constexpr char mediaPlayerLibrary[] = "lumtra_media_players";
inline constexpr char soundPlayerEntry[] = "lumtraCreateSoundEffectPlayer";
inline constexpr char audioPlaybackEntry[] = "lumtraCreateAudioPlayback";
inline constexpr char videoPlaybackEntry[] = "lumtraCreateVideoPlayback";
inline constexpr char qrCodeScannerEntry[] = "lumtraCreateQrCodeScanner";
inline constexpr char cameraEntry[] = "lumtraCreateCamera";
inline constexpr char audioRecordingEntry[] = "lumtraCreateAudioRecording";

// The entry from the library beside the executable; null, with the reason logged under `tag`,
// when it does not load.
QFunctionPointer resolveMediaPlayerEntry(const char *entry, const char *tag);
