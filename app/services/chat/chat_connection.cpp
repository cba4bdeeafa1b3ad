/*
 * Keeps one Socket.IO client alive for the chat service and turns its traffic into signals. The
 * watchdog, the connectivity watch, socket errors and the reconnect-failed timer all end in
 * attemptAggressiveReconnect, which spaces attempts and either reopens the socket or builds a new
 * one. connectSocket replaces the socket, and wireSocket ties its signals here; each handler first
 * checks that the socket is still the current one, so a released socket cannot touch state.
 * Incoming events are routed by name to readers that parse the payload now and deliver it later
 * through publish, which queues the delivery and drops it if the session epoch moved. Outgoing
 * events go through emitOnSocket.
 */
#include "services/chat/chat_connection.h"

#include "services/chat/socket_io/socket_io_client.h"
#include "utils/event_loop_timer.h"

#include <QDebug>
#include <QHash>
#include <QJsonArray>

namespace {

// Key shared by every outgoing payload that names a chat.
const QString keyChatId = QStringLiteral("chatId");

} // namespace

// The reconnect-failed timer comes from the timing's factory when one is given, else an
// EventLoopTimer. The last attempt starts at the epoch of 1970, so the first attempt is never held
// back by spacing. The last connect starts at construction time, so rebuildAfter counts from here
// until the first connect.
ChatConnection::ChatConnection(Session session, QPointer<Connectivity> connectivity, QString serverUrl,
                               ChatTiming timing, QObject *parent)
    : QObject(parent), m_session(std::move(session)), m_connectivity(std::move(connectivity)),
      m_serverUrl(std::move(serverUrl)), m_timing(std::move(timing)),
      m_reconnectFailedTimer(m_timing.makeReconnectFailedTimer ? m_timing.makeReconnectFailedTimer()
                                                               : std::make_unique<EventLoopTimer>()),
      m_lastReconnectAttemptAt(QDateTime::fromMSecsSinceEpoch(0)), m_lastConnectedAt(m_timing.now())
{
    // The epoch was saved when the socket gave up. If the session ended, or the socket connected
    // before the delay ran out, the extra attempt is skipped.
    connect(m_reconnectFailedTimer.get(), &OneShotTimer::timeout, this, [this] {
        if (m_reconnectFailedEpoch == m_session.epoch() && !isConnected())
            attemptAggressiveReconnect();
    });
    // The watchdog calls the reconnect step at each interval. That step applies its own spacing
    // and does nothing while connected, so the interval only sets how often it is checked.
    m_watchdog.setInterval(m_timing.watchdogInterval);
    connect(&m_watchdog, &QTimer::timeout, this, &ChatConnection::attemptAggressiveReconnect);
    m_presencePing.setInterval(m_timing.presenceInterval);
    // Started on each connect and stopped only by disconnectSocket. It needs no payload and is
    // dropped while there is no socket.
    connect(&m_presencePing, &QTimer::timeout, this, [this] {
        if (m_socket)
            m_socket->emitEvent(QStringLiteral("ping:online"));
    });
}

ChatConnection::~ChatConnection()
{
    // Detaching first stops the signals raised during dispose from reaching this object's handlers
    // while it is being destroyed.
    if (!m_socket)
        return;
    m_socket->disconnect(this);
    m_socket->dispose();
}

void ChatConnection::start(bool rebuild)
{
    // A token the server refused is not offered again.
    if (!m_session.token())
        return;
    // rebuild discards any existing socket, even a connected one. Otherwise a connected socket is
    // left alone.
    if (rebuild || !m_socket)
        connectSocket();
    else if (!m_socket->isConnected())
        m_socket->open();

    // The flag makes repeated starts add only one connectivity connection. It is never reset, so
    // the watch stays after disconnectSocket.
    if (!m_connectivityWatched && m_connectivity) {
        m_connectivityWatched = true;
        connect(m_connectivity, &Connectivity::onlineChanged, this, [this](bool online) {
            if (online)
                attemptAggressiveReconnect();
        });
    }
    if (!m_watchdog.isActive())
        m_watchdog.start();
}

