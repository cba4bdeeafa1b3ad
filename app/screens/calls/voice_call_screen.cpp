/*
 * Drives a chat's call page. Before joining, it shows the lobby list requested from the chat
 * service; in a call, it mirrors a call room's participants into badges and laid-out video tiles.
 * start adopts the session's held room for this chat, or prepares a fresh room for a later join.
 * runJoin fetches a token, connects, enables the microphone and hands the room to the session to
 * hold. Room signals go through a listener object that is dropped on minimize, close or room
 * change. m_closed and QPointer checks end coroutines that resume after the page closed or was
 * destroyed.
 */
#include "screens/calls/voice_call_screen.h"

#include "models/voice_participants_event.h"
#include "navigation/snack_bar_host.h"
#include "platform/call_client.h"
#include "platform/platform_registry.h"
#include "services/chat/chat_service.h"
#include "utils/one_shot_timer.h"

#include <QDebug>

namespace {

const QString unknownName = QStringLiteral("Unbekannt");
const QString ownFallbackName = QStringLiteral("Du");

// An empty list of publications gives false.
bool anyMuted(const QList<CallTrackPublication> &publications)
{
    return std::any_of(publications.begin(), publications.end(),
                       [](const CallTrackPublication &publication) { return publication.muted; });
}

// An absent value becomes an invalid QVariant, which QML sees as undefined.
QVariant optionalText(const std::optional<QString> &value)
{
    return value ? QVariant(*value) : QVariant();
}

} // namespace

VoiceCallScreenState::VoiceCallScreenState(Dependencies deps, CallPageRequest request, QObject *parent)
    : CallPage(parent), m_deps(std::move(deps)), m_request(std::move(request)),
      m_lobbyTimer(m_deps.makeTimer()), m_controlsTimer(m_deps.makeTimer())
{
    // Ends the lobby's loading state even when no answer arrived, but only on a shown page.
    connect(m_lobbyTimer.get(), &OneShotTimer::timeout, this, [this] {
        if (shown() && m_lobbyLoading) {
            m_lobbyLoading = false;
            emit lobbyChanged();
        }
    });
    // Hides the call controls once the delay started by pointerActivity runs out.
    connect(m_controlsTimer.get(), &OneShotTimer::timeout, this, [this] {
        if (shown() && m_controlsVisible) {
            m_controlsVisible = false;
            emit controlsVisibleChanged();
        }
    });
}

VoiceCallScreenState::~VoiceCallScreenState()
{
    // Runs the same teardown as an explicit close; close returns at once if it already ran.
    close();
}

void VoiceCallScreenState::start()
{
    // Lobby answers arrive through this signal; close disconnects it again.
    connect(&m_deps.chat, &ChatService::onVoiceParticipants, this,
            &VoiceCallScreenState::handleVoiceParticipants);
    OngoingVoiceCallSession &session = m_deps.session;
    // The session already holds this chat's room, as after a minimize: the page takes it back,
    // removes the card and shows it joined without connecting again.
    if (session.room() && session.chatId() == m_request.chatId) {
        session.removeCard();
        bindRoom(session.room());
        readLocalFlags();
        m_inCall = true;
        m_connecting = false;
        rebuildParticipants();
        emit callChanged();
    }
    // After adopting a room, m_inCall is true, so prepareRoom returns at once.
    prepareRoom();
    requestVoiceList();
}

void VoiceCallScreenState::prepareRoom()
{
    // At most one prepared room exists, and none is made while in a call, while connecting or
    // without a call client.
    if (!shown() || m_inCall || m_connecting || m_preparedRoom || !m_deps.calls)
        return;
    // Signed out (a sign-out hangs up the shown call): no join will follow.
    if (!m_deps.session.signedIn())
        return;
    // runJoin takes this room instead of creating one at join time.
    m_preparedRoom = m_deps.calls->createRoom();
    m_preparedRoom->prepare(m_deps.callServerUrl);
}

