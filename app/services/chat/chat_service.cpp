#include "services/chat/chat_service.h"

#include "platform/connectivity.h"
#include "platform/platform_registry.h"
#include "platform/preferences.h"
#include "platform/session_keys.h"
#include "services/chat/socket_io/socket_io_client.h"
#include "services/media/avatar_cache_manager.h"
#include "utils/json_fields.h"

#include <QDebug>
#include <QJSEngine>
#include <QJsonArray>

namespace {

const QString keyChatId = QStringLiteral("chatId");
const QString keyUserId = QStringLiteral("userId");

std::optional<QString> storedText(Preferences &preferences, const char *key)
{
    return preferences.getString(QString::fromLatin1(key));
}

// An empty token is no session, as everywhere else: the server could only refuse it.
std::optional<QString> storedToken(Preferences &preferences)
{
    std::optional<QString> token = storedText(preferences, SessionKeys::token);
    if (token && token->isEmpty())
        token.reset();
    return token;
}

} // namespace

ChatService::ChatService(QPointer<Preferences> preferences, QPointer<Connectivity> connectivity,
                         QString serverUrl, Timing timing, RestServices rest, QObject *parent)
    : QObject(parent), m_preferences(std::move(preferences)), m_connectivity(std::move(connectivity)),
      m_serverUrl(std::move(serverUrl)), m_timing(std::move(timing)), m_appServer(rest.server),
      m_avatars(std::move(rest.avatars)), m_appVersion(std::move(rest.appVersion)),
      m_lastReconnectAttemptAt(QDateTime::fromMSecsSinceEpoch(0)), m_lastConnectedAt(m_timing.now())
{
    m_watchdog.setInterval(m_timing.watchdogInterval);
    connect(&m_watchdog, &QTimer::timeout, this, &ChatService::attemptAggressiveReconnect);
    m_presencePing.setInterval(m_timing.presenceInterval);
    connect(&m_presencePing, &QTimer::timeout, this, [this] {
        if (m_socket)
            m_socket->emitEvent(QStringLiteral("ping:online"));
    });
}

ChatService::~ChatService()
{
    if (!m_socket)
        return;
    m_socket->disconnect(this);
    m_socket->dispose();
}

ChatService *ChatService::create(QQmlEngine *, QJSEngine *)
{
    ChatService *service = &instance();
    QJSEngine::setObjectOwnership(service, QJSEngine::CppOwnership);
    return service;
}

QCoro::Task<bool> ChatService::init()
{
    if (!m_preferences) {
        qWarning().noquote() << "[ChatService]"
                             << PlatformRegistry::missingServiceError(
                                    QString::fromLatin1(Preferences::serviceName));
        co_return false;
    }
    // The store was loaded at start-up; reading it again from disk could bring back a token that
    // a sign-out just removed.
    const std::optional<QString> token = storedToken(*m_preferences);
    const std::optional<QString> userId = storedText(*m_preferences, SessionKeys::userId);
    const bool sessionChanged =
        m_token && (token != m_token || userId.value_or(QString()) != m_currentUserId.value_or(QString()));
    m_token = token;
    m_currentUserId = userId;
    if (!m_token) {
        qDebug() << "[ChatService] init: no token stored";
        co_return false;
    }

    startReportAppVersion();
    if (sessionChanged || !m_socket)
        connectSocket();
    else if (!m_socket->isConnected())
        m_socket->open();

    if (!m_connectivityWatched && m_connectivity) {
        m_connectivityWatched = true;
        connect(m_connectivity, &Connectivity::onlineChanged, this, [this](bool online) {
            if (online)
                attemptAggressiveReconnect();
        });
    }
    if (!m_watchdog.isActive())
        m_watchdog.start();
    co_return true;
}

bool ChatService::ensureJwt()
{
    if (!m_token && m_preferences) {
        m_token = storedToken(*m_preferences);
        m_currentUserId = storedText(*m_preferences, SessionKeys::userId);
    }
    return m_token.has_value();
}

void ChatService::reconnect()
{
    // Without a token the server would refuse the socket; the next init brings one.
    if (!m_token)
        return;
    if (!m_socket)
        connectSocket();
    else if (!m_socket->isConnected())
        m_socket->open();
}

void ChatService::disconnectSocket()
{
    m_presencePing.stop();
    m_watchdog.stop();
    releaseSocket();
    publish([this] { emit onConnectionChange(false); });
    updateConnected();
}

void ChatService::clearSession()
{
    ++m_sessionEpoch;
    disconnectSocket();
    m_token.reset();
    m_currentUserId.reset();
    m_activeChatId.reset();
    m_versionReported = false;
    publishRooms({});
    qDebug() << "[ChatService] session cleared";
}