void ChatConnection::reconnect()
{
    // Without a token the server would refuse the socket; the next init brings one.
    if (!m_session.token())
        return;
    // Unlike start, leaves the watchdog and the connectivity watch as they are.
    if (!m_socket)
        connectSocket();
    else if (!m_socket->isConnected())
        m_socket->open();
}

void ChatConnection::disconnectSocket()
{
    // The timers stop before the socket is released, so neither a ping nor a watchdog rebuild can
    // follow. The false change is published even when no socket existed, and updateConnected
    // signals only if the flag was true.
    m_presencePing.stop();
    m_watchdog.stop();
    releaseSocket();
    publish([this] { emit onConnectionChange(false); });
    updateConnected();
}

bool ChatConnection::isConnected() const
{
    return m_socket && m_socket->isConnected();
}

bool ChatConnection::sendMessage(const QString &chatId, const QString &body, const QString &localId,
                                 const std::optional<QString> &replyToId)
{
    // Returns false without sending when offline or while the hold says true, so the caller keeps
    // the text. emitMessageDirect bypasses both checks.
    if (!isConnected() || (m_textSendHold && m_textSendHold()))
        return false;
    emitMessageDirect(chatId, body, localId, replyToId);
    return true;
}

void ChatConnection::emitMessageDirect(const QString &chatId, const QString &body, const QString &localId,
                                       const std::optional<QString> &replyToId)
{
    QJsonObject payload{
        {keyChatId, chatId}, {QStringLiteral("body"), body}, {QStringLiteral("localId"), localId}};
    // replyToId is sent only when set.
    if (replyToId)
        payload.insert(QStringLiteral("replyToId"), *replyToId);
    emitOnSocket(QStringLiteral("message:send"), payload);
}

bool ChatConnection::sendMediaMessage(const MediaMessage &message)
{
    if (!isConnected())
        return false;
    // A missing body is sent as an empty string. The optional fields follow only when present, and
    // an empty preview is left out as well.
    QJsonObject payload{{keyChatId, message.chatId},
                        {QStringLiteral("body"), message.body.value_or(QString())},
                        {QStringLiteral("type"), message.type},
                        {QStringLiteral("mediaUrl"), message.mediaUrl},
                        {QStringLiteral("localId"), message.localId}};
    if (message.fileName)
        payload.insert(QStringLiteral("fileName"), *message.fileName);
    if (message.fileSize)
        payload.insert(QStringLiteral("fileSize"), *message.fileSize);
    if (message.mediaWidth)
        payload.insert(QStringLiteral("mediaWidth"), *message.mediaWidth);
    if (message.mediaHeight)
        payload.insert(QStringLiteral("mediaHeight"), *message.mediaHeight);
    if (message.mediaPreviewBase64 && !message.mediaPreviewBase64->isEmpty())
        payload.insert(QStringLiteral("mediaPreviewBase64"), *message.mediaPreviewBase64);
    emitOnSocket(QStringLiteral("message:send"), payload);
    return true;
}

void ChatConnection::sendRead(const QString &chatId)
{
    emitOnSocket(QStringLiteral("message:read"), {{keyChatId, chatId}});
}

void ChatConnection::sendTypingStart(const QString &chatId)
{
    emitOnSocket(QStringLiteral("typing:start"), {{keyChatId, chatId}});
}

void ChatConnection::sendTypingStop(const QString &chatId)
{
    emitOnSocket(QStringLiteral("typing:stop"), {{keyChatId, chatId}});
}

void ChatConnection::sendReaction(const QString &messageId, const QString &emoji)
{
    emitOnSocket(QStringLiteral("reaction:toggle"),
                 {{QStringLiteral("messageId"), messageId}, {QStringLiteral("emoji"), emoji}});
}

