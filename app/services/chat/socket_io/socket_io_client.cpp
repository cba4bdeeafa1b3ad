/*
 * Drives one Socket.IO connection through the phases Idle, Opening, Connected, Waiting and
 * Disposed, over a QWebSocket created anew for each attempt. startAttempt opens the engine URL.
 * The Engine.IO handshake arms the ping watchdog and sends CONNECT. The server's CONNECT moves the
 * client to Connected and flushes held emits. Every loss goes through loseTransport, which goes
 * idle, schedules a retry from the backoff, then emits signals, checking after each one whether a
 * handler disposed or destroyed the client. Three single-shot timers bound the attempt, the retry
 * wait and server silence.
 */
#include "services/chat/socket_io/socket_io_client.h"

#include "services/chat/socket_io/socket_io_packet.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QWebSocket>

namespace {

constexpr auto politeCloseLimit = std::chrono::seconds(5);

// Only the scheme, host and port are kept; the path and query are replaced by the fixed endpoint.
// https and wss map to wss, and any other scheme maps to ws.
QUrl engineUrl(const QUrl &serverUrl)
{
    QUrl url;
    const QString scheme = serverUrl.scheme();
    url.setScheme(scheme == QLatin1StringView("https") || scheme == QLatin1StringView("wss")
                      ? QStringLiteral("wss")
                      : QStringLiteral("ws"));
    url.setHost(serverUrl.host());
    url.setPort(serverUrl.port());
    url.setPath(QStringLiteral("/socket.io/"));
    url.setQuery(QStringLiteral("EIO=4&transport=websocket"));
    return url;
}

// factor is not set, so the backoff's own default growth applies.
SocketIoBackoff::Settings backoffSettings(const SocketIoOptions &options)
{
    return {.initial = options.reconnectionDelay,
            .max = options.reconnectionDelayMax,
            .jitter = options.randomizationFactor,
            .random = options.random};
}

} // namespace

SocketIoClient::SocketIoClient(SocketIoOptions options, QObject *parent)
    : QObject(parent), m_options(std::move(options)), m_backoff(backoffSettings(m_options))
{
    m_connectTimer.setSingleShot(true);
    m_retryTimer.setSingleShot(true);
    m_pingTimer.setSingleShot(true);
    // Bounds the whole attempt up to the server's CONNECT; onConnected stops it.
    connect(&m_connectTimer, &QTimer::timeout, this, [this] { loseTransport(QStringLiteral("timeout")); });
    connect(&m_pingTimer, &QTimer::timeout, this, [this] { loseTransport(QStringLiteral("ping timeout")); });
    // A fired retry is marked as such, so that its failure also emits reconnectError.
    connect(&m_retryTimer, &QTimer::timeout, this, [this] {
        m_retrying = true;
        startAttempt();
    });
}

SocketIoClient::~SocketIoClient()
{
    releaseTransport(m_phase == Phase::Connected);
}

void SocketIoClient::open()
{
    switch (m_phase) {
    case Phase::Opening:
    case Phase::Connected:
    case Phase::Disposed:
        return;
    // Waiting: the pending retry is cancelled and tried now with the same attempt count. Idle: the
    // count restarts.
    case Phase::Waiting:
        m_retryTimer.stop();
        m_retrying = true;
        startAttempt();
        return;
    case Phase::Idle:
        m_backoff.reset();
        m_retrying = false;
        startAttempt();
        return;
    }
}

void SocketIoClient::dispose()
{
    if (m_phase == Phase::Disposed)
        return;
    const bool wasConnected = m_phase == Phase::Connected;
    // DISCONNECT is sent before the release, whose polite close lets it reach the server.
    if (wasConnected)
        sendEngine(QLatin1Char('4'), SocketIoPacket{.type = SocketIoPacket::Type::Disconnect}.encode());
    releaseTransport(wasConnected);
    m_connectTimer.stop();
    m_retryTimer.stop();
    m_pingTimer.stop();
    m_sendBuffer.clear();
    m_phase = Phase::Disposed;
    if (wasConnected)
        emit disconnected(QStringLiteral("io client disconnect"));
}

void SocketIoClient::emitEvent(const QString &event, const QJsonArray &args)
{
    if (m_phase == Phase::Disposed)
        return;
    // The event name comes first, then the arguments. For example, "join" with ["a", 1] gives data
    // ["join","a",1].
    QJsonArray data{event};
    for (const QJsonValue &arg : args)
        data.append(arg);
    const QString packet = SocketIoPacket{.type = SocketIoPacket::Type::Event, .data = data}.encode();
    if (m_phase == Phase::Connected)
        sendEngine(QLatin1Char('4'), packet);
    else
        m_sendBuffer.append(packet);
}

