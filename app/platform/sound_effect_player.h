#pragma once

#include "platform/platform_export.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

// Plays one short sound asset at a time. It mixes with whatever else plays: it ignores audio
// interruptions and never takes the system's audio focus, so the radio keeps going.
class LUMTRA_PLATFORM_EXPORT SoundEffectPlayer : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Loads an asset shipped with the application, named by its path ("assets/audio/typing/1.ogg"),
    // and finishes once it can play. Gives the reason it could not, empty when loaded.
    virtual QCoro::Task<QString> load(QString assetPath) = 0;
    // Repeats the clip without end while playing.
    virtual void setLooping(bool looping) = 0;
    // From 0 (silent) to 1.
    virtual void setVolume(double volume) = 0;
    virtual void seekToStart() = 0;
    // Starts playback and returns at once; a failure to play is silent.
    virtual void play() = 0;
    virtual void stop() = 0;
};
