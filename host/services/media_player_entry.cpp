/*
 * Exports the C-linkage factories that the host resolves by name from the media player library;
 * each returns a new Qt Multimedia object with no parent.
 */
#include "services/media_player_entry.h"

#include "platform/transcoder.h"
#include "services/camera_qr_scanner.h"
#include "services/media_audio_playback.h"
#include "services/media_audio_recording.h"
#include "services/media_camera.h"
#include "services/media_sound_effect_player.h"
#include "services/media_video_playback.h"

extern "C" Q_DECL_EXPORT SoundEffectPlayer *lumtraCreateSoundEffectPlayer()
{
    return new MediaSoundEffectPlayer;
}

extern "C" Q_DECL_EXPORT AudioPlayback *lumtraCreateAudioPlayback()
{
    return new MediaAudioPlayback;
}

extern "C" Q_DECL_EXPORT VideoPlayback *lumtraCreateVideoPlayback()
{
    return new MediaVideoPlayback;
}

extern "C" Q_DECL_EXPORT QrCodeScanner *lumtraCreateQrCodeScanner()
{
    return new CameraQrScanner;
}

extern "C" Q_DECL_EXPORT Camera *lumtraCreateCamera()
{
    return new MediaCamera;
}

// The raw pointer becomes a QPointer, so the recording sees null if the transcoder is destroyed
// first.
extern "C" Q_DECL_EXPORT AudioRecording *lumtraCreateAudioRecording(Transcoder *transcoder)
{
    return new MediaAudioRecording(transcoder);
}
