/*
 * Creates voice recordings through a factory looked up in the media player library and handed the
 * transcoder.
 */
#include "services/audio_recorder_service.h"

#include "platform/transcoder.h"

AudioRecorderService::AudioRecorderService(QPointer<Transcoder> transcoder, QObject *parent)
    : AudioRecorder(parent), m_transcoder(std::move(transcoder))
{}

std::unique_ptr<AudioRecording> AudioRecorderService::createRecording()
{
    // The lookup is kept once it succeeds. While it fails, each call tries again and returns null.
    if (!m_create)
        m_create = reinterpret_cast<CreateAudioRecording>(
            resolveMediaPlayerEntry(audioRecordingEntry, "AudioRecording"));
    return std::unique_ptr<AudioRecording>(m_create ? m_create(m_transcoder.data()) : nullptr);
}
