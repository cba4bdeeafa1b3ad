#pragma once

#include "platform/platform_export.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QUrl>

// Plays one network audio stream. Every request of the stream carries the User-Agent the player
// was made with. State changes arrive on the UI thread through `stateChanged`.
class LUMTRA_PLATFORM_EXPORT AudioStreamPlayer : public QObject
{
    Q_OBJECT
public:
    enum class ProcessingState {
        Idle,
        Loading,
        // Playback waits for more data.
        Buffering,
        Ready,
        // The stream ended.
        Completed,
    };
    Q_ENUM(ProcessingState)

    using QObject::QObject;

    // Opens `url` and finishes once it can play; gives the reason it cannot, empty when ready.
    // A newer source or `clearSource` ends an open in progress with a reason.
    virtual QCoro::Task<QString> setSource(QUrl url) = 0;
    // Plays the source it has; nothing without one.
    virtual void play() = 0;
    virtual void pause() = 0;
    // Stops and keeps the source: a later `play` opens it again.
    virtual void stop() = 0;
    // Stops and forgets the source.
    virtual void clearSource() = 0;

    // Whether it should be playing: true from `play` until a pause, stop, end or failure, also
    // while loading or buffering.
    virtual bool playing() const = 0;
    virtual ProcessingState processingState() const = 0;

signals:
    void stateChanged();
};
