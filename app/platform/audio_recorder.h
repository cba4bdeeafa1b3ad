#pragma once

#include "platform/platform_service.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

// How a voice recording is made: AAC-LC in an .m4a file, with no automatic gain, echo
// cancellation or noise suppression; everything not listed is the platform's choice.
struct RecordingOptions
{
    int bitRate = 64000;
    int sampleRate = 44100;
    int channels = 2;
    // How often the current level is reported.
    std::chrono::milliseconds levelInterval{100};
};

// One recorder of a page. Destroying it ends a running recording and discards it.
class LUMTRA_PLATFORM_EXPORT AudioRecording : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Whether there is a microphone that may be recorded (the platform may ask the user).
    virtual QCoro::Task<bool> hasPermission() = 0;
    // Starts recording into `path`; false when the recording could not start.
    virtual QCoro::Task<bool> start(RecordingOptions options, QString path) = 0;
    // Ends the recording: the path of the finished file, or none when there is none.
    virtual QCoro::Task<std::optional<QString>> stop() = 0;
    // Ends the recording and deletes what was recorded.
    virtual QCoro::Task<> cancel() = 0;

signals:
    // While recording, every `levelInterval`: the current level in dBFS (0 is full scale).
    void levelMeasured(double dbfs);
};

// Makes the recorders of voice messages.
class LUMTRA_PLATFORM_EXPORT AudioRecorder : public PlatformService
{
    Q_OBJECT
public:
    static constexpr const char *serviceName = "audio_recorder";

    using PlatformService::PlatformService;

    // Null when the platform cannot record.
    virtual std::unique_ptr<AudioRecording> createRecording() = 0;
};
