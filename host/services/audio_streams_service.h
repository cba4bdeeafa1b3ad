#pragma once

#include "platform/audio_streams.h"

#include <chrono>

// Stream players on GStreamer, loaded with the first stream from the stream player library
// beside the executable.
class AudioStreamsService : public AudioStreams
{
    Q_OBJECT
public:
    struct Options
    {
        // A GStreamer bin description of the audio output.
        QString sink = QStringLiteral("autoaudiosink");
        std::chrono::seconds silenceLimit{15};
    };

    explicit AudioStreamsService(Options options);

    std::unique_ptr<AudioStreamPlayer> createPlayer(QString userAgent) override;

private:
    Options m_options;
};