void ChatConnection::requestVoiceParticipants(const QString &chatId)
{
    // An empty id sends nothing.
    if (!chatId.isEmpty())
        emitOnSocket(QStringLiteral("voice:participants:refresh"), {{keyChatId, chatId}});
}

void ChatConnection::requestVoiceParticipantsBatch(const QStringList &chatIds)
{
    // One refresh event per id, with empty ids skipped.
    for (const QString &chatId : chatIds)
        requestVoiceParticipants(chatId);
}

void ChatConnection::publish(std::function<void()> deliver)
{
    // The epoch is captured at publish time, not at delivery. A queued call runs after the current
    // code returns, in publish order. Qt drops the call if this object is destroyed first. A
    // publish made before sign-out and delivered after it sees a different epoch and is discarded.
    QMetaObject::invokeMethod(
        this,
        [this, epoch = m_session.epoch(), deliver = std::move(deliver)] {
            if (epoch == m_session.epoch())
                deliver();
        },
        Qt::QueuedConnection);
}

void ChatConnection::connectSocket()
{
    // The old socket goes first, so at most one is ever wired. The token is copied because the
    // session's token may change before a connectError names this one as refused. No token becomes
    // an empty string.
    releaseSocket();
    m_socketToken = m_session.token().value_or(QString());
    SocketIoOptions options{
        .serverUrl = QUrl(m_serverUrl),
        .auth = QJsonObject{{QStringLiteral("token"), m_socketToken}},
        .reconnectionAttempts = m_timing.reconnectionAttempts,
        .reconnectionDelay = m_timing.reconnectionDelay,
        .reconnectionDelayMax = m_timing.reconnectionDelayMax,
        .random = m_timing.random,
        .timeout = m_timing.connectTimeout,
    };
    m_socket = new SocketIoClient(std::move(options), this);
    wireSocket(m_socket);
    qDebug() << "[ChatService] socket built";
    m_socket->open();
    // A socket just opened is usually not connected yet, so this mostly reports the loss of the
    // old socket.
    updateConnected();
}

void ChatConnection::wireSocket(SocketIoClient *socket)
{
    // A replaced socket is disposed and says nothing more, except its one final "disconnect",
    // which reports the lost connection but must not start a step that could rebuild its successor.
    const auto lost = [this, socket] {
        // Reported for any socket, but only the current one may trigger a reconnect.
        const bool current = socket == m_socket;
        publish([this] { emit onConnectionChange(false); });
        updateConnected();
        if (current)
            attemptAggressiveReconnect();
    };
    connect(socket, &SocketIoClient::connected, this, [this, socket] {
        // Connect times feed the rebuild rule in attemptAggressiveReconnect. Both signals are
        // queued in order, so listeners see onSocketConnect before onConnectionChange(true).
        if (socket != m_socket)
            return;
        m_lastConnectedAt = m_timing.now();
        m_presencePing.start();
        publish([this] { emit onSocketConnect(); });
        publish([this] { emit onConnectionChange(true); });
        updateConnected();
    });
    connect(socket, &SocketIoClient::disconnected, this, lost);
    // Before `lost`: a refused token must not be offered again by its reconnect step.
    connect(socket, &SocketIoClient::connectError, this, [this, socket](const QString &message) {
        // Qt runs slots in connection order, so the session drops the token here before lost's
        // reconnect step checks for a token.
        if (socket == m_socket && message == QLatin1StringView("unauthorized") && m_session.refused)
            m_session.refused(m_socketToken);
    });
    connect(socket, &SocketIoClient::connectError, this, lost);
    connect(socket, &SocketIoClient::errorOccurred, this, lost);
    // Each failed retry by the socket also prompts an attempt of our own, subject to spacing.
    connect(socket, &SocketIoClient::reconnectError, this, [this, socket] {
        if (socket == m_socket)
            attemptAggressiveReconnect();
    });
    // The socket has stopped retrying itself. One more attempt is scheduled after
    // reconnectFailedDelay.
    connect(socket, &SocketIoClient::reconnectFailed, this, [this, socket] {
        if (socket != m_socket)
            return;
        m_reconnectFailedEpoch = m_session.epoch();
        m_reconnectFailedTimer->start(m_timing.reconnectFailedDelay);
    });
    connect(socket, &SocketIoClient::eventReceived, this,
            [this, socket](const QString &event, const QJsonArray &args) {
                // Only the first argument is read. An event with no arguments passes Undefined,
                // which holdsObject rejects.
                handleSocketEvent(socket, event,
                                  args.isEmpty() ? QJsonValue(QJsonValue::Undefined) : args.first());
            });
}

