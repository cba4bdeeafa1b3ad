#pragma once

#include "platform/platform_service.h"

#include <QCoroTask>
#include <QObject>
#include <QUrl>

#include <memory>
#include <optional>

// One audio player: a local file or a web address, played, paused and sought.
class LUMTRA_PLATFORM_EXPORT AudioPlayback : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Sets the source and finishes once it is ready: true when it loaded, false when it cannot.
    virtual QCoro::Task<bool> load(QUrl source) = 0;
    // None while unknown.
    virtual std::optional<qint64> durationMs() const = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void seek(qint64 positionMs) = 0;

signals:
    void positionChanged(qint64 positionMs);
    // `completed`: playback reached the end.
    void stateChanged(bool playing, bool completed);
};

// Makes audio players for voice and audio messages; each plays independently of the others and
// of the radio.
class LUMTRA_PLATFORM_EXPORT AudioPlayer : public PlatformService
{
    Q_OBJECT
public:
    static constexpr const char *serviceName = "audio_player";

    using PlatformService::PlatformService;

    // Null when the platform cannot play audio.
    virtual std::unique_ptr<AudioPlayback> createPlayback() = 0;
};
