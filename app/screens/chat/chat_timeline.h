#pragma once

#include "screens/chat/chat_attachments.h"
#include "screens/chat/chat_composer.h"
#include "screens/chat/chat_screen_row_model.h"
#include "screens/chat/pinned_card_strip_model.h"
#include "services/chat/conversation_store.h"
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
class VoiceMessagePlayers;

// The rows of one open chat, as its conversation store changes: the bubbles and their voice
// players, the gallery of the shown media, the pinned cards and when the list is revealed and
// pages back.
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
    using Inputs = ConversationStore::Inputs;

    struct Dependencies
    {
        // What the chat's store is made with; its clock also dates the rows.
        ConversationStore::Dependencies conversation;
        // The sound of the voice messages; none: nothing plays.
        QPointer<AudioPlayer> audio;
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

    // Older messages load when the oldest shown one is this near.
    static constexpr qreal pagingDistance = 900;

    ChatTimeline(Inputs inputs, Dependencies deps, QObject *parent = nullptr);

    // Makes the chat the active one and starts the load without waiting.
    void open(Page page = {});
    // Ends the timeline and its store; the store's destructor does it when nobody did.
    void close() { m_store->close(); }
    bool isClosed() const { return m_store->isClosed(); }
    ConversationStore *store() const { return m_store; }

    bool loading() const { return m_store->loading(); }
    bool listRevealed() const { return m_listRevealed; }
    bool revealPending() const { return m_revealPending; }
    bool hasMore() const { return m_store->hasMore(); }
    bool loadingMore() const { return m_store->loadingMore(); }
    ChatScreenRowModel *rows() const { return m_rows; }
    PinnedCardStripModel *pinnedCards() const { return m_pinnedCards; }

    // Newest first.
    const QList<ChatMessage> &messages() const { return m_store->messages(); }
    const std::optional<QString> &myUserId() const { return m_store->myUserId(); }
    const QList<ChatMember> &members() const { return m_store->members(); }
    const QSet<QString> &optimisticIds() const { return m_store->optimisticIds(); }
    const QSet<QString> &pendingLocalIds() const { return m_store->pendingLocalIds(); }
    std::optional<ChatMessage> shownMessage(const QString &id) const { return m_store->shownMessage(id); }
    // How the composer shows, sends and edits its texts here; the page adds what it knows.
    ChatComposerState::Conversation composerConversation();
    // How the attachments of the chat show and withdraw their entries here.
    ChatAttachmentsState::Conversation attachmentsConversation();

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

    QCoro::Task<> loadMore() { return m_store->loadMore(); }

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
    // A message joined the list at `row`, its row already shown.
    void messageInserted(int row);
    // The rows and pinned cards follow the messages again.
    void rowsRefreshed();
    // A tap on a pinned card that names an event: its slug, else its id.
    void pinnedEventRequested(const QString &eventTarget);
    // Position the list at the newest message, then answer with `markRevealed`.
    void revealRequested();
    // Jump to the newest message when the list has a position.
    void scrollToNewestRequested();

private:
    // Where each change of the store reaches the rows.
    void applyChange(const ConversationChange &change);
    // The rows, gallery and pinned cards of all messages.
    void showAllRows();
    // Only the rows `change` can alter; the pinned cards when a card is among it.
    void showChangedRows(const ChatScreenRowChange &change);
    QSet<QString> pendingRowIds() const;
    void revealList();
    void maybeLoadMore();
    std::optional<BubbleCard> pinnedCard(const QString &messageId) const;

    ConversationStore *m_store = nullptr;
    const CardActionService *m_cards = nullptr;
    MessageBubbleState::Dependencies m_bubbles;
    Page m_page;
    bool m_listRevealed = false;
    bool m_revealPending = false;
    std::optional<qreal> m_distanceToOldest;
    ChatScreenRowModel *m_rows = nullptr;
    PinnedCardStripModel *m_pinnedCards = nullptr;
    // One per voice message, for as long as the timeline lives: leaving the chat stops them all.
    VoiceMessagePlayers *m_voicePlayers = nullptr;
};
