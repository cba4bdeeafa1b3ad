#pragma once

#include "models/chat_member.h"
#include "models/chat_message.h"
#include "models/chat_room.h"
#include "services/chat/conversation_change.h"
#include "services/media/open_media_files.h"
#include "utils/utc_time.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>

#include <functional>
#include <optional>

class ChatPrefetchService;
class ChatService;
class ChatSoundService;
class MediaFileCacheService;
class MessageCacheService;
class OfflineQueueService;
class Preferences;
struct MessageDeletedEvent;
struct MessageEditedEvent;
struct ReactionEvent;

// The messages of one open chat: what it shows at once (prefetched snapshot, else cache and
// offline queue), what the server adds, the live messages, reactions, edits and deletions, the
// older pages, own sends until their echo, where a text goes (socket or offline queue), the read
// marking, the media fetched ahead and everything the message cache learns of the chat while it is
// open. The load goes on after the chat closed, but then changes nothing and subscribes to nothing.
class ConversationStore : public QObject
{
    Q_OBJECT

public:
    struct Inputs
    {
        QString chatId;
        // As the route gave them.
        QString chatType = QStringLiteral("direct");
        std::optional<QString> avatarUrl;
    };

    struct Dependencies
    {
        ChatService &chat;
        MessageCacheService &cache;
        QPointer<OfflineQueueService> queue;
        QPointer<ChatPrefetchService> prefetch;
        QPointer<MediaFileCacheService> media;
        QPointer<ChatSoundService> sounds;
        QPointer<Preferences> preferences;
        // "Now" for an edit without a time and for own messages; none: the system's clock.
        std::function<UtcTime()> clock = {};
    };

    // What the store reads of the page that shows it; each none: the route's input.
    struct Page
    {
        std::function<QString()> chatType;
        std::function<std::optional<QString>()> chatAvatarUrl;
    };

    static constexpr int pageSize = 100;
    // An echo without local id replaces an optimistic message at most this many whole seconds apart.
    static constexpr qint64 echoMatchSeconds = 180;

    ConversationStore(Inputs inputs, Dependencies deps, QObject *parent = nullptr);
    ~ConversationStore() override;

    // Makes the chat the active one and starts the load without waiting.
    void open(Page page = {});
    // Ends the store in its order; the destructor calls it when nobody did.
    void close();
    bool isClosed() const { return m_closed; }

    const QString &chatId() const { return m_inputs.chatId; }
    QString chatType() const;
    bool loading() const { return m_loading; }
    bool hasMore() const { return m_hasMore; }
    bool loadingMore() const { return m_loadingMore; }
    // Newest first.
    const QList<ChatMessage> &messages() const { return m_messages; }
    const std::optional<QString> &myUserId() const { return m_myUserId; }
    const QString &myDisplayName() const { return m_myDisplayName; }
    // The delete repair's new own id.
    void setMyUserId(QString id);
    const QList<ChatMember> &members() const { return m_members; }
    const QSet<QString> &optimisticIds() const { return m_optimisticIds; }
    const QSet<QString> &pendingLocalIds() const { return m_pendingLocalIds; }

    // A message of the own account made on this device: a fresh local id (UUID 4) as its id, the
    // own name and now as its time.
    ChatMessage newOwnMessage(const QString &type, const QString &body) const;
    // Shows an own message at once as not yet confirmed, at the newest end of the list.
    void showOptimistic(ChatMessage message);
    // Shows an own text as `showOptimistic` does and sends it through the socket, else queues it.
    void send(ChatMessage text);
    // The shown message with `id`; none once it has gone.
    std::optional<ChatMessage> shownMessage(const QString &id) const;
    // Replaces the shown message with the same id; nothing once it has gone.
    void replaceShown(ChatMessage message);
    // Takes an unconfirmed message back off the list.
    void withdrawOptimistic(const QString &id);
    // An own edit, or its undoing, as the cache keeps it.
    void storeEdited(const QString &id, const QString &body, const QString &editedAt);
    // A deletion the server took: the cache and the shown message.
    void markDeleted(const QString &id, const QString &state);

    QCoro::Task<> loadMore();

signals:
    // Every change of the message list or of a row's pending mark.
    void changed(const ConversationChange &change);
    void loadingChanged();
    void pagingChanged();
    void membersChanged();
    // The first moment the page's own subscriptions and draft may start.
    void started();
    // The server's details of the chat, before the list settles.
    void detailLoaded(const ChatRoom &detail);
    // The list has what it shows for now: the view may reveal it.
    void shown();
    // A message joined at the newest end.
    void newestAdded();

private:
    QCoro::Task<> runLoad();
    void subscribe();
    void onMessage(const ChatMessage &message);
    void onReaction(const ReactionEvent &reaction);
    void onMessageDeleted(const MessageDeletedEvent &deleted);
    void onMessageEdited(const MessageEditedEvent &edit);
    void onSent(const QString &localId);

    std::optional<QString> chatAvatarUrl() const;
    void emitChange(ConversationChange::Kind kind, qsizetype first, int count = 1, QString formerId = {});
    void setMessages(QList<ChatMessage> messages);
    void replaceAt(qsizetype row, ChatMessage message);
    void removeAt(qsizetype row);
    void setLoading(bool loading);
    void markQueued(const QString &localId);
    void markRead();
    QCoro::Task<> fetchMembers();
    void primeMedia(const QList<ChatMessage> &messages);
    QCoro::Task<> primeMediaUrl(QString url);
    // Every shown message that has reached the server: optimistic and queued ones would be cached
    // under their local ids and shown twice after the echo.
    QList<ChatMessage> storableMessages() const;
    ChatMessage withSenderAvatar(const ChatMessage &message) const;
    QList<ChatMessage> withSenderAvatars(const QList<ChatMessage> &messages) const;
    bool matchesByContent(const ChatMessage &shown, const ChatMessage &echo) const;
    qsizetype indexOfId(const QString &id) const;
    bool isOwn(const ChatMessage &message) const;
    void forgetLocalId(const QString &id);

    Inputs m_inputs;
    Dependencies m_deps;
    Page m_page;
    QList<ChatMessage> m_messages;
    bool m_loading = true;
    bool m_hasMore = true;
    bool m_loadingMore = false;
    bool m_opened = false;
    bool m_closed = false;
    // Live messages of the chat are this store's to cache from its subscription to its close.
    bool m_claimed = false;
    std::optional<QString> m_myUserId;
    QString m_myDisplayName;
    QList<ChatMember> m_members;
    QSet<QString> m_optimisticIds;
    QSet<QString> m_pendingLocalIds;
    QSet<QString> m_primingMediaUrls;
    // Primed cache files the messages point at.
    OpenMediaFiles m_openMedia{m_deps.media};
    QList<QMetaObject::Connection> m_subscriptions;
    // The session the chat opened in: its cache writes stop once that one ended.
    quint64 m_sessionEpoch = 0;
};