void SocketIoClient::startAttempt()
{
    // Any earlier socket is aborted, and the handshake and attachment state is cleared so none of
    // it carries into the new attempt.
    releaseTransport(false);
    m_phase = Phase::Opening;
    m_engineOpen = false;
    m_pendingAttachments = 0;
    m_transport = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    // TLS errors are not ignored: the socket fails and the attempt reports a transport error.
    connect(m_transport, &QWebSocket::textMessageReceived, this, &SocketIoClient::onTextMessage);
    connect(m_transport, &QWebSocket::binaryMessageReceived, this, &SocketIoClient::onBinaryMessage);
    connect(m_transport, &QWebSocket::disconnected, this,
            [this] { loseTransport(QStringLiteral("transport close")); });
    connect(m_transport, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
            [this](QAbstractSocket::SocketError error) {
                loseTransport(error == QAbstractSocket::RemoteHostClosedError
                                  ? QStringLiteral("transport close")
                                  : QStringLiteral("transport error"));
            });
    m_connectTimer.start(m_options.timeout);
    m_transport->open(engineUrl(m_options.serverUrl));
}

void SocketIoClient::onTextMessage(const QString &message)
{
    // An empty message gives a null type, which matches no case below.
    const QChar type = message.isEmpty() ? QChar() : message.at(0);
    const QString data = message.mid(1);
    if (type == QLatin1Char('0')) {
        onEngineOpen(data);
    } else if (!m_engineOpen) {
        loseTransport(QStringLiteral("parse error: packet before the handshake"), true);
    } else if (type == QLatin1Char('1')) {
        loseTransport(QStringLiteral("transport close"));
    } else if (type == QLatin1Char('2')) {
        // The pong echoes the ping payload, and each ping restarts the watchdog at the interval
        // set by the handshake.
        sendEngine(QLatin1Char('3'), data);
        m_pingTimer.start();
    } else if (type == QLatin1Char('4')) {
        QString error;
        const std::optional<SocketIoPacket> packet = SocketIoPacket::decode(data, &error);
        if (packet)
            onPacket(*packet);
        else
            loseTransport(QStringLiteral("parse error: ") + error, true);
    } else if (type == QLatin1Char('3') || type == QLatin1Char('6')) {
        // A pong or a no-op: nothing to do over a WebSocket.
    } else {
        loseTransport(QStringLiteral("parse error: unknown engine packet"), true);
    }
}

void SocketIoClient::onBinaryMessage()
{
    // Frames announced by a binary packet are swallowed one by one; any other binary frame is only
    // logged.
    if (m_pendingAttachments > 0) {
        --m_pendingAttachments;
        return;
    }
    qDebug() << "[SocketIo] binary frame ignored";
}

void SocketIoClient::onEngineOpen(const QString &json)
{
    const QJsonObject handshake = QJsonDocument::fromJson(json.toUtf8()).object();
    const int pingInterval = handshake.value(QLatin1StringView("pingInterval")).toInt(-1);
    const int pingTimeout = handshake.value(QLatin1StringView("pingTimeout")).toInt(-1);
    // A second open, a missing sid, or a missing or non-numeric ping value (toInt gives -1) fails.
    // For example, pingInterval 25000 and pingTimeout 20000 give a 45000 ms watchdog.
    if (m_engineOpen || !handshake.value(QLatin1StringView("sid")).isString() || pingInterval < 0 ||
        pingTimeout < 0) {
        loseTransport(QStringLiteral("parse error: bad handshake"), true);
        return;
    }
    m_engineOpen = true;
    // The server pings every pingInterval; silence beyond pingInterval + pingTimeout means it is gone.
    m_pingTimer.setInterval(pingInterval + pingTimeout);
    m_pingTimer.start();
    SocketIoPacket connectPacket{.type = SocketIoPacket::Type::Connect};
    if (!m_options.auth.isEmpty())
        connectPacket.data = m_options.auth;
    sendEngine(QLatin1Char('4'), connectPacket.encode());
}

void SocketIoClient::onPacket(const SocketIoPacket &packet)
{
    using Type = SocketIoPacket::Type;
    // Packets for other namespaces are dropped silently.
    if (packet.nsp != QLatin1StringView("/"))
        return;
    switch (packet.type) {
    case Type::Connect:
        // A CONNECT outside an attempt is ignored, so held emits are never flushed twice.
        if (m_phase == Phase::Opening)
            onConnected();
        return;
    case Type::ConnectError: {
        // The text comes from the object's "message" or from the data itself. A non-string gives
        // empty text, which onRefused reports as "refused".
        const QJsonValue message =
            packet.data.isObject() ? packet.data.toObject().value(QLatin1StringView("message")) : packet.data;
        onRefused(message.toString());
        return;
    }
    case Type::Disconnect:
        onServerDisconnect();
        return;
    case Type::Event:
        // An ack id asks for an answer this client never gives; the event itself still counts.
        if (m_phase == Phase::Connected) {
            QJsonArray args = packet.data.toArray();
            const QString event = args.takeAt(0).toString();
            emit eventReceived(event, args);
        }
        return;
    case Type::Ack:
        return;
    case Type::BinaryEvent:
    case Type::BinaryAck:
        // The announced frames are counted so that onBinaryMessage discards them.
        m_pendingAttachments += packet.attachments;
        qDebug() << "[SocketIo] binary packet ignored";
        return;
    }
}

