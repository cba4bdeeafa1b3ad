#pragma once

#include "models/chat_member.h"
#include "models/chat_message.h"
#include "models/chat_room.h"
#include "screens/chat/chat_attachments.h"
#include "screens/chat/chat_composer.h"
#include "screens/chat/chat_screen_row_model.h"
#include "screens/chat/pinned_card_strip_model.h"
#include "services/media/open_media_files.h"
#include "utils/utc_time.h"
#include "widgets/bubble/bubble_card.h"
#include "widgets/bubble/message_bubble.h"
#include "widgets/media_item.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QSet>

#include <functional>
#include <optional>

class AudioPlayer;
class CardActionService;
class ChatPrefetchService;
class ChatService;
class ChatSoundService;
class MediaFileCacheService;
class MessageCacheService;
class OfflineQueueService;
class Preferences;
class VoiceMessagePlayers;
struct MessageDeletedEvent;
struct MessageEditedEvent;
struct ReactionEvent;

// The messages of one open chat: what it shows at once (prefetched snapshot, else cache and
// offline queue), what the server adds, the live messages, reactions, edits and deletions, the
// older pages, own sends until their echo, the read marking, what reaches the message cache, the
// media fetched ahead and the voice message players. The load goes on after the chat closed, but
// then changes nothing and subscribes to nothing.
class ChatTimeline : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the route table")
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(bool listRevealed READ listRevealed NOTIFY listRevealedChanged)
    // A reveal was asked for and the view has not answered yet.
    Q_PROPERTY(bool revealPending READ revealPending NOTIFY revealPendingChanged)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY pagingChanged)
    Q_PROPERTY(bool loadingMore READ loadingMore NOTIFY pagingChanged)
    Q_PROPERTY(ChatScreenRowModel *rows READ rows CONSTANT)
    Q_PROPERTY(PinnedCardStripModel *pinnedCards READ pinnedCards CONSTANT)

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
        // The sound of the voice messages; none: nothing plays.
        QPointer<AudioPlayer> audio;
        // "Now" for an edit without a time and for own messages; none: the system's clock.
        std::function<UtcTime()> clock = {};
        // What the bubbles reach: links, cards, galleries, players, failures.
        MessageBubbleState::Dependencies bubbles = {};
        // The pinned cards' answers; none: they answer nothing.
        const CardActionService *cards = nullptr;
    };

    // What the timeline reads of the page that shows it; each none: the route's input, nothing.
    struct Page
    {
        std::function<QString()> chatType;
        std::function<std::optional<QString>()> chatAvatarUrl;
        // The header's title and whether a call runs, as a bubble shows them.
        std::function<QString()> title;
        std::function<bool()> callActive;
        // Joins a new bubble's requests (reply, selection, sheets, call) to the page.
        std::function<void(MessageBubbleState &, const ChatMessage &)> joinBubble;
    };

    static constexpr int pageSize = 100;
    // Older messages load when the oldest shown one is this near.
    static constexpr qreal pagingDistance = 900;
    // An echo without local id replaces an optimistic message at most this many whole seconds apart.
    static constexpr qint64 echoMatchSeconds = 180;

    ChatTimeline(Inputs inputs, Dependencies deps, QObject *parent = nullptr);
    ~ChatTimeline() override;

    // Makes the chat the active one and starts the load without waiting.
    void open(Page page = {});
    // Ends the timeline in its order; the destructor calls it when nobody did.
    void close();
    bool isClosed() const { return m_closed; }

    bool loading() const { return m_loading; }
    bool listRevealed() const { return m_listRevealed; }
    bool revealPending() const { return m_revealPending; }
    bool hasMore() const { return m_hasMore; }
    bool loadingMore() const { return m_loadingMore; }
    ChatScreenRowModel *rows() const { return m_rows; }
    PinnedCardStripModel *pinnedCards() const { return m_pinnedCards; }
    const QString &chatId() const { return m_inputs.chatId; }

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
    // A shown text that went to the offline queue.
    void markQueued(QString localId);
    // The shown message with `id`; none once it has gone.
    std::optional<ChatMessage> shownMessage(const QString &id) const;
    // Replaces the shown message with the same id; nothing once it has gone.
    void replaceShown(ChatMessage message);
    // Takes an unconfirmed message back off the list.
    void withdrawOptimistic(const QString &id);
    // How the composer shows, queues and edits its texts here; the page adds what it knows.
    ChatComposerState::Conversation composerConversation();
    // How the attachments of the chat show and withdraw their entries here.
    ChatAttachmentsState::Conversation attachmentsConversation();
    // An own edit, or its undoing, as the cache keeps it.
    void storeEdited(const QString &id, const QString &body, const QString &editedAt);
    // A deletion the server took: the cache and the shown message.
    void markDeleted(const QString &id, const QString &state);

    // A gallery near its end: an older page when there is one and none is loading, then the media
    // of all messages as they then stand; none once the timeline is gone.
    static QCoro::Task<QList<MediaItem>> loadMoreGalleryItems(QPointer<ChatTimeline> timeline);

    // The bubble of list row `row`, null for rows that are no bubble. Owned by its caller: the QML
    // engine frees it once no item reads it, so a view that goes after its page never sees null.
    Q_INVOKABLE MessageBubbleState *makeBubble(int row);
    // An answer on the pinned card of `messageId`: true when the server took it. Shows nothing
    // either way; the card leaves the strip when its message changes.
    QCoro::Task<bool> pinnedCardAction(QString messageId, QString value);

    // The view positioned the list at the newest message after a reveal request.
    Q_INVOKABLE void markRevealed();
    // The list's distance to its oldest end after a scroll or a size change; zero while the
    // content does not fill the view.
    Q_INVOKABLE void setDistanceToOldest(qreal pixels);

    QCoro::Task<> loadMore();

