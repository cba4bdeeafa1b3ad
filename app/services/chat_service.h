#pragma once

#include "models/chat_message.h"
#include "models/chat_room.h"
#include "platform/connectivity.h"
#include "platform/preferences.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <optional>

class QJSEngine;
class QQmlEngine;
class SocketIoClient;

// The program's one client of the app server's chat. This part holds the session copy, the
// Socket.IO connection with its watchdog and presence ping, the broadcast signals through which
// server events reach the pages, and the events the program emits.
//
// Every broadcast signal is delivered from the event loop after the code that published it has
// returned, in publishing order; what was published for a session that `clearSession` ended is
// dropped.
class ChatService : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool isConnected READ isConnected NOTIFY isConnectedChanged)
public:
    // The time rules, injectable so tests run in milliseconds.
    struct Timing
    {
        std::chrono::milliseconds watchdogInterval{8000};
        // A reconnect step acts at most once within this span.
        std::chrono::milliseconds attemptSpacing{3000};
        // A socket without a connect for longer than this is rebuilt by the next acting step.
        std::chrono::milliseconds rebuildAfter{25000};
        std::chrono::milliseconds presenceInterval{30000};
        std::chrono::milliseconds reconnectFailedDelay{3000};
        // The socket's own reconnection.
        std::chrono::milliseconds reconnectionDelay{2000};
        std::chrono::milliseconds reconnectionDelayMax{30000};
        int reconnectionAttempts = 999999;
        std::chrono::milliseconds connectTimeout{20000};
        // The socket's jitter source; a system random source when empty.
        std::function<double()> random;
        std::function<QDateTime()> now = &QDateTime::currentDateTime;
    };

    // An uploaded file announced in a chat.
    struct MediaMessage
    {
        QString chatId;
        std::optional<QString> fileName;
        std::optional<qint64> fileSize;
        QString localId;
        QString mediaUrl;
        // "image", "video", "audio", "voice", "file", ...
        QString type;
        std::optional<QString> body;
        std::optional<int> mediaWidth;
        std::optional<int> mediaHeight;
        std::optional<QString> mediaPreviewBase64;
    };

    ChatService(QPointer<Preferences> preferences, QPointer<Connectivity> connectivity, QString serverUrl,
                Timing timing, QObject *parent = nullptr);
    ~ChatService() override;

    static ChatService &instance();
    // The same instance for QML, owned by C++.
    static ChatService *create(QQmlEngine *, QJSEngine *);

    // Loads the session copy and starts the connection; false when no token is stored.
    QCoro::Task<bool> init();
    // Builds the socket when there is none, or asks a disconnected one to connect.
    void reconnect();
    // Stops the timers and the watchdog and lets the socket go. (`disconnect` would hide QObject's.)
    void disconnectSocket();
    // Ends the session: no socket, token, user, open chat or rooms; an empty room list is published.
    void clearSession();
    // Tells the server, zeroes the chat's unread count in the room list and publishes both.
    void markRead(const QString &chatId);

    bool isConnected() const;
    // Bumped by `clearSession`: work started under an older value belongs to an ended session.
    quint64 sessionEpoch() const { return m_sessionEpoch; }
    const std::optional<QString> &token() const { return m_token; }
    const std::optional<QString> &currentUserId() const { return m_currentUserId; }
    const std::optional<QString> &activeChatId() const { return m_activeChatId; }
    // The last room list; the very list the last `onRooms` carried.
    const QList<ChatRoom> &rooms() const { return m_rooms; }
    void setActiveChatId(std::optional<QString> chatId) { m_activeChatId = std::move(chatId); }

    // The offline queue's check, true while queued texts wait or its drain runs. A text sent
    // meanwhile would overtake them, so `sendMessage` then refuses it and the caller queues it.
    void setTextSendHold(std::function<bool()> holdsTexts) { m_textSendHold = std::move(holdsTexts); }

    // True when the socket is connected, no queued text waits and the text went out; otherwise the
    // caller queues it.
    bool sendMessage(const QString &chatId, const QString &body, const QString &localId,
                     const std::optional<QString> &replyToId = {});
    // Emits on any existing socket; a socket that is not connected holds it until it connects.
    void emitMessageDirect(const QString &chatId, const QString &body, const QString &localId,
                           const std::optional<QString> &replyToId = {});
    // Only while connected; media messages are never held or queued.
    bool sendMediaMessage(const MediaMessage &message);
    void sendTypingStart(const QString &chatId);
    void sendTypingStop(const QString &chatId);
    void sendReaction(const QString &messageId, const QString &emoji);
    void requestVoiceParticipants(const QString &chatId);
    void requestVoiceParticipantsBatch(const QStringList &chatIds);

signals:
    void onMessage(const ChatMessage &message);
    void onRooms(const QList<ChatRoom> &rooms);
    // {"userId": as received, "online": bool}
    void onPresence(const QJsonObject &presence);
    // {"chatId", "userId", "state": "start" | "stop"}
    void onTyping(const QJsonObject &typing);
    void onReaction(const QJsonObject &reaction);
    // {"id", "deletedState"}
    void onMessageDeleted(const QJsonObject &deleted);
    void onBeerUpdate();
    void onStreamerUpdate(const QJsonObject &update);
    void onVoiceParticipants(const QJsonObject &update);
    void onSocketConnect();
    void onMessageEdited(const QJsonObject &edit);
    void onConnectionChange(bool connected);
    void onReadAck(const QString &chatId);
    void isConnectedChanged();

private:
    // Stands in for the room-list fetch until the chat REST calls exist.
    friend class TestChatServiceConnection;

    void connectSocket();
    void wireSocket(SocketIoClient *socket);
    void releaseSocket();
    void attemptAggressiveReconnect();
    bool networkAvailable() const;
    void updateConnected();
    void emitOnSocket(const QString &event, const QJsonObject &payload);
    // Delivers through the event loop unless the session ended meanwhile.
    void publish(std::function<void()> deliver);
    // Holds the list as `rooms` and publishes that very list.
    void publishRooms(QList<ChatRoom> rooms);

    void handleSocketEvent(SocketIoClient *socket, const QString &event, const QJsonValue &payload);
    void handleNewMessage(const QJsonValue &payload);
    void handleMessageDeleted(const QJsonValue &payload);
    void handleTyping(const QJsonValue &payload, const QString &state);
    void handlePresence(const QJsonValue &payload);

    // Hooks the chat REST calls fill in: "chat:added"/"chat:removed" fetch the room list, and
    // `init` reports the app version, both started without waiting.
    void startFetchChats();
    void startReportAppVersion();

    QPointer<Preferences> m_preferences;
    QPointer<Connectivity> m_connectivity;
    QString m_serverUrl;
    Timing m_timing;

    SocketIoClient *m_socket = nullptr;
    bool m_connectivityWatched = false;
    QTimer m_watchdog;
    QDateTime m_lastReconnectAttemptAt;
    QDateTime m_lastConnectedAt;
    std::optional<QString> m_token;
    std::optional<QString> m_currentUserId;
    bool m_versionReported = false;
    QList<ChatRoom> m_rooms;
    std::optional<QString> m_activeChatId;
    QTimer m_presencePing;
    quint64 m_sessionEpoch = 0;
    bool m_connected = false;

    std::function<bool()> m_textSendHold;
};
