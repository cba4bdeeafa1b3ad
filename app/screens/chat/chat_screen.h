#pragma once

#include "models/chat_member.h"
#include "models/chat_message.h"
#include "models/voice_participant.h"
#include "navigation/call_page_request.h"
#include "screens/chat/chat_attachments.h"
#include "screens/chat/chat_composer.h"
#include "screens/chat/chat_message_actions.h"
#include "screens/chat/chat_screen_row_model.h"
#include "screens/chat/pinned_card_strip_model.h"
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
#include <QStringList>
#include <QVariantList>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class AudioPlayer;
class CardActionService;
class ChatPrefetchService;
class ChatService;
class Clipboard;
class DialogHost;
class ChatSoundService;
class MediaFileCacheService;
class MessageCacheService;
class OfflineQueueService;
class OneShotTimer;
class Preferences;
class Router;
class SnackBarHost;
class VoiceMessagePlayers;
struct MessageDeletedEvent;
struct MessageEditedEvent;
struct ReactionEvent;
struct TypingEvent;
struct VoiceParticipantsEvent;

// The conversation of one chat: what it shows at once (prefetched snapshot, else cache and offline
// queue), what the server adds, the live events of the chat service, the older pages, the read
// marking and what reaches the message cache. The load goes on after the page closed, but then
// changes nothing of the page and subscribes to nothing.
class ChatScreenState : public QObject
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
    Q_PROPERTY(QString chatTitle READ chatTitle NOTIFY chatChanged)
    Q_PROPERTY(QString chatAvatarUrl READ chatAvatarUrl NOTIFY chatChanged)
    Q_PROPERTY(QString chatType READ chatType NOTIFY chatChanged)
    Q_PROPERTY(ChatScreenRowModel *rows READ rows CONSTANT)
    Q_PROPERTY(PinnedCardStripModel *pinnedCards READ pinnedCards CONSTANT)
    // Photos, files and voice messages.
    Q_PROPERTY(ChatAttachmentsState *attachments READ attachments CONSTANT)
    Q_PROPERTY(ChatComposerState *composer READ composer CONSTANT)
    Q_PROPERTY(ChatMessageActionsState *actions READ actions CONSTANT)
    // The chat's title, "CHAT" without one.
    Q_PROPERTY(QString headerTitle READ headerTitle NOTIFY chatChanged)
    Q_PROPERTY(bool callActive READ callActive NOTIFY voiceParticipantsChanged)
    // The first five call members as {name, avatarUrl}; the avatar is their member's.
    Q_PROPERTY(QVariantList voiceRail READ voiceRail NOTIFY voiceRailChanged)
    // Call members beyond the rail's five.
    Q_PROPERTY(int voiceRailMore READ voiceRailMore NOTIFY voiceParticipantsChanged)
    // "tippt…" for one member, "3 tippen…" for three; empty while nobody types.
    Q_PROPERTY(QString typingText READ typingText NOTIFY typingChanged)
    Q_PROPERTY(bool showBack READ showBack CONSTANT)
    // The list's rows stay clear of the header, the pinned cards and the bottom panel; the view
    // keeps the bottom one at least as high as the panel it measures.
    Q_PROPERTY(int listTopInset READ listTopInset NOTIFY listTopInsetChanged)
    Q_PROPERTY(int listBottomInset READ listBottomInset NOTIFY typingChanged)

