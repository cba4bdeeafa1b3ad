#pragma once

#include "platform/platform_service.h"

#include <QCoroTask>
#include <QObject>
#include <QUrl>

#include <memory>

// One video player drawing into a view's video sink.
class LUMTRA_PLATFORM_EXPORT VideoPlayback : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Sets the source and finishes once it is ready: true when it loaded, false when it cannot.
    virtual QCoro::Task<bool> load(QUrl source) = 0;
    // The view's video output; passed as a plain object, frames never cross.
    virtual void setVideoSink(QObject *sink) = 0;
    virtual qint64 durationMs() const = 0;
    virtual qint64 positionMs() const = 0;
    // The part loaded ahead, 0..1 of the duration.
    virtual double bufferedFraction() const = 0;
    virtual bool isPlaying() const = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void seek(qint64 positionMs) = 0;

signals:
    // Position, buffering or play state moved.
    void changed();
};

// Makes video players for the media gallery.
class LUMTRA_PLATFORM_EXPORT VideoPlayer : public PlatformService
{
    Q_OBJECT
public:
    static constexpr const char *serviceName = "video_player";

    using PlatformService::PlatformService;

    // Null when the platform cannot play video.
    virtual std::unique_ptr<VideoPlayback> createPlayback() = 0;
};