void ChatConnection::releaseSocket()
{
    // m_socket is cleared before dispose, so any signal the old socket raises while disposing
    // fails the current-socket checks. deleteLater defers deletion because this may run inside one
    // of that socket's own signals.
    SocketIoClient *socket = std::exchange(m_socket, nullptr);
    if (!socket)
        return;
    socket->dispose();
    socket->deleteLater();
}

void ChatConnection::attemptAggressiveReconnect()
{
    // The guards run in order: token, spacing, network. Example: with attemptSpacing 5000 ms and
    // the last attempt 3000 ms ago, 3000 < 5000 returns. A return here does not stamp the time, so
    // the next call can try at once.
    if (!m_session.token())
        return;
    const QDateTime now = m_timing.now();
    if (m_lastReconnectAttemptAt.msecsTo(now) < m_timing.attemptSpacing.count())
        return;
    if (!networkAvailable())
        return;
    // With no socket, one is built whatever the time since the last connect.
    if (!m_socket) {
        m_lastReconnectAttemptAt = now;
        connectSocket();
        return;
    }
    // Connected: no attempt, and the time is not stamped.
    if (m_socket->isConnected())
        return;
    m_lastReconnectAttemptAt = now;
    // Long without a connect: the socket may be stuck for good; a fresh one starts clean.
    // (Asking the old one to connect first would only open a connection that is dropped at once.)
    if (m_lastConnectedAt.msecsTo(now) > m_timing.rebuildAfter.count()) {
        qDebug() << "[ChatService] no connect for too long, rebuilding the socket";
        connectSocket();
    } else {
        m_socket->open();
    }
}

bool ChatConnection::networkAvailable() const
{
    // Without a connectivity service nothing says the network is gone.
    return !m_connectivity || m_connectivity->isOnline();
}

void ChatConnection::updateConnected()
{
    // isConnectedChanged fires only on an actual change, so repeated calls after the same event
    // are harmless.
    const bool connected = isConnected();
    if (connected == m_connected)
        return;
    m_connected = connected;
    emit isConnectedChanged();
}

void ChatConnection::emitOnSocket(const QString &event, const QJsonObject &payload)
{
    // With no socket the event is silently dropped and the caller is not told.
    if (m_socket)
        m_socket->emitEvent(event, {payload});
}

void ChatConnection::handleSocketEvent(SocketIoClient *socket, const QString &event,
                                       const QJsonValue &payload)
{
    // Events from a released socket are ignored.
    if (socket != m_socket)
        return;
    // The table is built once per process. value() returns a null handler for unknown names, so
    // those are ignored.
    static const QHash<QString, Handler> handlers{
        {QStringLiteral("message:new"), &ChatConnection::handleNewMessage},
        {QStringLiteral("reaction:update"), &ChatConnection::handleReaction},
        {QStringLiteral("message:edited"), &ChatConnection::handleMessageEdited},
        {QStringLiteral("message:deleted"), &ChatConnection::handleMessageDeleted},
        {QStringLiteral("streamer:update"), &ChatConnection::handleStreamerUpdate},
        {QStringLiteral("voice:participants:update"), &ChatConnection::handleVoiceParticipants},
        {QStringLiteral("typing:start"), &ChatConnection::handleTypingStart},
        {QStringLiteral("typing:stop"), &ChatConnection::handleTypingStop},
        {QStringLiteral("presence"), &ChatConnection::handlePresence},
        {QStringLiteral("chat:added"), &ChatConnection::handleRoomListChange},
        {QStringLiteral("chat:removed"), &ChatConnection::handleRoomListChange},
        {QStringLiteral("checkin:update"), &ChatConnection::handleCheckIn},
    };
    if (const Handler handler = handlers.value(event))
        (this->*handler)(event, payload);
}

