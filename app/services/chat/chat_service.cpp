/*
 * Keeps the chat service's copy of the session (token, user id, epoch) and hands each socket
 * operation to its ChatConnection. The constructor gives the connection callbacks that read the
 * usable token and the current epoch and report refusals, and forwards the connection's signals as
 * this service's own. init loads the session and starts the connection, clearSession bumps the
 * epoch and empties the session, and room list changes go through publishRooms so rooms and the
 * delivered onRooms list agree.
 */
#include "services/chat/chat_service.h"

#include "api/app_server.h"
#include "api/session_refusal.h"
#include "platform/connectivity.h"
#include "platform/platform_registry.h"
#include "platform/preferences.h"
#include "platform/session_keys.h"
#include "services/media/avatar_cache_manager.h"

#include <QDebug>
#include <QJSEngine>

namespace {

// An empty token is no session, as everywhere else: the server could only refuse it.
std::optional<QString> storedToken(Preferences &preferences)
{
    std::optional<QString> token = preferences.getString(SessionKeys::token);
    if (token && token->isEmpty())
        token.reset();
    return token;
}

// The held token, unless the server refused it.
std::optional<QString> usableToken(const std::optional<QString> &token, const AppServer &server)
{
    // Without a refusal object any held token is usable.
    const SessionRefusal *refusal = server.refusal();
    if (token && refusal && refusal->refuses(*token))
        return std::nullopt;
    return token;
}

} // namespace

// m_connection is declared last, so m_serverUrl, m_timing, m_token and m_sessionEpoch are already
// initialised when it is built and when its callbacks run.
ChatService::ChatService(QPointer<Preferences> preferences, QPointer<Connectivity> connectivity,
                         QString serverUrl, Timing timing, RestServices rest, QObject *parent)
    : QObject(parent), m_preferences(std::move(preferences)), m_serverUrl(std::move(serverUrl)),
      m_timing(std::move(timing)), m_appServer(rest.server), m_avatars(std::move(rest.avatars)),
      m_appVersion(std::move(rest.appVersion)),
      m_connection({.token = [this] { return usableToken(m_token, m_appServer); },
                    .epoch = [this] { return m_sessionEpoch; },
                    .refused =
                        [this](const QString &token) {
                            // Reports only a refusal of the token still held, so a refusal
                            // arriving for an earlier session's token is not recorded.
                            if (SessionRefusal *refusal = m_appServer.refusal(); refusal && token == m_token)
                                refusal->report(token);
                        }},
                   std::move(connectivity), m_serverUrl, m_timing)
{
    // A refused token stays unused: the socket goes and is not rebuilt until the session ends.
    if (SessionRefusal *refusal = m_appServer.refusal()) {
        connect(refusal, &SessionRefusal::refusedChanged, this, [this] {
            // m_token is checked because usableToken also gives none when no session is held, and
            // then nothing should be disconnected.
            if (!usableToken(m_token, m_appServer) && m_token)
                m_connection.disconnectSocket();
        });
    }
    // Signal-to-signal connections re-emit each connection event as this service's signal, while a
    // changed room list triggers a new fetch.
    connect(&m_connection, &ChatConnection::onMessage, this, &ChatService::onMessage);
    connect(&m_connection, &ChatConnection::onPresence, this, &ChatService::onPresence);
    connect(&m_connection, &ChatConnection::onTyping, this, &ChatService::onTyping);
    connect(&m_connection, &ChatConnection::onReaction, this, &ChatService::onReaction);
    connect(&m_connection, &ChatConnection::onMessageDeleted, this, &ChatService::onMessageDeleted);
    connect(&m_connection, &ChatConnection::onBeerUpdate, this, &ChatService::onBeerUpdate);
    connect(&m_connection, &ChatConnection::onStreamerUpdate, this, &ChatService::onStreamerUpdate);
    connect(&m_connection, &ChatConnection::onVoiceParticipants, this, &ChatService::onVoiceParticipants);
    connect(&m_connection, &ChatConnection::onSocketConnect, this, &ChatService::onSocketConnect);
    connect(&m_connection, &ChatConnection::onMessageEdited, this, &ChatService::onMessageEdited);
    connect(&m_connection, &ChatConnection::onConnectionChange, this, &ChatService::onConnectionChange);
    connect(&m_connection, &ChatConnection::isConnectedChanged, this, &ChatService::isConnectedChanged);
    connect(&m_connection, &ChatConnection::roomListChanged, this, &ChatService::startFetchChats);
}

ChatService::~ChatService() = default;

ChatService *ChatService::create(QQmlEngine *, QJSEngine *)
{
    ChatService *service = &instance();
    // Keeps the QML engine from deleting the instance returned by instance().
    QJSEngine::setObjectOwnership(service, QJSEngine::CppOwnership);
    return service;
}