void VoiceCallScreenState::releasePreparedRoom()
{
    // Cleared before the release, so a second call finds nothing to release.
    CallRoom *room = std::exchange(m_preparedRoom, nullptr);
    if (!room)
        return;
    room->release();
    room->deleteLater();
}

void VoiceCallScreenState::handleVoiceParticipants(const VoiceParticipantsEvent &update)
{
    // The signal carries answers for every chat; those for other chats are ignored.
    if (!shown() || update.chatId != m_request.chatId)
        return;
    QList<VoiceCallParticipant> list;
    for (const VoiceParticipant &entry : update.participants) {
        VoiceCallParticipant participant;
        participant.identity = entry.identity;
        // Lobby entries only get identity and name; the other fields keep their defaults.
        participant.name = entry.name.isEmpty() ? unknownName : entry.name;
        list.append(participant);
    }
    m_lobbyParticipants = list;
    m_lobbyLoading = false;
    emit lobbyChanged();
}

void VoiceCallScreenState::requestVoiceList()
{
    if (!shown())
        return;
    // A fresh request is sent on every call, even while an earlier one is still pending.
    m_deps.chat.requestVoiceParticipants(m_request.chatId);
    // The earliest pending check wins; a later one could only repeat it.
    if (!m_lobbyTimer->isActive())
        m_lobbyTimer->start(lobbyFallback);
}

void VoiceCallScreenState::join()
{
    // A join already under way is not started twice, and a signed-out member gets no join.
    if (m_connecting || !m_deps.session.signedIn())
        return;
    runJoin();
}

QCoro::Task<> VoiceCallScreenState::runJoin()
{
    // The page may be destroyed while suspended; self tells after each co_await whether it still
    // exists.
    QPointer<VoiceCallScreenState> self(this);
    m_connecting = true;
    emit callChanged();

    // One call at a time: another chat's held call ends before this one starts.
    OngoingVoiceCallSession &session = m_deps.session;
    if (session.room() && session.chatId() != m_request.chatId)
        session.hardEndCall();

    const QString chatId = m_request.chatId;
    const ApiResult<QString> answer = co_await session.roomToken(chatId, m_deps.tokenDeadline);
    if (!self || self->m_closed)
        co_return;

    // error holds the first failure, and each later step runs only while it is empty.
    QString error = answer.ok() ? QString() : answer.error();
    const QString token = answer.ok() ? answer.value() : QString();

    CallRoom *room = nullptr;
    if (error.isEmpty()) {
        if (!self->m_deps.calls) {
            error = PlatformRegistry::missingServiceError(QString::fromLatin1(CallClient::serviceName));
        } else {
            // The prepared room is used when there is one. The page owns the room until the
            // session holds it, so endOwnRoom can tear it down on a failed connect.
            room = std::exchange(self->m_preparedRoom, nullptr);
            if (!room)
                room = self->m_deps.calls->createRoom();
            self->m_ownsRoom = true;
            self->bindRoom(room);
        }
    }
    if (room) {
        const QString serverUrl = self->m_deps.callServerUrl;
        // The room was bound before connecting, so a disconnect during the connect already reaches
        // roomDisconnected.
        const QString connectError = co_await room->connectToRoom(serverUrl, token);
        // A page closed meanwhile has let its room go.
        if (!self || self->m_closed)
            co_return;
        if (!connectError.isEmpty()) {
            qDebug().noquote() << "[VoiceCall] room.connect() Fehler:" << connectError;
            self->endOwnRoom();
            error = connectError;
        } else if (self->m_room.data() != room) {
            self->m_connecting = false;
            emit self->callChanged();
            self->prepareRoom();
            co_return;
        }
    }
    // A failed token, a missing call client or a failed connect all end here: the page stays in
    // the lobby, shows the error and prepares a new room.
    if (!error.isEmpty()) {
        self->m_connecting = false;
        emit self->callChanged();
        self->m_deps.snackBars.show(QStringLiteral("Verbindungsfehler: ") + error, true);
        self->prepareRoom();
        co_return;
    }

    // Without a microphone the call goes on.
    co_await room->setMicrophoneEnabled(true);
    if (!self || self->m_closed)
        co_return;
    // The room ended while it was being joined; the page already shows the lobby.
    if (self->m_room.data() != room) {
        self->m_connecting = false;
        emit self->callChanged();
        self->prepareRoom();
        co_return;
    }
    // Only from here on does the session hold the room; m_ownsRoom turns false, so close and
    // roomDisconnected go through the session instead of ending the room themselves.
    self->m_inCall = true;
    self->m_connecting = false;
    self->m_minimized = false;
    self->readLocalFlags();
    self->m_ownsRoom = false;
    self->m_deps.session.hold(room, self->m_request);
    self->rebuildParticipants();
    emit self->callChanged();
    self->requestVoiceList();
}

