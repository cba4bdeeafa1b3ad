#pragma once

#include "api/api_result.h"
#include "api/request_helper.h"
#include "api/url_encoding.h"
#include "models/chat_action_result.h"
#include "models/chat_member.h"
#include "models/chat_message.h"
#include "models/chat_room.h"
#include "models/chat_user.h"
#include "models/chat_user_profile.h"
#include "models/friend_overview.h"
#include "models/gathering_chat_session.h"
#include "models/leave_group_result.h"
#include "models/message_reaction_detail.h"
#include "models/mutual_data.h"
#include "models/own_account.h"
#include "models/public_channel.h"
#include "models/recent_drinker24h.h"
#include "models/streamer_info.h"
#include "platform/app_version.h"
#include "platform/connectivity.h"
#include "platform/preferences.h"
#include "services/chat/chat_connection.h"
#include "services/chat/chat_timing.h"
#include "services/chat/open_conversations.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <optional>

class AppServer;
class AvatarCacheManager;
class QJSEngine;
class QQmlEngine;

// The program's one client of the app server's chat: the session copy, the connection (its own
// `ChatConnection`: socket, watchdog, presence ping, the events the program emits), the broadcast
// signals through which server events reach the pages, and the chat's REST calls.
//
// The REST calls never fail loudly: each returns its own failure result (an empty list, none,
// false) for a missing token, a status other than 200, a network error, an expired limit and an
// answer of the wrong shape; `updateDisplayName` alone reports its failure. An answer that
// arrives after `clearSession` gives the failure result and changes nothing.
// They live in chat_service_<area>.cpp beside this file.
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
    using Timing = ChatTiming;

    // What the REST calls need besides the preferences.
    struct RestServices
    {
        // The calls go out with this service's session copy of the token, not the stored one.
        const AppServer &server;
        // Notes the avatar URLs of fetched members; none leaves them untracked.
        QPointer<AvatarCacheManager> avatars = {};
        // The version reported to the server; none reports an empty version.
        QPointer<AppVersion> appVersion = {};
    };

    // An uploaded file announced in a chat.
    using MediaMessage = ChatConnection::MediaMessage;

    ChatService(QPointer<Preferences> preferences, QPointer<Connectivity> connectivity, QString serverUrl,
                Timing timing, RestServices rest, QObject *parent = nullptr);
    ~ChatService() override;

    // The one wired to the real platform; defined in app/app/app_wiring.cpp.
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
    // The chats whose open conversation stores their live messages.
    OpenConversations &openConversations() { return m_openConversations; }

    // The offline queue's check, true while queued texts wait or its drain runs. A text sent
    // meanwhile would overtake them, so `sendMessage` then refuses it and the caller queues it.
    void setTextSendHold(std::function<bool()> holdsTexts)
    {
        m_connection.setTextSendHold(std::move(holdsTexts));
    }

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

    // Chats and messages.
    // The room list; it also becomes `rooms`, is published on `onRooms` and records each
    // chat's public and global flags for the notification levels.
    QCoro::Task<QList<ChatRoom>> fetchChats();
    QCoro::Task<std::optional<ChatRoom>> fetchChatDetail(QString chatId);
    // The latest `limit` messages, or those before `before` (sent as given).
    QCoro::Task<QList<ChatMessage>>
    fetchMessages(QString chatId, std::optional<QString> before = std::nullopt, int limit = 50);
    // Up to 500 messages after the sync cursor `since`.
    QCoro::Task<QList<ChatMessage>> fetchMessagesSince(QString chatId, QString since);
    // Also notes each member's avatar URL with the avatar cache, without waiting.
    QCoro::Task<QList<ChatMember>> fetchMembers(QString chatId);
    QCoro::Task<QList<MessageReactionDetail>> fetchMessageReactions(QString chatId, QString messageId);
    QCoro::Task<bool> editMessage(QString chatId, QString messageId, QString body);
    QCoro::Task<ChatActionResult> deleteMessage(QString chatId, QString messageId);
    // The direct chat's id; none for the user's own id.
    QCoro::Task<std::optional<QString>> openDirectChat(QString targetUserId);
    // POST "/chats/direct" with the trimmed id, the one place that sends it; the server makes the
    // direct chat or answers the existing one. None when no session is stored or it ended while
    // the answer was on its way. Callers read the answer by their own rule.
    QCoro::Task<std::optional<RequestResult>> requestDirectChat(QString targetUserId,
                                                                std::chrono::milliseconds timeout = {});
    QCoro::Task<std::optional<QString>> createGroup(QString name, QStringList memberIds);
    QCoro::Task<LeaveGroupResult> leaveGroupDetailed(QString chatId);
    QCoro::Task<bool> setMemberRole(QString chatId, QString userId, QString role);
    // The channels below `parentId`, or the top level when it is none or blank.
    QCoro::Task<QList<PublicChannel>> fetchPublicChannels(std::optional<QString> parentId = std::nullopt);
    // Joining also fetches the room list again.
    QCoro::Task<bool> joinPublicChannel(QString chatId);

    // Users, friends, drinkers and gatherings.
    QCoro::Task<QList<ChatUser>> searchUsers(QString query);
    QCoro::Task<std::optional<OwnAccount>> fetchMe();
    // The one call that reports its failure: the status on success (below 400), else a German text.
    QCoro::Task<ApiResult<int>> updateDisplayName(QString name);
    // Sends a JPEG from disk; the new avatar URL.
    QCoro::Task<std::optional<QString>> uploadAvatar(QString filePath);
    // True only when the server confirmed the deletion (any 2xx).
    QCoro::Task<bool> deleteAccount(QString userId);
    QCoro::Task<std::optional<MutualData>> fetchMutual(QString userId);
    QCoro::Task<std::optional<ChatUserProfile>> fetchUserProfile(QString userId);
    // False for the user's own id.
    QCoro::Task<bool> sendFriendRequest(QString targetUserId);
    QCoro::Task<std::optional<FriendOverview>> fetchFriendsOverview();
    QCoro::Task<std::optional<GatheringChatSession>> openGatheringChat(QString gatheringId);
    // An answer that is not a list gives an empty list; a failed call none.
    QCoro::Task<std::optional<QList<RecentDrinker24h>>> fetchRecentDrinkers24hSafe();

    // Streamers and administration. The first three go out with whatever token is held.
    QCoro::Task<QList<StreamerInfo>> fetchStreamers();
    QCoro::Task<bool> subscribeStreamer(qint64 streamerId);
    QCoro::Task<bool> unsubscribeStreamer(qint64 streamerId);
    QCoro::Task<QList<StreamerInfo>> fetchAdminStreamers();
    QCoro::Task<bool> linkStreamerToUser(qint64 streamerId, QString userId);
    QCoro::Task<bool> unlinkStreamer(qint64 streamerId);
    // Station id to webhook URL.
    QCoro::Task<QMap<QString, QString>> fetchAdminRadioDiscordWebhooks();
    QCoro::Task<bool> setAdminRadioDiscordWebhook(QString stationId, QString webhookUrl);

    // True once this session's app version reached the server.
    bool versionReported() const { return m_versionReported; }