QCoro::Task<bool> ChatService::init()
{
    // Without preferences no session can be read, so init fails.
    if (!m_preferences) {
        qWarning().noquote() << "[ChatService]"
                             << PlatformRegistry::missingServiceError(
                                    QString::fromLatin1(Preferences::serviceName));
        co_return false;
    }
    // The store was loaded at start-up; reading it again from disk could bring back a token that
    // a sign-out just removed.
    const std::optional<QString> token = storedToken(*m_preferences);
    const std::optional<QString> userId = m_preferences->getString(SessionKeys::userId);
    // True only when a session was already held and the stored token or user differs; for example
    // held token A for user u1 and stored token A for user u2 give true, while the first init
    // after start or clearSession gives false because m_token is empty.
    const bool sessionChanged =
        m_token && (token != m_token || userId.value_or(QString()) != m_currentUserId.value_or(QString()));
    m_token = token;
    m_currentUserId = userId;
    if (!m_token) {
        qDebug() << "[ChatService] init: no token stored";
        co_return false;
    }

    // Started before the connection and not awaited, so init does not wait for the report.
    startReportAppVersion();
    m_connection.start(sessionChanged);
    co_return true;
}

bool ChatService::ensureJwt()
{
    // Loads only when nothing is held, so a held token is never replaced by the stored one.
    if (!m_token && m_preferences) {
        m_token = storedToken(*m_preferences);
        m_currentUserId = m_preferences->getString(SessionKeys::userId);
    }
    return m_token.has_value();
}

void ChatService::reconnect()
{
    m_connection.reconnect();
}

void ChatService::disconnectSocket()
{
    m_connection.disconnectSocket();
}

void ChatService::clearSession()
{
    // Bumped first so the empty room list below belongs to the new session, while work from the
    // ended session can tell it is stale.
    ++m_sessionEpoch;
    disconnectSocket();
    m_token.reset();
    m_currentUserId.reset();
    m_activeChatId.reset();
    // Lets the next session report its version again.
    m_versionReported = false;
    publishRooms({});
    qDebug() << "[ChatService] session cleared";
}

void ChatService::markRead(const QString &chatId)
{
    m_connection.sendRead(chatId);
    // With no room list held nothing is published; otherwise a copy is edited and the whole list
    // is published, even when no unread count changed.
    if (!m_rooms.isEmpty()) {
        QList<ChatRoom> rooms = m_rooms;
        for (ChatRoom &room : rooms) {
            if (room.id == chatId && room.unreadCount > 0)
                room.unreadCount = 0;
        }
        publishRooms(std::move(rooms));
    }
    // Published after the room list, so listeners see the zeroed count before the acknowledgement.
    m_connection.publish([this, chatId] { emit onReadAck(chatId); });
}

bool ChatService::isConnected() const
{
    return m_connection.isConnected();
}

bool ChatService::sendMessage(const QString &chatId, const QString &body, const QString &localId,
                              const std::optional<QString> &replyToId)
{
    return m_connection.sendMessage(chatId, body, localId, replyToId);
}

void ChatService::emitMessageDirect(const QString &chatId, const QString &body, const QString &localId,
                                    const std::optional<QString> &replyToId)
{
    m_connection.emitMessageDirect(chatId, body, localId, replyToId);
}

bool ChatService::sendMediaMessage(const MediaMessage &message)
{
    return m_connection.sendMediaMessage(message);
}

void ChatService::sendTypingStart(const QString &chatId)
{
    m_connection.sendTypingStart(chatId);
}

void ChatService::sendTypingStop(const QString &chatId)
{
    m_connection.sendTypingStop(chatId);
}

void ChatService::sendReaction(const QString &messageId, const QString &emoji)
{
    m_connection.sendReaction(messageId, emoji);
}

void ChatService::requestVoiceParticipants(const QString &chatId)
{
    m_connection.requestVoiceParticipants(chatId);
}

void ChatService::requestVoiceParticipantsBatch(const QStringList &chatIds)
{
    m_connection.requestVoiceParticipantsBatch(chatIds);
}

void ChatService::publishRooms(QList<ChatRoom> rooms)
{
    m_rooms = std::move(rooms);
    // The lambda holds a copy of the list, so the emitted rooms are those held at publish time
    // even if m_rooms changes before delivery.
    m_connection.publish([this, rooms = m_rooms] { emit onRooms(rooms); });
}

void ChatService::startFetchChats()
{
    // The task is not awaited, so the signal handler returns at once.
    fetchChats();
}

void ChatService::startReportAppVersion()
{
    reportAppVersion();
}
