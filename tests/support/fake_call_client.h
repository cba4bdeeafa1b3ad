#pragma once

#include "platform/call_client.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSize>
#include <QStringList>

class FakeCallClient;

// A room that does what its client's script says and what the test tells it; every call lands in
// the client's `calls`.
class FakeCallRoom : public CallRoom
{
    Q_OBJECT
public:
    FakeCallRoom(FakeCallClient &client, int number);

    void prepare(const QString &serverUrl) override;
    QCoro::Task<QString> connectToRoom(QString serverUrl, QString token) override;
    void disconnectFromRoom() override;
    void release() override;
    ConnectionState connectionState() const override { return m_state; }
    std::optional<CallParticipant> localParticipant() const override;
    QList<CallParticipant> remoteParticipants() const override { return m_remote; }
    QCoro::Task<QString> setMicrophoneEnabled(bool enabled) override;
    QCoro::Task<QString> setCameraEnabled(bool enabled) override;
    void attachVideo(const QString &trackId, QObject *sink) override;
    void detachVideo(const QString &trackId, QObject *sink) override;

    // Scripted events, as the server would cause them.
    void join(const CallParticipant &participant);
    void leave(const QString &identity);
    void setRemoteMuted(const QString &identity, bool muted);
    void setSpeakers(const QStringList &identities);
    // Publishes a subscribed camera track for the participant and returns its track id.
    QString publishRemoteVideo(const QString &identity);
    void unpublishRemoteVideo(const QString &identity);
    // Shows one frame of `size` in one colour in every sink attached to the track.
    void sendFrame(const QString &trackId, QSize size, QColor colour = Qt::darkGray);
    void serverDisconnect();

    // Lets a held connect go on; once per room.
    void openConnectGate();

    bool released() const { return m_released; }
    bool microphoneLive() const;
    int sinkCount(const QString &trackId) const { return int(m_sinks.value(trackId).size()); }

signals:
    void connectGateOpened();

private:
    void record(const QString &call);
    void setState(ConnectionState state);
    CallParticipant *remote(const QString &identity);

    FakeCallClient &m_client;
    QString m_name;
    ConnectionState m_state = ConnectionState::Disconnected;
    bool m_joined = false;
    bool m_released = false;
    bool m_gateOpen = false;
    CallParticipant m_local;
    QList<CallParticipant> m_remote;
    QHash<QString, QList<QPointer<QObject>>> m_sinks;
};

// A call client steered by the test: how connects end, who is already in the room, which device
// switches fail. It keeps every room it made and every call they received.
class FakeCallClient : public CallClient
{
    Q_OBJECT
public:
    using CallClient::CallClient;

    CallRoom *createRoom() override;

    // Empty: connects succeed.
    QString connectError;
    // Connects wait until `openConnects()` (or the room's release, which fails them).
    bool holdConnects = false;
    QString microphoneError;
    QString cameraError;
    CallParticipant local{QStringLiteral("me"), QStringLiteral("Alice"), false, {}, {}};
    // Present in every room when its connect finishes.
    QList<CallParticipant> present;

    // "room1 prepare <url>", "room1 connectToRoom <url> <token>", "room1 setMicrophoneEnabled true",
    // "room1 release", ...
    QStringList calls;
    QList<QPointer<FakeCallRoom>> rooms;
    // Connects that have given their answer.
    int finishedConnects = 0;

    void openConnects();

    FakeCallRoom *lastRoom() const { return rooms.isEmpty() ? nullptr : rooms.last().data(); }
    // Rooms still alive, joined and not released.
    int connectedRooms() const;
};