signals:
    void onMessage(const ChatMessage &message);
    void onRooms(const QList<ChatRoom> &rooms);
    void onPresence(const PresenceEvent &presence);
    void onTyping(const TypingEvent &typing);
    void onReaction(const ReactionEvent &reaction);
    void onMessageDeleted(const MessageDeletedEvent &deleted);
    void onBeerUpdate();
    // A streamer changed; what changed is fetched anew.
    void onStreamerUpdate();
    void onVoiceParticipants(const VoiceParticipantsEvent &update);
    void onSocketConnect();
    void onMessageEdited(const MessageEditedEvent &edit);
    void onConnectionChange(bool connected);
    void onReadAck(const QString &chatId);
    void isConnectedChanged();

private:
    // Which token a REST call needs before it goes out.
    enum class TokenGuard {
        // The held token only; without one the call fails at once.
        held,
        // The held token, else the stored session (`ensureJwt`).
        load,
        // None: the call goes out with whatever token is held.
        none,
    };

    struct RestRequest
    {
        QByteArray method = "GET";
        // Below "/api", each argument segment already encoded.
        QString path;
        QueryItems query;
        std::optional<QJsonObject> body;
        TokenGuard guard = TokenGuard::held;
        // Zero: the ordinary request limit.
        std::chrono::milliseconds timeout{0};
    };

    struct RestAnswer
    {
        // False when the guard found no token.
        bool sent = false;
        // The session ended (or the service went) while the answer was on its way.
        bool stale = false;
        RequestResult result;

        bool usable() const { return sent && !stale; }
        bool answered() const { return usable() && result.answered; }
        bool isOk() const { return answered() && result.status == 200; }
    };

    // Guards, sends and checks the session after the answer; touches nothing of the service
    // once it finds the answer stale.
    QCoro::Task<RestAnswer> sendRest(RestRequest request);
    // The stored session when none is held; true when a token is then held.
    bool ensureJwt();
    QList<QPair<QByteArray, QByteArray>> jsonHeaders() const;
    QCoro::Task<QList<ChatMessage>> fetchMessageList(QString chatId, QueryItems query,
                                                     std::chrono::milliseconds timeout);
    QCoro::Task<bool> sendStatusOnly(RestRequest request);
    void cacheNotificationMeta(const QList<ChatRoom> &rooms);
    QCoro::Task<> reportAppVersion();
    static QString detectAbi();

    // Holds the list as `rooms` and publishes that very list.
    void publishRooms(QList<ChatRoom> rooms);

    // Started without waiting: "chat:added"/"chat:removed" and a joined channel fetch the room
    // list, and `init` reports the app version.
    void startFetchChats();
    void startReportAppVersion();

    QPointer<Preferences> m_preferences;
    QString m_serverUrl;
    Timing m_timing;
    const AppServer &m_appServer;
    QPointer<AvatarCacheManager> m_avatars;
    QPointer<AppVersion> m_appVersion;

    std::optional<QString> m_token;
    std::optional<QString> m_currentUserId;
    bool m_versionReported = false;
    // The session whose version report is on its way, so two inits send one report.
    std::optional<quint64> m_versionReportEpoch;
    QList<ChatRoom> m_rooms;
    std::optional<QString> m_activeChatId;
    OpenConversations m_openConversations;
    quint64 m_sessionEpoch = 0;
    ChatConnection m_connection;
};