void VoiceCallScreenState::bindRoom(CallRoom *room)
{
    // Connections to an earlier room are cut first by dropping their listener.
    releaseListener();
    m_room = room;
    if (!room)
        return;
    // Every connection below uses the listener as its context, so resetting it cuts them all at
    // once without touching the room's other connections.
    m_roomListener = std::make_unique<QObject>();
    QObject *listener = m_roomListener.get();
    const auto changedParticipants = [this] {
        if (!shown())
            return;
        rebuildParticipants();
        requestVoiceList();
    };
    // Joins, leaves and track changes rebuild the lists and ask again for the voice list, but only
    // on a shown page.
    for (auto signal : {&CallRoom::participantConnected, &CallRoom::participantDisconnected})
        connect(room, signal, listener, changedParticipants);
    for (auto signal : {&CallRoom::trackMuted, &CallRoom::trackUnmuted, &CallRoom::trackSubscribed,
                        &CallRoom::trackUnsubscribed})
        connect(room, signal, listener, changedParticipants);
    // The call server may mute the member's own tracks: the bar shows what the room holds.
    for (auto signal : {&CallRoom::trackMuted, &CallRoom::trackUnmuted})
        connect(room, signal, listener, [this](const QString &identity) { localTrackMuteChanged(identity); });
    for (auto signal : {&CallRoom::localTrackPublished, &CallRoom::localTrackUnpublished})
        connect(room, signal, listener, changedParticipants);
    connect(room, &CallRoom::activeSpeakersChanged, listener, [this] { rebuildParticipants(); });
    connect(room, &CallRoom::disconnected, listener, [this] { roomDisconnected(); });
}

void VoiceCallScreenState::releaseListener()
{
    m_roomListener.reset();
}

void VoiceCallScreenState::rebuildParticipants()
{
    if (!m_room)
        return;
    QList<VoiceCallParticipant> list;
    // The own entry comes first; Pip with no focus shows the first video, which is the own camera
    // when it is on.
    if (const std::optional<CallParticipant> local = m_room->localParticipant()) {
        VoiceCallParticipant own;
        own.identity = local->identity;
        own.name = local->name.isEmpty() ? ownFallbackName : local->name;
        own.isLocal = true;
        // No microphone published counts as muted: a tap on the button tries again.
        own.isMuted = local->audio.isEmpty() || anyMuted(local->audio);
        own.isSpeaking = local->speaking;
        // The first unmuted video publication becomes the tile's track.
        for (const CallTrackPublication &publication : local->video) {
            if (!publication.muted) {
                own.videoTrack = publication.trackId;
                break;
            }
        }
        // Ratios stored by reportVideoSize outlast rebuilds; an identity without one starts at
        // 16/9.
        own.aspectRatio = m_aspectRatios.value(own.identity, VoiceCallParticipant::defaultAspectRatio);
        list.append(own);
    }
    for (const CallParticipant &remote : m_room->remoteParticipants()) {
        VoiceCallParticipant other;
        other.identity = remote.identity;
        // A remote without a name shows its identity, not unknownName.
        other.name = remote.name.isEmpty() ? remote.identity : remote.name;
        other.isMuted = anyMuted(remote.audio);
        other.isSpeaking = remote.speaking;
        for (const CallTrackPublication &publication : remote.video) {
            if (!publication.trackId.isEmpty() && !publication.muted) {
                other.videoTrack = publication.trackId;
                break;
            }
        }
        other.aspectRatio = m_aspectRatios.value(other.identity, VoiceCallParticipant::defaultAspectRatio);
        list.append(other);
    }
    // relayout keeps only participants with a video track for the tiles; badges lists the others.
    m_participants = list;
    relayout();
}

