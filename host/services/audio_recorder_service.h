#pragma once

#include "platform/audio_recorder.h"
#include "services/media_player_entry.h"

#include <QPointer>

// Voice recorders on Qt Multimedia, loaded with the first one from the media player library.
// They encode what they recorded with `transcoder`.
class AudioRecorderService : public AudioRecorder
{
    Q_OBJECT
public:
    explicit AudioRecorderService(QPointer<Transcoder> transcoder, QObject *parent = nullptr);

    std::unique_ptr<AudioRecording> createRecording() override;

private:
    QPointer<Transcoder> m_transcoder;
    CreateAudioRecording m_create = nullptr;
};