bool ChatConnection::holdsObject(const QString &event, const QJsonValue &payload)
{
    if (payload.isObject())
        return true;
    qDebug().noquote() << QStringLiteral("[ChatService] %1 dropped: not an object").arg(event);
    return false;
}

template <typename Record, typename Read>
void ChatConnection::publishRecord(const QString &event, const QJsonValue &payload, Read read,
                                   void (ChatConnection::*signal)(const Record &))
{
    // Non-objects are dropped before read runs.
    if (!holdsObject(event, payload))
        return;
    QString error;
    // read returns no record when it cannot read the payload, and it writes the reason into error
    // for the log.
    std::optional<Record> record = read(payload.toObject(), &error);
    if (!record) {
        qDebug().noquote() << QStringLiteral("[ChatService] %1 dropped: %2").arg(event, error);
        return;
    }
    // The record is parsed now but moved into the queued call, so it is delivered after the
    // handler returns.
    publish([this, signal, record = std::move(*record)] { emit(this->*signal)(record); });
}

void ChatConnection::publishTyping(const QString &event, const QJsonValue &payload, TypingEvent::State state)
{
    // Binds the start or stop state, because both typing events share one reader signature.
    const auto read = [state](const QJsonObject &json, QString *error) {
        return TypingEvent::fromJson(json, state, error);
    };
    publishRecord(event, payload, read, &ChatConnection::onTyping);
}

void ChatConnection::handleNewMessage(const QString &event, const QJsonValue &payload)
{
    publishRecord(event, payload, &ChatMessage::fromJson, &ChatConnection::onMessage);
}

void ChatConnection::handleReaction(const QString &event, const QJsonValue &payload)
{
    publishRecord(event, payload, &ReactionEvent::fromJson, &ChatConnection::onReaction);
}

void ChatConnection::handleMessageEdited(const QString &event, const QJsonValue &payload)
{
    publishRecord(event, payload, &MessageEditedEvent::fromJson, &ChatConnection::onMessageEdited);
}

void ChatConnection::handleMessageDeleted(const QString &event, const QJsonValue &payload)
{
    publishRecord(event, payload, &MessageDeletedEvent::fromJson, &ChatConnection::onMessageDeleted);
}

void ChatConnection::handleStreamerUpdate(const QString &event, const QJsonValue &payload)
{
    // Nobody reads its fields: the streamers are fetched anew.
    if (holdsObject(event, payload))
        publish([this] { emit onStreamerUpdate(); });
}

void ChatConnection::handleVoiceParticipants(const QString &event, const QJsonValue &payload)
{
    publishRecord(event, payload, &VoiceParticipantsEvent::fromJson, &ChatConnection::onVoiceParticipants);
}

void ChatConnection::handleTypingStart(const QString &event, const QJsonValue &payload)
{
    publishTyping(event, payload, TypingEvent::State::Start);
}

void ChatConnection::handleTypingStop(const QString &event, const QJsonValue &payload)
{
    publishTyping(event, payload, TypingEvent::State::Stop);
}

void ChatConnection::handlePresence(const QString &event, const QJsonValue &payload)
{
    publishRecord(event, payload, &PresenceEvent::fromJson, &ChatConnection::onPresence);
}

void ChatConnection::handleRoomListChange(const QString &, const QJsonValue &)
{
    // Emitted immediately, not through publish, so it is neither queued nor checked against the
    // epoch, and any payload is ignored.
    emit roomListChanged();
}

void ChatConnection::handleCheckIn(const QString &, const QJsonValue &)
{
    // The payload is ignored, and even a non-object still publishes.
    publish([this] { emit onBeerUpdate(); });
}
