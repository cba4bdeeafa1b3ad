#pragma once

#include "platform/audio_recorder.h"

#include <QAudioFormat>
#include <QStringList>

// The raw samples a voice recording is captured in: 16-bit, at the options' rate and channels.
QAudioFormat voiceCaptureFormat(const RecordingOptions &options);

// FFmpeg's arguments that turn the captured samples at `pcmPath` (as `voiceCaptureFormat` gives
// them) into AAC-LC at the options' bit rate in the .m4a file `m4aPath`.
QStringList voiceEncodingArguments(const QString &pcmPath, const QString &m4aPath,
                                   const RecordingOptions &options);
