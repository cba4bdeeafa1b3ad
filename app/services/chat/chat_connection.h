#pragma once

#include "models/chat_message.h"
#include "models/message_deleted_event.h"
#include "models/message_edited_event.h"
#include "models/presence_event.h"
#include "models/reaction_event.h"
#include "models/typing_event.h"
#include "models/voice_participants_event.h"
#include "platform/connectivity.h"
#include "services/chat/chat_timing.h"

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class OneShotTimer;
class SocketIoClient;

// The chat service's Socket.IO connection: the socket with its watchdog, presence ping and
// connectivity watch, the events the program emits, and the server's events, each read into its
// record and published. A payload of another shape is logged and dropped.
//
// Everything published is delivered from the event loop after the code that published it has
// returned, in publishing order; what was published for a session that has since ended is dropped.
class ChatConnection : public QObject
{
    Q_OBJECT
public:
    // The session the owner holds, read at the moment the connection needs it.
    struct Session
    {
        // Without a token nothing connects.
        std::function<std::optional<QString>()> token;
        // Bumped when the session ends.
        std::function<quint64()> epoch;
        // The server refused the socket's token ("unauthorized"); none: nobody is told.
        std::function<void(const QString &token)> refused = {};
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

    ChatConnection(Session session, QPointer<Connectivity> connectivity, QString serverUrl, ChatTiming timing,
                   QObject *parent = nullptr);
    ~ChatConnection() override;

    // Builds a socket when `rebuild` asks for one or there is none, else asks a disconnected one to
    // connect; then watches connectivity (from the first start on) and runs the watchdog.
    void start(bool rebuild);
    // Builds the socket when there is none, or asks a disconnected one to connect.
    void reconnect();
    // Stops the presence ping and the watchdog and lets the socket go.
    void disconnectSocket();
    bool isConnected() const;

    // While it says true, `sendMessage` refuses texts.
    void setTextSendHold(std::function<bool()> holdsTexts) { m_textSendHold = std::move(holdsTexts); }
    bool sendMessage(const QString &chatId, const QString &body, const QString &localId,
                     const std::optional<QString> &replyToId);
    void emitMessageDirect(const QString &chatId, const QString &body, const QString &localId,
                           const std::optional<QString> &replyToId);
    bool sendMediaMessage(const MediaMessage &message);
    void sendRead(const QString &chatId);
    void sendTypingStart(const QString &chatId);
    void sendTypingStop(const QString &chatId);
    void sendReaction(const QString &messageId, const QString &emoji);
    void requestVoiceParticipants(const QString &chatId);
    void requestVoiceParticipantsBatch(const QStringList &chatIds);

    // Delivers through the event loop unless the session ended meanwhile.
    void publish(std::function<void()> deliver);

signals:
    // Published.
    void onMessage(const ChatMessage &message);
    void onPresence(const PresenceEvent &presence);
    void onTyping(const TypingEvent &typing);
    void onReaction(const ReactionEvent &reaction);
    void onMessageDeleted(const MessageDeletedEvent &deleted);
    void onBeerUpdate();
    void onStreamerUpdate();
    void onVoiceParticipants(const VoiceParticipantsEvent &update);
    void onSocketConnect();
    void onMessageEdited(const MessageEditedEvent &edit);
    void onConnectionChange(bool connected);

    // At once: a chat was added to or removed from the user's room list.
    void roomListChanged();
    void isConnectedChanged();

private:
    using Handler = void (ChatConnection::*)(const QString &event, const QJsonValue &payload);

    void connectSocket();
    void wireSocket(SocketIoClient *socket);
    void releaseSocket();
    void attemptAggressiveReconnect();
    bool networkAvailable() const;
    void updateConnected();
    void emitOnSocket(const QString &event, const QJsonObject &payload);

    void handleSocketEvent(SocketIoClient *socket, const QString &event, const QJsonValue &payload);
    void handleNewMessage(const QString &event, const QJsonValue &payload);
    void handleReaction(const QString &event, const QJsonValue &payload);
    void handleMessageEdited(const QString &event, const QJsonValue &payload);
    void handleMessageDeleted(const QString &event, const QJsonValue &payload);
    void handleStreamerUpdate(const QString &event, const QJsonValue &payload);
    void handleVoiceParticipants(const QString &event, const QJsonValue &payload);
    void handleTypingStart(const QString &event, const QJsonValue &payload);
    void handleTypingStop(const QString &event, const QJsonValue &payload);
    void handlePresence(const QString &event, const QJsonValue &payload);
    void handleRoomListChange(const QString &event, const QJsonValue &payload);
    void handleCheckIn(const QString &event, const QJsonValue &payload);

    // True for an object; anything else is logged as dropped.
    static bool holdsObject(const QString &event, const QJsonValue &payload);
    // Publishes on `signal` what `read` makes of the payload; logs and drops what it cannot read.
    template <typename Record, typename Read>
    void publishRecord(const QString &event, const QJsonValue &payload, Read read,
                       void (ChatConnection::*signal)(const Record &));
    void publishTyping(const QString &event, const QJsonValue &payload, TypingEvent::State state);

    Session m_session;
    QPointer<Connectivity> m_connectivity;
    QString m_serverUrl;
    ChatTiming m_timing;

    SocketIoClient *m_socket = nullptr;
    // The token the current socket authenticates with.
    QString m_socketToken;
    bool m_connectivityWatched = false;
    QTimer m_watchdog;
    QTimer m_presencePing;
    // After the socket gave up: one more step, unless the session ended meanwhile.
    std::unique_ptr<OneShotTimer> m_reconnectFailedTimer;
    quint64 m_reconnectFailedEpoch = 0;
    QDateTime m_lastReconnectAttemptAt;
    QDateTime m_lastConnectedAt;
    bool m_connected = false;

    std::function<bool()> m_textSendHold;
};