void VoiceCallScreenState::readLocalFlags()
{
    // No room or no local participant reads as muted with the camera off.
    const std::optional<CallParticipant> local = m_room ? m_room->localParticipant() : std::nullopt;
    if (!local) {
        m_muted = true;
        m_cameraOn = false;
        return;
    }
    // Same muted rule as the own entry in rebuildParticipants, so the control bar and the own
    // badge agree.
    m_muted = local->audio.isEmpty() || anyMuted(local->audio);
    m_cameraOn =
        std::any_of(local->video.begin(), local->video.end(), [](const CallTrackPublication &publication) {
            return !publication.muted && !publication.trackId.isEmpty();
        });
}

void VoiceCallScreenState::localTrackMuteChanged(const QString &identity)
{
    const std::optional<CallParticipant> local = m_room ? m_room->localParticipant() : std::nullopt;
    // Only mutes of the own tracks change the bar; remote ones are covered by the rebuild
    // connected in bindRoom.
    if (!m_inCall || !local || local->identity != identity)
        return;
    readLocalFlags();
    emit callChanged();
}

void VoiceCallScreenState::toggleMicrophone()
{
    // Without a local participant the page is not connected, and the press does nothing.
    if (m_room && m_room->localParticipant())
        runToggleMicrophone();
}

QCoro::Task<> VoiceCallScreenState::runToggleMicrophone()
{
    QPointer<VoiceCallScreenState> self(this);
    // The room is taken before the await, so the request goes to the room in use at the press.
    CallRoom *room = m_room;
    // m_muted flips only after the room reports no error, so a failed toggle leaves the button as
    // it was.
    const bool newMuted = !m_muted;
    const QString error = co_await room->setMicrophoneEnabled(!newMuted);
    if (!self || self->m_closed || !error.isEmpty())
        co_return;
    self->m_muted = newMuted;
    emit self->callChanged();
}

void VoiceCallScreenState::toggleCamera()
{
    if (m_room && m_room->localParticipant())
        runToggleCamera();
}

QCoro::Task<> VoiceCallScreenState::runToggleCamera()
{
    QPointer<VoiceCallScreenState> self(this);
    CallRoom *room = m_room;
    // Like the microphone, m_cameraOn changes only when setCameraEnabled returns no error.
    const bool newOn = !m_cameraOn;
    const QString error = co_await room->setCameraEnabled(newOn);
    if (!self || self->m_closed || !error.isEmpty())
        co_return;
    self->m_cameraOn = newOn;
    emit self->callChanged();
    // Rebuilds so the own tile appears or disappears with the camera.
    self->rebuildParticipants();
}

bool VoiceCallScreenState::minimizeCall()
{
    // minimize closes the page, and its pop calls minimizeCall again; the flags make that second
    // call return false so the card is shown once.
    if (!m_inCall || !m_room || m_minimized || m_minimizing)
        return false;
    m_minimizing = true;
    m_minimized = true;
    // The session keeps the room connected and shows its card; the page stops listening to the
    // room.
    releaseListener();
    m_deps.session.showCard();
    return true;
}

void VoiceCallScreenState::minimize()
{
    // The page closes only when a call was actually minimized; otherwise the press does nothing.
    if (minimizeCall())
        closePage();
}

void VoiceCallScreenState::pagePopped()
{
    // Leaving the page by navigating back keeps a running call going as the card.
    minimizeCall();
}