public:
    // The route's inputs.
    struct Inputs
    {
        QString chatId;
        std::optional<QString> title;
        std::optional<QString> avatarUrl;
        QString chatType = QStringLiteral("direct");
        std::optional<QString> returnTo;
        bool showBack = true;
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
        // The header's navigation; none: its actions do nothing.
        QPointer<Router> router;
        // The pinned cards' answers; none: they answer nothing.
        const CardActionService *cards = nullptr;
        // The sound of the voice messages; none: nothing plays.
        QPointer<AudioPlayer> audio;
        // What the bubbles reach: links, cards, galleries, players, failures.
        MessageBubbleState::Dependencies bubbles = {};
        // The call page of this chat; none: the call buttons do nothing.
        CallPageOpener openCallPage = {};
        // The typing expiries.
        std::function<std::unique_ptr<OneShotTimer>()> makeTimer;
        // "Now" for an edit without a time and for own messages; none: the system's clock.
        std::function<UtcTime()> clock = {};
        // Uploads, recorder, snack bars and camera of the attachments; none: they do nothing.
        ChatAttachmentsState::Services attachments = {};
        // The delete confirmation; none: nothing is deleted.
        DialogHost *dialogs = nullptr;
        // Notices of the message actions; none: they show nothing.
        SnackBarHost *snackBars = nullptr;
        QPointer<Clipboard> clipboard = {};
        // The member sheet of a sender or a mentioned member; none: it doesn't open.
        ProfileSheetOpener showProfileSheet = {};
    };

    static constexpr int pageSize = 100;
    static constexpr std::chrono::milliseconds typingExpiry{5000};
    // Older messages load when the oldest shown one is this near.
    static constexpr qreal pagingDistance = 900;
    // An echo without local id replaces an optimistic message at most this many whole seconds apart.
    static constexpr qint64 echoMatchSeconds = 180;
    static constexpr int voiceRailLimit = 5;
    static constexpr int headerInset = 64;
    static constexpr int pinnedCardsHeight = 236;
    static constexpr int bottomPanelInset = 96;
    static constexpr int typingLineInset = 26;

    // Opens the page: the active chat, then the load without waiting.
    ChatScreenState(Inputs inputs, Dependencies deps, QObject *parent = nullptr);
    ~ChatScreenState() override;

    bool loading() const { return m_loading; }
    bool listRevealed() const { return m_listRevealed; }
    bool revealPending() const { return m_revealPending; }
    bool hasMore() const { return m_hasMore; }
    bool loadingMore() const { return m_loadingMore; }
    QString chatTitle() const { return m_chatTitle.value_or(QString()); }
    QString chatAvatarUrl() const { return m_chatAvatarUrl.value_or(QString()); }
    QString chatType() const { return m_chatType; }
    const Inputs &inputs() const { return m_inputs; }
    ChatScreenRowModel *rows() const { return m_rows; }
    PinnedCardStripModel *pinnedCards() const { return m_pinnedCards; }
    ChatAttachmentsState *attachments() const { return m_attachments; }
    ChatComposerState *composer() const { return m_composer; }
    ChatMessageActionsState *actions() const { return m_actions; }
    QString typingText() const;
    QString headerTitle() const;
    bool callActive() const { return !m_voiceParticipants.isEmpty(); }
    QVariantList voiceRail() const;
    int voiceRailMore() const;
    bool showBack() const { return m_inputs.showBack; }
    int listTopInset() const;
    int listBottomInset() const;
    // The chat's details page with title, avatar, type and event as its query.
    QString detailsLocation() const;

    // Newest first.
    const QList<ChatMessage> &messages() const { return m_messages; }
    const std::optional<QString> &myUserId() const { return m_myUserId; }
    const QString &myRole() const { return m_myRole; }
    bool isSuperadmin() const { return m_isSuperadmin; }
    const std::optional<QString> &eventId() const { return m_eventId; }
    const QList<ChatMember> &members() const { return m_members; }
    const QSet<QString> &optimisticIds() const { return m_optimisticIds; }
    const QSet<QString> &pendingLocalIds() const { return m_pendingLocalIds; }
    // A message of the own account made on this device: a fresh local id (UUID 4) as its id, the
    // own name and now as its time.
    ChatMessage newOwnMessage(const QString &type, const QString &body) const;
    // Shows an own message at once as not yet confirmed, at the newest end of the list.
    void showOptimistic(ChatMessage message);
    // The shown message with `id`; none once it has gone.
    std::optional<ChatMessage> shownMessage(const QString &id) const;
    // Replaces the shown message with the same id; nothing once it has gone.
    void replaceShown(ChatMessage message);
    // Takes an unconfirmed message back off the list.
    void withdrawOptimistic(const QString &id);

    // In the order they started typing.
    const QStringList &typingUsers() const { return m_typingUsers; }
    const QList<VoiceParticipant> &voiceParticipants() const { return m_voiceParticipants; }

    // The header's back arrow: the route's return location, else the page below.
    Q_INVOKABLE void goBack();
    // The desktop's back action (Escape, the mouse's back button): ends a running edit, else a
    // selection, else goes to the page below, home when none.
    Q_INVOKABLE void desktopBack();
    // A tap on the header's title.
    Q_INVOKABLE void openDetails();
    // The header's or a gallery's call button: the chat's call page above the window.
    Q_INVOKABLE void openVoiceCall();
    // What the call page opens with.
    CallPageRequest callPageRequest() const;

    // A gallery near its end: an older page when there is one and none is loading, then the media
    // of all messages as they then stand; none once the page is gone.
    static QCoro::Task<QList<MediaItem>> loadMoreGalleryItems(QPointer<ChatScreenState> page);

    // The bubble of list row `row`, null for rows that are no bubble. Owned by its caller: the QML
    // engine frees it once no item reads it, so a view that goes after its page never sees null.
    Q_INVOKABLE MessageBubbleState *makeBubble(int row);

    // An answer on the pinned card of `messageId`: true when the server took it. Shows nothing
    // either way; the card leaves the strip when its message changes.
    QCoro::Task<bool> pinnedCardAction(QString messageId, QString value);
    // A tap on a pinned card: its event's page.
    void openPinnedCardEvent(const QString &messageId);

    // The view positioned the list at the newest message after a reveal request.
    Q_INVOKABLE void markRevealed();
    // The list's distance to its oldest end after a scroll or a size change; zero while the
    // content does not fill the view.
    Q_INVOKABLE void setDistanceToOldest(qreal pixels);

    // Ends the page in its order; the destructor calls it when nobody did.
    void close();
    bool isClosed() const { return m_closed; }

    QCoro::Task<> runLoad();
    QCoro::Task<> loadMore();