void ChatService::markRead(const QString &chatId)
{
    emitOnSocket(QStringLiteral("message:read"), {{keyChatId, chatId}});
    if (!m_rooms.isEmpty()) {
        QList<ChatRoom> rooms = m_rooms;
        for (ChatRoom &room : rooms) {
            if (room.id == chatId && room.unreadCount > 0)
                room.unreadCount = 0;
        }
        publishRooms(std::move(rooms));
    }
    publish([this, chatId] { emit onReadAck(chatId); });
}

bool ChatService::isConnected() const
{
    return m_socket && m_socket->isConnected();
}

bool ChatService::sendMessage(const QString &chatId, const QString &body, const QString &localId,
                              const std::optional<QString> &replyToId)
{
    if (!isConnected() || (m_textSendHold && m_textSendHold()))
        return false;
    emitMessageDirect(chatId, body, localId, replyToId);
    return true;
}

void ChatService::emitMessageDirect(const QString &chatId, const QString &body, const QString &localId,
                                    const std::optional<QString> &replyToId)
{
    QJsonObject payload{
        {keyChatId, chatId}, {QStringLiteral("body"), body}, {QStringLiteral("localId"), localId}};
    if (replyToId)
        payload.insert(QStringLiteral("replyToId"), *replyToId);
    emitOnSocket(QStringLiteral("message:send"), payload);
}