void VoiceCallScreenState::closePage()
{
    if (m_deps.closePage)
        m_deps.closePage();
}

void VoiceCallScreenState::roomDisconnected()
{
    OngoingVoiceCallSession &session = m_deps.session;
    // The holder cleans the room up: the session for a room it holds, the page for a room it still
    // owns during a join.
    if (session.room() && session.room() == m_room)
        session.dropEndedRoom();
    else if (m_ownsRoom)
        endOwnRoom();
    // A page no longer shown leaves its lists and lobby as they are.
    if (!shown())
        return;
    releaseListener();
    m_room = nullptr;
    m_inCall = false;
    m_participants.clear();
    relayout();
    emit callChanged();
    requestVoiceList();
    prepareRoom();
}

void VoiceCallScreenState::hangUp()
{
    // Ends the session's call and returns the page to the lobby, with a refreshed voice list and a
    // newly prepared room.
    m_deps.session.hardEndCall();
    m_room = nullptr;
    m_ownsRoom = false;
    releaseListener();
    m_inCall = false;
    m_participants.clear();
    relayout();
    emit callChanged();
    requestVoiceList();
    prepareRoom();
}

void VoiceCallScreenState::close()
{
    if (m_closed)
        return;
    m_closed = true;
    // Lobby updates and both timers stop first, so none of their callbacks run on a closing page.
    disconnect(&m_deps.chat, nullptr, this, nullptr);
    m_controlsTimer->stop();
    m_lobbyTimer->stop();
    releaseListener();
    releasePreparedRoom();
    // A minimized call belongs to the session and keeps running after the page closes.
    if (m_minimized)
        return;
    OngoingVoiceCallSession &session = m_deps.session;
    // A room the session holds for this page is ended through the session; a room the page still
    // has on its own, as during a join, is ended here.
    if (session.room() == m_room.data())
        session.hardEndCall();
    else if (m_room)
        endOwnRoom();
    m_room = nullptr;
}

void VoiceCallScreenState::endOwnRoom()
{
    // The room is taken first because m_room is cleared before teardown; the listener goes first,
    // so a disconnect signal from the teardown reaches no handler of this page.
    CallRoom *room = m_room;
    releaseListener();
    m_room = nullptr;
    m_ownsRoom = false;
    if (!room)
        return;
    room->disconnectFromRoom();
    room->release();
    room->deleteLater();
}

void VoiceCallScreenState::pointerActivity()
{
    if (!m_controlsVisible) {
        m_controlsVisible = true;
        emit controlsVisibleChanged();
    }
    // Each pointer activity starts the hide timer again, so the controls stay while the pointer
    // moves.
    m_controlsTimer->start(controlsHideDelay);
}

void VoiceCallScreenState::selectLayoutMode(int mode)
{
    // Integers from QML outside the enum are ignored, so the cast below only gets valid modes.
    if (mode < int(CallLayoutMode::Grid) || mode > int(CallLayoutMode::Pip))
        return;
    m_layoutMode = CallLayoutMode(mode);
    // Focused and Pip need someone to centre on, so the first participant with video is picked;
    // with none, build's fallbacks apply.
    if ((m_layoutMode == CallLayoutMode::Focused || m_layoutMode == CallLayoutMode::Pip) &&
        !m_focusedIdentity) {
        for (const VoiceCallParticipant &participant : m_participants) {
            if (!participant.videoTrack.isEmpty()) {
                m_focusedIdentity = participant.identity;
                break;
            }
        }
    }
    relayout();
}

void VoiceCallScreenState::tapTile(const QString &identity)
{
    // A tap in a grid focuses that tile; a tap in Focused or Pip clears the focus and goes back to
    // the grid.
    if (m_layoutMode == CallLayoutMode::Grid || m_layoutMode == CallLayoutMode::Tiled) {
        m_focusedIdentity = identity;
        m_layoutMode = CallLayoutMode::Focused;
    } else {
        m_focusedIdentity.reset();
        m_layoutMode = CallLayoutMode::Grid;
    }
    relayout();
}