signals:
    void loadingChanged();
    void listRevealedChanged();
    void revealPendingChanged();
    void listTopInsetChanged();
    void pagingChanged();
    void chatChanged();
    void membersChanged();
    void typingChanged();
    void voiceParticipantsChanged();
    void voiceRailChanged();
    // The list changed as a whole.
    void messagesReset();
    void messageInserted(int row);
    void messageChanged(int row);
    void messageRemoved(int row);
    // An older page joined at the end.
    void messagesAppended(int first, int count);
    // Position the list at the newest message, then answer with `markRevealed`.
    void revealRequested();
    // Jump to the newest message when the list has a position.
    void scrollToNewestRequested();

private:
    void subscribe();
    void onMessage(const ChatMessage &message);
    void onTyping(const TypingEvent &typing);
    void onReaction(const ReactionEvent &reaction);
    void onMessageDeleted(const MessageDeletedEvent &deleted);
    void onMessageEdited(const MessageEditedEvent &edit);
    void onVoiceParticipants(const VoiceParticipantsEvent &update);
    void onSent(const QString &localId);

    void refreshRows();
    std::optional<BubbleCard> pinnedCard(const QString &messageId) const;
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
    QList<ChatMessage> m_messages;
    bool m_loading = true;
    bool m_listRevealed = false;
    bool m_revealPending = false;
    bool m_hasMore = true;
    bool m_loadingMore = false;
    bool m_closed = false;
    std::optional<QString> m_myUserId;
    QString m_myDisplayName;
    std::optional<QString> m_chatTitle;
    std::optional<QString> m_chatAvatarUrl;
    QString m_chatType;
    QString m_myRole = QStringLiteral("member");
    bool m_isSuperadmin = false;
    std::optional<QString> m_eventId;
    QList<ChatMember> m_members;
    QSet<QString> m_optimisticIds;
    QSet<QString> m_pendingLocalIds;
    QStringList m_typingUsers;
    std::map<QString, std::unique_ptr<OneShotTimer>> m_typingTimers;
    QList<VoiceParticipant> m_voiceParticipants;
    QSet<QString> m_primingMediaUrls;
    QList<QMetaObject::Connection> m_subscriptions;
    // The session the page opened in: its cache writes stop once that one ended.
    quint64 m_sessionEpoch = 0;
    std::optional<qreal> m_distanceToOldest;
    // The pictures and videos of the shown messages, as the bubbles' galleries page through them.
    QList<MediaItem> m_galleryItems;
    ChatScreenRowModel *m_rows = nullptr;
    PinnedCardStripModel *m_pinnedCards = nullptr;
    // One per voice message, for as long as the page lives: leaving the page stops them all.
    VoiceMessagePlayers *m_voicePlayers = nullptr;
    ChatAttachmentsState *m_attachments = nullptr;
    ChatComposerState *m_composer = nullptr;
    ChatMessageActionsState *m_actions = nullptr;
};