signals:
    void loadingChanged();
    void listRevealedChanged();
    void revealPendingChanged();
    void pagingChanged();
    void membersChanged();
    // The first moment the page's own subscriptions and draft may start.
    void started();
    // The server's details of the chat, before the list settles.
    void detailLoaded(const ChatRoom &detail);
    // The list changed as a whole.
    void messagesReset();
    void messageInserted(int row);
    void messageChanged(int row);
    void messageRemoved(int row);
    // An older page joined at the end.
    void messagesAppended(int first, int count);
    // The rows and pinned cards were built anew from the messages.
    void rowsRefreshed();
    // A tap on a pinned card that names an event: its slug, else its id.
    void pinnedEventRequested(const QString &eventTarget);
    // Position the list at the newest message, then answer with `markRevealed`.
    void revealRequested();
    // Jump to the newest message when the list has a position.
    void scrollToNewestRequested();

private:
    QCoro::Task<> runLoad();
    void subscribe();
    void onMessage(const ChatMessage &message);
    void onReaction(const ReactionEvent &reaction);
    void onMessageDeleted(const MessageDeletedEvent &deleted);
    void onMessageEdited(const MessageEditedEvent &edit);
    void onSent(const QString &localId);

    QString chatType() const;
    std::optional<QString> chatAvatarUrl() const;
    void refreshRows();
    void setMessages(QList<ChatMessage> messages);
    void replaceAt(qsizetype row, ChatMessage message);
    void removeAt(qsizetype row);
    void setLoading(bool loading);
    void revealList();
    void markRead();
    void maybeLoadMore();
    QCoro::Task<> fetchMembers();
    void primeMedia(const QList<ChatMessage> &messages);
    QCoro::Task<> primeMediaUrl(QString url);
    bool sameSession() const;
    // Every shown message that has reached the server: optimistic and queued ones would be cached
    // under their local ids and shown twice after the echo.
    QList<ChatMessage> storableMessages() const;
    ChatMessage withSenderAvatar(const ChatMessage &message) const;
    QList<ChatMessage> withSenderAvatars(const QList<ChatMessage> &messages) const;
    bool matchesByContent(const ChatMessage &shown, const ChatMessage &echo) const;
    qsizetype indexOfId(const QString &id) const;
    bool isOwn(const ChatMessage &message) const;
    std::optional<BubbleCard> pinnedCard(const QString &messageId) const;
    void forgetLocalId(const QString &id);

    Inputs m_inputs;
    Dependencies m_deps;
    Page m_page;
    QList<ChatMessage> m_messages;
    bool m_loading = true;
    bool m_listRevealed = false;
    bool m_revealPending = false;
    bool m_hasMore = true;
    bool m_loadingMore = false;
    bool m_opened = false;
    bool m_closed = false;
    std::optional<QString> m_myUserId;
    QString m_myDisplayName;
    QList<ChatMember> m_members;
    QSet<QString> m_optimisticIds;
    QSet<QString> m_pendingLocalIds;
    QSet<QString> m_primingMediaUrls;
    // Primed cache files the rows point at.
    OpenMediaFiles m_openMedia{m_deps.media};
    QList<QMetaObject::Connection> m_subscriptions;
    // The session the chat opened in: its cache writes stop once that one ended.
    quint64 m_sessionEpoch = 0;
    std::optional<qreal> m_distanceToOldest;
    // The pictures and videos of the shown messages, as the bubbles' galleries page through them.
    QList<MediaItem> m_galleryItems;
    ChatScreenRowModel *m_rows = nullptr;
    PinnedCardStripModel *m_pinnedCards = nullptr;
    // One per voice message, for as long as the timeline lives: leaving the chat stops them all.
    VoiceMessagePlayers *m_voicePlayers = nullptr;
};