void VoiceCallScreenState::tapStripTile(const QString &identity)
{
    // Strip and thumbnail taps move the focus but keep the mode.
    m_focusedIdentity = identity;
    relayout();
}

void VoiceCallScreenState::tapThumbnail(const QString &identity)
{
    m_focusedIdentity = identity;
    relayout();
}

void VoiceCallScreenState::setVideoArea(double width, double height)
{
    const QSizeF area(width, height);
    if (area == m_videoArea)
        return;
    m_videoArea = area;
    relayout();
}

void VoiceCallScreenState::reportVideoSize(const QString &identity, double width, double height)
{
    // Rejects zero, negative and NaN sizes, since the negated comparisons are also true for NaN;
    // 1280 by 720 stores a ratio of about 1.778.
    if (!(width > 0) || !(height > 0))
        return;
    const double ratio = width / height;
    const auto known = m_aspectRatios.constFind(identity);
    // An unchanged ratio returns early, so repeated reports of the same size cause no rebuild.
    if (known != m_aspectRatios.constEnd() && *known == ratio)
        return;
    m_aspectRatios.insert(identity, ratio);
    rebuildParticipants();
}

void VoiceCallScreenState::attachVideo(const QString &trackId, QObject *sink)
{
    // Ignored without a room, a track id or a sink; detachVideo below uses the same guard.
    if (m_room && !trackId.isEmpty() && sink)
        m_room->attachVideo(trackId, sink);
}

void VoiceCallScreenState::detachVideo(const QString &trackId, QObject *sink)
{
    if (m_room && !trackId.isEmpty() && sink)
        m_room->detachVideo(trackId, sink);
}

void VoiceCallScreenState::relayout()
{
    QList<VoiceCallParticipant> videos;
    for (const VoiceCallParticipant &participant : m_participants) {
        if (!participant.videoTrack.isEmpty())
            videos.append(participant);
    }
    // The layout uses video participants only; the three models then update by identity, so
    // existing delegates keep their video outputs.
    m_layout = CallLayout::build(videos, m_layoutMode, m_focusedIdentity, m_videoArea);
    m_tileModel.update(tileEntries(m_layout.tiles));
    m_stripModel.update(tileEntries(m_layout.strip));
    m_thumbnailModel.update(tileEntries(m_layout.thumbnails));
    // A lost focus is dropped on a later event-loop pass instead of inside this relayout, so the
    // follow-up relayout does not nest; m_focusDropQueued keeps it to one queued call.
    if (m_layout.focusLost && !m_focusDropQueued) {
        m_focusDropQueued = true;
        QMetaObject::invokeMethod(this, &VoiceCallScreenState::dropLostFocus, Qt::QueuedConnection);
    }
    emit layoutChanged();
}

void VoiceCallScreenState::dropLostFocus()
{
    m_focusDropQueued = false;
    // The layout may have changed before the queued call ran, so only a focus that is still lost
    // is dropped.
    if (!shown() || !m_layout.focusLost)
        return;
    m_focusedIdentity.reset();
    // Focused and Pip need a focus, so they fall back to Grid.
    if (m_layoutMode == CallLayoutMode::Focused || m_layoutMode == CallLayoutMode::Pip)
        m_layoutMode = CallLayoutMode::Grid;
    relayout();
}

std::optional<QString> VoiceCallScreenState::memberAvatar(const QString &identity) const
{
    // Avatars come from the chat members in the page request; an identity not among them gets
    // none.
    for (const ChatMember &member : m_request.members) {
        if (member.id == identity)
            return member.avatarUrl;
    }
    return std::nullopt;
}

QVariant VoiceCallScreenState::avatarUrl() const
{
    return optionalText(m_request.avatarUrl);
}

QVariant VoiceCallScreenState::chatType() const
{
    return optionalText(m_request.chatType);
}

