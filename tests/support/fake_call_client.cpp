/*
 * Provides a fake call client and its rooms. The client holds the script: connect error, connect
 * holding, device errors, the local participant and the participants already present. It also
 * holds a shared log, where each room writes its calls with a "roomN" prefix. A room tracks its
 * connection state, local and remote participants and attached video sinks. It emits the CallRoom
 * signals both for API calls and for server-side events the test triggers. connectToRoom may wait
 * on the room's connect gate, which openConnects() or release() opens.
 */
#include "fake_call_client.h"

#include "utils/signal_awaiter.h"

#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <QVideoSink>

namespace {

const QString microphoneSid = QStringLiteral("TR_local_mic");
const QString cameraSid = QStringLiteral("TR_local_cam");
const QString cameraTrack = QStringLiteral("local-camera");

QString onOff(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

// createRoom passes the count of rooms plus one, so names run "room1", "room2" and so on. m_local
// is a copy, so later changes to client.local do not reach existing rooms.
FakeCallRoom::FakeCallRoom(FakeCallClient &client, int number)
    : m_client(client), m_name(QStringLiteral("room%1").arg(number)), m_local(client.local)
{}

void FakeCallRoom::prepare(const QString &serverUrl)
{
    record(QStringLiteral("prepare %1").arg(serverUrl));
}

QCoro::Task<QString> FakeCallRoom::connectToRoom(QString serverUrl, QString token)
{
    // The room may be destroyed while the connect waits; the QPointer then reads null. The client
    // pointer is used without a check, so the client must outlive the connect.
    QPointer<FakeCallRoom> self(this);
    FakeCallClient *client = &m_client;
    record(QStringLiteral("connectToRoom %1 %2").arg(serverUrl, token));
    setState(ConnectionState::Connecting);
    // A gate opened earlier skips the wait, since connectGateOpened fires only once per room.
    if (client->holdConnects && !m_gateOpen)
        co_await awaitSignal(this, &FakeCallRoom::connectGateOpened);
    // The count is raised before the release check, so connects of released or destroyed rooms
    // count as finished too.
    ++client->finishedConnects;
    if (!self || self->m_released)
        co_return QStringLiteral("Raum freigegeben");
    if (!client->connectError.isEmpty()) {
        self->setState(ConnectionState::Disconnected);
        co_return client->connectError;
    }
    // The remote participants become the client's present list as it stands when the connect
    // finishes.
    self->m_remote = client->present;
    self->m_joined = true;
    self->setState(ConnectionState::Connected);
    co_return QString();
}

void FakeCallRoom::disconnectFromRoom()
{
    record(QStringLiteral("disconnectFromRoom"));
    // A repeated disconnect only logs. Otherwise disconnected is queued, so it reaches listeners
    // after this call returns.
    if (m_state == ConnectionState::Disconnected)
        return;
    setState(ConnectionState::Disconnected);
    m_joined = false;
    QMetaObject::invokeMethod(this, &CallRoom::disconnected, Qt::QueuedConnection);
}

void FakeCallRoom::release()
{
    record(QStringLiteral("release"));
    if (m_released)
        return;
    m_released = true;
    m_joined = false;
    // The state is set directly rather than through setState, so release emits no
    // connectionStateChanged.
    m_state = ConnectionState::Disconnected;
    // A connect still waiting ends as a failure.
    openConnectGate();
}

void FakeCallRoom::openConnectGate()
{
    // Opening is idempotent: connectGateOpened fires at most once per room.
    if (m_gateOpen)
        return;
    m_gateOpen = true;
    emit connectGateOpened();
}

std::optional<CallParticipant> FakeCallRoom::localParticipant() const
{
    // The local participant is reported only while joined.
    if (!m_joined)
        return std::nullopt;
    return m_local;
}

QCoro::Task<QString> FakeCallRoom::setMicrophoneEnabled(bool enabled)
{
    record(QStringLiteral("setMicrophoneEnabled ") + onOff(enabled));
    // A scripted error is returned without touching any track.
    if (!m_client.microphoneError.isEmpty())
        co_return QString(m_client.microphoneError);
    // The first enable publishes a new unmuted track, and a disable with no track does nothing.
    // Later calls mute or unmute the first audio track and emit the matching signal.
    if (m_local.audio.isEmpty()) {
        if (enabled) {
            m_local.audio.append({microphoneSid, false, QStringLiteral("local-microphone")});
            emit localTrackPublished(microphoneSid);
        }
        co_return QString();
    }
    m_local.audio.first().muted = !enabled;
    if (enabled)
        emit trackUnmuted(m_local.identity, microphoneSid);
    else
        emit trackMuted(m_local.identity, microphoneSid);
    co_return QString();
}

QCoro::Task<QString> FakeCallRoom::setCameraEnabled(bool enabled)
{
    record(QStringLiteral("setCameraEnabled ") + onOff(enabled));
    if (!m_client.cameraError.isEmpty())
        co_return QString(m_client.cameraError);
    // The camera track is published or removed whole; a call that matches the current state emits
    // nothing.
    if (enabled && m_local.video.isEmpty()) {
        m_local.video.append({cameraSid, false, cameraTrack});
        emit localTrackPublished(cameraSid);
    } else if (!enabled && !m_local.video.isEmpty()) {
        m_local.video.clear();
        emit localTrackUnpublished(cameraSid);
    }
    co_return QString();
}

void FakeCallRoom::attachVideo(const QString &trackId, QObject *sink)
{
    record(QStringLiteral("attachVideo ") + trackId);
    // The same sink can be attached twice, and detachVideo's removeAll drops every copy.
    m_sinks[trackId].append(QPointer<QObject>(sink));
}

void FakeCallRoom::detachVideo(const QString &trackId, QObject *sink)
{
    record(QStringLiteral("detachVideo ") + trackId);
    m_sinks[trackId].removeAll(QPointer<QObject>(sink));
}

void FakeCallRoom::join(const CallParticipant &participant)
{
    m_remote.append(participant);
    emit participantConnected(participant.identity);
}

void FakeCallRoom::leave(const QString &identity)
{
    // participantDisconnected is emitted even when no participant had that identity.
    m_remote.removeIf([&](const CallParticipant &entry) { return entry.identity == identity; });
    emit participantDisconnected(identity);
}

void FakeCallRoom::setRemoteMuted(const QString &identity, bool muted)
{
    CallParticipant *participant = remote(identity);
    // An unknown identity is ignored; a known one gets one signal per audio publication.
    if (!participant)
        return;
    for (CallTrackPublication &publication : participant->audio) {
        publication.muted = muted;
        if (muted)
            emit trackMuted(identity, publication.sid);
        else
            emit trackUnmuted(identity, publication.sid);
    }
}

void FakeCallRoom::setSpeakers(const QStringList &identities)
{
    // Every flag is set from the list, so anyone not listed stops speaking.
    m_local.speaking = identities.contains(m_local.identity);
    for (CallParticipant &participant : m_remote)
        participant.speaking = identities.contains(participant.identity);
    emit activeSpeakersChanged(identities);
}

QString FakeCallRoom::publishRemoteVideo(const QString &identity)
{
    CallParticipant *participant = remote(identity);
    if (!participant)
        return {};
    // For identity "bob", the sid is "TR_cam_bob" and the track id is "video-bob"; any earlier
    // video of that participant is replaced.
    const QString sid = QStringLiteral("TR_cam_") + identity;
    const QString trackId = QStringLiteral("video-") + identity;
    participant->video = {{sid, false, trackId}};
    emit trackSubscribed(identity, sid);
    return trackId;
}

void FakeCallRoom::unpublishRemoteVideo(const QString &identity)
{
    CallParticipant *participant = remote(identity);
    if (!participant || participant->video.isEmpty())
        return;
    const QString sid = participant->video.first().sid;
    participant->video.clear();
    emit trackUnsubscribed(identity, sid);
}

void FakeCallRoom::sendFrame(const QString &trackId, QSize size, QColor colour)
{
    // The frame is filled row by row, stepping by bytesPerLine because rows may be padded, with 4
    // RGBA bytes per pixel and full alpha. If mapping fails, the frame is sent unfilled.
    QVideoFrame frame(QVideoFrameFormat(size, QVideoFrameFormat::Format_RGBA8888));
    if (frame.map(QVideoFrame::WriteOnly)) {
        const uchar pixel[4] = {uchar(colour.red()), uchar(colour.green()), uchar(colour.blue()), 255};
        for (int y = 0; y < size.height(); ++y) {
            uchar *line = frame.bits(0) + y * frame.bytesPerLine(0);
            for (int x = 0; x < size.width(); ++x)
                std::copy(pixel, pixel + 4, line + x * 4);
        }
        frame.unmap();
    }
    // Sinks that are gone, or that are not QVideoSinks, fail the qobject_cast and are skipped.
    for (const QPointer<QObject> &sink : m_sinks.value(trackId)) {
        if (auto *videoSink = qobject_cast<QVideoSink *>(sink.data()))
            videoSink->setVideoFrame(frame);
    }
}

void FakeCallRoom::serverDisconnect()
{
    // Unlike disconnectFromRoom, this always queues disconnected, even when already disconnected;
    // connectionStateChanged fires only on an actual change.
    m_joined = false;
    setState(ConnectionState::Disconnected);
    QMetaObject::invokeMethod(this, &CallRoom::disconnected, Qt::QueuedConnection);
}

bool FakeCallRoom::microphoneLive() const
{
    // Live means joined, with a first audio track that is not muted.
    return m_joined && !m_local.audio.isEmpty() && !m_local.audio.first().muted;
}

void FakeCallRoom::record(const QString &call)
{
    m_client.calls.append(m_name + QLatin1Char(' ') + call);
}

void FakeCallRoom::setState(ConnectionState state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit connectionStateChanged();
}

CallParticipant *FakeCallRoom::remote(const QString &identity)
{
    for (CallParticipant &participant : m_remote) {
        if (participant.identity == identity)
            return &participant;
    }
    return nullptr;
}

CallRoom *FakeCallClient::createRoom()
{
    // The client keeps only a QPointer to the room, so destroyed rooms show up as null entries.
    auto *room = new FakeCallRoom(*this, int(rooms.size()) + 1);
    rooms.append(room);
    calls.append(QStringLiteral("createRoom"));
    return room;
}

void FakeCallClient::openConnects()
{
    holdConnects = false;
    // Clearing holdConnects lets later connects pass straight through; destroyed rooms are
    // skipped.
    for (const QPointer<FakeCallRoom> &room : std::as_const(rooms)) {
        if (room)
            room->openConnectGate();
    }
}

int FakeCallClient::connectedRooms() const
{
    int count = 0;
    for (const QPointer<FakeCallRoom> &room : rooms) {
        // Destroyed rooms, released rooms and rooms in any state other than Connected are not
        // counted.
        if (room && !room->released() && room->connectionState() == CallRoom::ConnectionState::Connected)
            ++count;
    }
    return count;
}