void SocketIoClient::onConnected()
{
    m_connectTimer.stop();
    // Success restarts the backoff, so a later loss waits the initial delay first.
    m_backoff.reset();
    m_retrying = false;
    m_phase = Phase::Connected;
    // Held emits go out before anyone hears of the connect, so they precede whatever it triggers.
    const QStringList held = std::exchange(m_sendBuffer, {});
    for (const QString &packet : held)
        sendEngine(QLatin1Char('4'), packet);
    emit connected();
}

void SocketIoClient::onRefused(const QString &message)
{
    // A refusal counts only during an attempt. It closes politely and schedules no retry.
    if (m_phase != Phase::Opening)
        return;
    goIdle(true);
    qDebug().noquote() << "[SocketIo] connection refused:" << message;
    emit connectError(message.isEmpty() ? QStringLiteral("refused") : message);
}

void SocketIoClient::onServerDisconnect()
{
    const bool wasConnected = m_phase == Phase::Connected;
    // Ends retrying: the client goes idle with no retry and stays there until open().
    goIdle(true);
    const QString reason = QStringLiteral("io server disconnect");
    if (wasConnected)
        emit disconnected(reason);
    else
        emit connectError(reason);
}

void SocketIoClient::loseTransport(const QString &reason, bool unreadable)
{
    const Phase was = m_phase;
    // Ignored when no attempt or connection is live, so a late timer or socket signal does
    // nothing.
    if (was != Phase::Opening && was != Phase::Connected)
        return;
    const bool wasRetry = m_retrying;
    goIdle(false);
    m_retrying = false;
    // A drop from Connected restarts the count, so the first reconnect waits the initial delay.
    if (was == Phase::Connected)
        m_backoff.reset();
    qDebug().noquote() << "[SocketIo]" << (was == Phase::Connected ? "disconnected:" : "attempt failed:")
                       << reason;
    // The retry is scheduled before anyone hears of the failure, so that an `open()` from a
    // handler finds the client waiting and keeps the attempt count.
    const bool exhausted = !scheduleRetry();

    QPointer<SocketIoClient> self(this);
    // self turns null if a handler destroyed the client, and the phase turns Disposed if a handler
    // called dispose. Either one stops further signals.
    const auto gone = [&] { return !self || m_phase == Phase::Disposed; };
    if (unreadable) {
        emit errorOccurred(reason);
        if (gone())
            return;
    }
    // A drop from Connected emits only disconnected, never the attempt signals.
    if (was == Phase::Connected) {
        emit disconnected(reason);
        return;
    }
    emit connectError(reason);
    if (gone())
        return;
    // For example, with reconnectionAttempts 3 the third retry's failure emits connectError, then
    // reconnectFailed, then reconnectError, and the client stays idle.
    if (exhausted) {
        emit reconnectFailed();
        if (gone())
            return;
    }
    if (wasRetry)
        emit reconnectError(reason);
}

bool SocketIoClient::scheduleRetry()
{
    // The check comes before next(), so the limit counts scheduled retries; 0 means no retry at
    // all. The reset makes the next run start from the initial delay.
    if (m_backoff.attempts() >= m_options.reconnectionAttempts) {
        m_backoff.reset();
        return false;
    }
    m_phase = Phase::Waiting;
    m_retryTimer.start(m_backoff.next());
    return true;
}

void SocketIoClient::sendEngine(QChar type, const QString &data)
{
    // Without a transport the text is dropped; emitEvent holds packets itself while not connected.
    if (m_transport)
        m_transport->sendTextMessage(type + data);
}

void SocketIoClient::goIdle(bool polite)
{
    releaseTransport(polite);
    m_connectTimer.stop();
    m_pingTimer.stop();
    m_phase = Phase::Idle;
}

void SocketIoClient::releaseTransport(bool polite)
{
    QWebSocket *transport = std::exchange(m_transport, nullptr);
    if (!transport)
        return;
    // Unhooking the socket first keeps its abort or close from re-entering loseTransport.
    transport->disconnect(this);
    if (!polite || transport->state() != QAbstractSocket::ConnectedState) {
        transport->abort();
        transport->deleteLater();
        return;
    }
    // Outlives this client until the close is written, so a final DISCONNECT is not lost.
    transport->setParent(nullptr);
    connect(transport, &QWebSocket::disconnected, transport, &QObject::deleteLater);
    QTimer::singleShot(politeCloseLimit, transport, &QObject::deleteLater);
    transport->close();
}