QString VoiceCallScreenState::lobbyCountText() const
{
    const qsizetype count = m_lobbyParticipants.size();
    // Wording for none, one and more people: a count of 3 gives "3 Personen im Anruf".
    if (count == 0)
        return QStringLiteral("Kein aktiver Anruf");
    if (count == 1)
        return QStringLiteral("1 Person im Anruf");
    return QStringLiteral("%1 Personen im Anruf").arg(count);
}

QVariantList VoiceCallScreenState::lobbyParticipants() const
{
    QVariantList list;
    for (const VoiceCallParticipant &participant : m_lobbyParticipants) {
        list.append(
            QVariantMap{{QStringLiteral("identity"), participant.identity},
                        {QStringLiteral("name"), participant.name},
                        {QStringLiteral("avatarUrl"), optionalText(memberAvatar(participant.identity))}});
    }
    return list;
}

QVariantList VoiceCallScreenState::badges() const
{
    QVariantList list;
    for (const VoiceCallParticipant &participant : m_participants) {
        // Participants with video already appear as tiles, so badges lists only those without.
        if (!participant.videoTrack.isEmpty())
            continue;
        list.append(
            QVariantMap{{QStringLiteral("identity"), participant.identity},
                        {QStringLiteral("name"), participant.name},
                        {QStringLiteral("label"), participant.label()},
                        {QStringLiteral("avatarUrl"), optionalText(memberAvatar(participant.identity))},
                        {QStringLiteral("muted"), participant.isMuted},
                        {QStringLiteral("speaking"), participant.isSpeaking}});
    }
    return list;
}

QVariantMap VoiceCallScreenState::tileEntry(const CallTile &tile) const
{
    const VoiceCallParticipant &participant = tile.participant;
    // Each entry carries the identity that CallTileModel matches rows by across relayouts; focused
    // compares it with the current focus.
    return {{QStringLiteral("identity"), participant.identity},
            {QStringLiteral("label"), participant.label()},
            {QStringLiteral("trackId"), participant.videoTrack},
            {QStringLiteral("muted"), participant.isMuted},
            {QStringLiteral("speaking"), participant.isSpeaking},
            {QStringLiteral("focused"), m_focusedIdentity == participant.identity},
            {QStringLiteral("showLabel"), tile.showLabel},
            {QStringLiteral("x"), tile.rect.x()},
            {QStringLiteral("y"), tile.rect.y()},
            {QStringLiteral("width"), tile.rect.width()},
            {QStringLiteral("height"), tile.rect.height()}};
}

QList<QVariantMap> VoiceCallScreenState::tileEntries(const QList<CallTile> &tiles) const
{
    QList<QVariantMap> entries;
    for (const CallTile &tile : tiles)
        entries.append(tileEntry(tile));
    return entries;
}

// tiles, stripTiles and thumbnails give the same entries as the three models, as plain lists.
QVariantList VoiceCallScreenState::tiles() const
{
    QVariantList list;
    for (const CallTile &tile : m_layout.tiles)
        list.append(tileEntry(tile));
    return list;
}

QVariantList VoiceCallScreenState::stripTiles() const
{
    QVariantList list;
    for (const CallTile &tile : m_layout.strip)
        list.append(tileEntry(tile));
    return list;
}

QVariantList VoiceCallScreenState::thumbnails() const
{
    QVariantList list;
    for (const CallTile &tile : m_layout.thumbnails)
        list.append(tileEntry(tile));
    return list;
}

QString VoiceCallScreenState::emptyVideoText() const
{
    // Gives empty text once anyone has video; otherwise it tells an empty call apart from a call
    // where no camera is on.
    const bool anyVideo = std::any_of(
        m_participants.begin(), m_participants.end(),
        [](const VoiceCallParticipant &participant) { return !participant.videoTrack.isEmpty(); });
    if (anyVideo)
        return {};
    return m_participants.isEmpty() ? QStringLiteral("Noch niemand im Anruf…")
                                    : QStringLiteral("Keine Kameras aktiv");
}
