#pragma once

#include "platform/platform_export.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

// One published audio or video track of a participant.
struct CallTrackPublication
{
    QString sid;
    bool muted = false;
    // What `attachVideo` takes; empty for a remote track not yet subscribed.
    QString trackId;

    bool operator==(const CallTrackPublication &) const = default;
};

// One participant as the room sees it now.
struct CallParticipant
{
    QString identity;
    QString name;
    bool speaking = false;
    QList<CallTrackPublication> audio;
    QList<CallTrackPublication> video;

    bool operator==(const CallParticipant &) const = default;
};

// One voice and video call room, made per join with default options; remote tracks are
// subscribed on their own. The service behind it owns the devices (microphone with echo
// cancelling, camera, playout) and never ignores a TLS error. No text it gives holds the token or
// the query of the server URL. Signals arrive on the UI thread.
class LUMTRA_PLATFORM_EXPORT CallRoom : public QObject
{
    Q_OBJECT
public:
    enum class ConnectionState { Connecting, Connected, Reconnecting, Disconnected };
    Q_ENUM(ConnectionState)

    using QObject::QObject;

    // Gets ready, ahead of a join, for a connect to `serverUrl`: whatever the connect would start
    // first, so that the join itself is quick. Nothing is captured and no room is entered; `release`
    // lets it go. A room with nothing to get ready does nothing.
    virtual void prepare(const QString &serverUrl) { Q_UNUSED(serverUrl); }
    // Finishes once joined, with those already in the room present: empty, or the failure's text.
    virtual QCoro::Task<QString> connectToRoom(QString serverUrl, QString token) = 0;
    // Returns at once; `disconnected` follows, queued. (`disconnect` would hide QObject's.)
    virtual void disconnectFromRoom() = 0;
    // Lets go of the room's devices and connection; safe to call again, also right after a
    // disconnect.
    virtual void release() = 0;

    // Reconnects after a transient loss stay inside the service; only `disconnected` ends the room.
    virtual ConnectionState connectionState() const = 0;
    // None before the room is joined.
    virtual std::optional<CallParticipant> localParticipant() const = 0;
    // In the order they joined.
    virtual QList<CallParticipant> remoteParticipants() const = 0;

    // Empty, or the failure's text. The first "on" publishes the track, later ones unmute it;
    // "off" mutes it (the camera may unpublish).
    virtual QCoro::Task<QString> setMicrophoneEnabled(bool enabled) = 0;
    virtual QCoro::Task<QString> setCameraEnabled(bool enabled) = 0;

    // Shows a local or remote video track in `sink`, a video output's sink; a track may show in
    // several sinks at once.
    virtual void attachVideo(const QString &trackId, QObject *sink) = 0;
    virtual void detachVideo(const QString &trackId, QObject *sink) = 0;

signals:
    void connectionStateChanged();
    void participantConnected(const QString &identity);
    void participantDisconnected(const QString &identity);
    void trackMuted(const QString &identity, const QString &sid);
    void trackUnmuted(const QString &identity, const QString &sid);
    void trackSubscribed(const QString &identity, const QString &sid);
    void trackUnsubscribed(const QString &identity, const QString &sid);
    void localTrackPublished(const QString &sid);
    void localTrackUnpublished(const QString &sid);
    void activeSpeakersChanged(const QStringList &identities);
    void disconnected();
};