bool ChatService::sendMediaMessage(const MediaMessage &message)
{
    if (!isConnected())
        return false;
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

void ChatService::sendTypingStart(const QString &chatId)
{
    emitOnSocket(QStringLiteral("typing:start"), {{keyChatId, chatId}});
}

void ChatService::sendTypingStop(const QString &chatId)
{
    emitOnSocket(QStringLiteral("typing:stop"), {{keyChatId, chatId}});
}

void ChatService::sendReaction(const QString &messageId, const QString &emoji)
{
    emitOnSocket(QStringLiteral("reaction:toggle"),
                 {{QStringLiteral("messageId"), messageId}, {QStringLiteral("emoji"), emoji}});
}

void ChatService::requestVoiceParticipants(const QString &chatId)
{
    if (!chatId.isEmpty())
        emitOnSocket(QStringLiteral("voice:participants:refresh"), {{keyChatId, chatId}});
}

void ChatService::requestVoiceParticipantsBatch(const QStringList &chatIds)
{
    for (const QString &chatId : chatIds)
        requestVoiceParticipants(chatId);
}

void ChatService::connectSocket()
{
    releaseSocket();
    SocketIoOptions options{
        .serverUrl = QUrl(m_serverUrl),
        .auth = QJsonObject{{QStringLiteral("token"), m_token.value_or(QString())}},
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
    updateConnected();
}

void ChatService::wireSocket(SocketIoClient *socket)
{
    // A replaced socket is disposed and says nothing more, except its one final "disconnect",
    // which reports the lost connection but must not start a step that could rebuild its successor.
    const auto lost = [this, socket] {
        const bool current = socket == m_socket;
        publish([this] { emit onConnectionChange(false); });
        updateConnected();
        if (current)
            attemptAggressiveReconnect();
    };
    connect(socket, &SocketIoClient::connected, this, [this, socket] {
        if (socket != m_socket)
            return;
        m_lastConnectedAt = m_timing.now();
        m_presencePing.start();
        publish([this] { emit onSocketConnect(); });
        publish([this] { emit onConnectionChange(true); });
        updateConnected();
    });
    connect(socket, &SocketIoClient::disconnected, this, lost);
    connect(socket, &SocketIoClient::connectError, this, lost);
    connect(socket, &SocketIoClient::errorOccurred, this, lost);
    connect(socket, &SocketIoClient::reconnectError, this, [this, socket] {
        if (socket == m_socket)
            attemptAggressiveReconnect();
    });
    connect(socket, &SocketIoClient::reconnectFailed, this, [this, socket] {
        if (socket != m_socket)
            return;
        const quint64 epoch = m_sessionEpoch;
        QTimer::singleShot(m_timing.reconnectFailedDelay, this, [this, epoch] {
            if (epoch == m_sessionEpoch && !isConnected())
                attemptAggressiveReconnect();
        });
    });
    connect(socket, &SocketIoClient::eventReceived, this,
            [this, socket](const QString &event, const QJsonArray &args) {
                handleSocketEvent(socket, event,
                                  args.isEmpty() ? QJsonValue(QJsonValue::Undefined) : args.first());
            });
}

void ChatService::releaseSocket()
{
    SocketIoClient *socket = std::exchange(m_socket, nullptr);
    if (!socket)
        return;
    socket->dispose();
    socket->deleteLater();
}

void ChatService::attemptAggressiveReconnect()
{
    if (!m_token)
        return;
    const QDateTime now = m_timing.now();
    if (m_lastReconnectAttemptAt.msecsTo(now) < m_timing.attemptSpacing.count())
        return;
    if (!networkAvailable())
        return;
    if (!m_socket) {
        m_lastReconnectAttemptAt = now;
        connectSocket();
        return;
    }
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

bool ChatService::networkAvailable() const
{
    // Without a connectivity service nothing says the network is gone.
    return !m_connectivity || m_connectivity->isOnline();
}

void ChatService::updateConnected()
{
    const bool connected = isConnected();
    if (connected == m_connected)
        return;
    m_connected = connected;
    emit isConnectedChanged();
}

void ChatService::emitOnSocket(const QString &event, const QJsonObject &payload)
{
    if (m_socket)
        m_socket->emitEvent(event, {payload});
}

void ChatService::publish(std::function<void()> deliver)
{
    QMetaObject::invokeMethod(
        this,
        [this, epoch = m_sessionEpoch, deliver = std::move(deliver)] {
            if (epoch == m_sessionEpoch)
                deliver();
        },
        Qt::QueuedConnection);
}

void ChatService::publishRooms(QList<ChatRoom> rooms)
{
    m_rooms = std::move(rooms);
    publish([this, rooms = m_rooms] { emit onRooms(rooms); });
}

void ChatService::handleSocketEvent(SocketIoClient *socket, const QString &event, const QJsonValue &payload)
{
    if (socket != m_socket)
        return;
    const auto publishObject = [this, &payload](void (ChatService::*signal)(const QJsonObject &)) {
        if (!payload.isObject())
            return;
        publish([this, signal, object = payload.toObject()] { emit(this->*signal)(object); });
    };
    if (event == QLatin1String("message:new"))
        handleNewMessage(payload);
    else if (event == QLatin1String("reaction:update"))
        publishObject(&ChatService::onReaction);
    else if (event == QLatin1String("message:edited"))
        publishObject(&ChatService::onMessageEdited);
    else if (event == QLatin1String("streamer:update"))
        publishObject(&ChatService::onStreamerUpdate);
    else if (event == QLatin1String("voice:participants:update"))
        publishObject(&ChatService::onVoiceParticipants);
    else if (event == QLatin1String("message:deleted"))
        handleMessageDeleted(payload);
    else if (event == QLatin1String("typing:start"))
        handleTyping(payload, QStringLiteral("start"));
    else if (event == QLatin1String("typing:stop"))
        handleTyping(payload, QStringLiteral("stop"));
    else if (event == QLatin1String("presence"))
        handlePresence(payload);
    else if (event == QLatin1String("chat:added") || event == QLatin1String("chat:removed"))
        startFetchChats();
    else if (event == QLatin1String("checkin:update"))
        publish([this] { emit onBeerUpdate(); });
}

void ChatService::handleNewMessage(const QJsonValue &payload)
{
    if (!payload.isObject())
        return;
    std::optional<ChatMessage> message = ChatMessage::fromJson(payload.toObject());
    if (!message)
        return;
    publish([this, message = std::move(*message)] { emit onMessage(message); });
}

void ChatService::handleMessageDeleted(const QJsonValue &payload)
{
    if (!payload.isObject())
        return;
    JsonFields fields(payload.toObject());
    const std::optional<QString> messageId = fields.optionalString({"messageId"});
    const std::optional<QString> deletedState = fields.optionalString({"deletedState"});
    if (fields.failed() || messageId.value_or(QString()).isEmpty())
        return;
    const QJsonObject deleted{
        {QStringLiteral("id"), *messageId},
        {QStringLiteral("deletedState"), deletedState.value_or(QStringLiteral("user_deleted"))}};
    publish([this, deleted] { emit onMessageDeleted(deleted); });
}

void ChatService::handleTyping(const QJsonValue &payload, const QString &state)
{
    const QJsonObject object = payload.toObject();
    const QJsonValue chatId = object.value(keyChatId);
    const QJsonValue userId = object.value(keyUserId);
    if (!chatId.isString() || !userId.isString())
        return;
    const QJsonObject typing{{keyChatId, chatId}, {keyUserId, userId}, {QStringLiteral("state"), state}};
    publish([this, typing] { emit onTyping(typing); });
}

void ChatService::handlePresence(const QJsonValue &payload)
{
    if (!payload.isObject())
        return;
    const QJsonObject object = payload.toObject();
    const QJsonValue userId = object.value(keyUserId);
    const QJsonObject presence{
        {keyUserId, userId.isUndefined() ? QJsonValue() : userId},
        {QStringLiteral("online"), object.value(QStringLiteral("online")) == QJsonValue(true)}};
    publish([this, presence] { emit onPresence(presence); });
}

void ChatService::startFetchChats()
{
    fetchChats();
}

void ChatService::startReportAppVersion()
{
    reportAppVersion();
}
