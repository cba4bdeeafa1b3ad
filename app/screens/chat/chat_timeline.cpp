/*
 * Turns the changes of one chat's ConversationStore into the rows a list view shows. The
 * constructor wires the store's signals, and applyChange routes each change either to showAllRows
 * or to showChangedRows; both refresh the row model and the pinned card strip, then emit
 * rowsRefreshed. Until the view answers a reveal request with markRevealed, every change rebuilds
 * all rows; after that, only the touched rows are redone. Paging back is driven by the distance to
 * the oldest message that the view reports. Bubbles for QML are built on demand from a row, with
 * the page's callbacks joined in.
 */
#include "screens/chat/chat_timeline.h"

#include "platform/audio_player.h"
#include "screens/chat/chat_screen_rows.h"
#include "screens/chat/pinned_cards.h"
#include "widgets/bubble/voice_message_players.h"

#include <QJSEngine>

#include <utility>

ChatTimeline::ChatTimeline(Inputs inputs, Dependencies deps, QObject *parent)
    : QObject(parent), m_cards(deps.cards), m_bubbles(std::move(deps.bubbles))
{
    // Left empty when the store has no clock. Otherwise it wraps that clock so the rows date by
    // local time; the clock is copied into the lambda before deps.conversation is moved into the
    // store below.
    ChatDates::Clock dayClock;
    if (deps.conversation.clock)
        dayClock = [clock = deps.conversation.clock] { return clock().toLocalTime(); };
    m_store = new ConversationStore(std::move(inputs), std::move(deps.conversation), this);
    m_rows = new ChatScreenRowModel(ChatDates(std::move(dayClock)), this);
    m_voicePlayers = new VoiceMessagePlayers(deps.audio, this);
    // The strip's answers go through pinnedCardAction. A tap opens only a card that names an event
    // target and does nothing otherwise.
    m_pinnedCards = new PinnedCardStripModel(
        {.answer = [this](QString messageId,
                          QString value) { return pinnedCardAction(std::move(messageId), std::move(value)); },
         .open =
             [this](const QString &messageId) {
                 const std::optional<BubbleCard> card = pinnedCard(messageId);
                 if (card && !card->eventTarget.isEmpty())
                     emit pinnedEventRequested(card->eventTarget);
             }},
        this);
    // Store changes reach the rows only through applyChange. The other signals are passed straight
    // on, except shown, which starts a reveal.
    connect(m_store, &ConversationStore::changed, this, &ChatTimeline::applyChange);
    connect(m_store, &ConversationStore::loadingChanged, this, &ChatTimeline::loadingChanged);
    connect(m_store, &ConversationStore::pagingChanged, this, &ChatTimeline::pagingChanged);
    connect(m_store, &ConversationStore::membersChanged, this, &ChatTimeline::membersChanged);
    connect(m_store, &ConversationStore::started, this, &ChatTimeline::started);
    connect(m_store, &ConversationStore::detailLoaded, this, &ChatTimeline::detailLoaded);
    connect(m_store, &ConversationStore::shown, this, &ChatTimeline::revealList);
    connect(m_store, &ConversationStore::newestAdded, this, &ChatTimeline::scrollToNewestRequested);
}

// The page is kept for makeBubble; the store gets only its chat type and avatar getters.
void ChatTimeline::open(Page page)
{
    m_page = std::move(page);
    m_store->open({.chatType = m_page.chatType, .chatAvatarUrl = m_page.chatAvatarUrl});
}

// change.first indexes messages(), which is newest first; each kind refreshes only the rows it can
// alter.
void ChatTimeline::applyChange(const ConversationChange &change)
{
    switch (change.kind) {
    case ConversationChange::Kind::Reset:
        showAllRows();
        return;
    case ConversationChange::Kind::Inserted:
        showChangedRows({.first = change.first, .count = 1});
        emit messageInserted(change.first);
        return;
    case ConversationChange::Kind::Changed: {
        // If the message's id changed, its voice player is kept under the new id. A deleted
        // message's player is silenced.
        const ChatMessage &after = messages().at(change.first);
        if (after.id != change.formerId)
            m_voicePlayers->rename(change.formerId, after.id);
        if (after.deletedState)
            m_voicePlayers->silence(after.id);
        showChangedRows({.first = change.first, .count = 1, .replaced = true});
        return;
    }
    case ConversationChange::Kind::Removed:
        // The player is silenced only when no shown message still carries the removed id.
        if (!shownMessage(change.formerId))
            m_voicePlayers->silence(change.formerId);
        showChangedRows({.first = change.first});
        return;
    case ConversationChange::Kind::Appended:
        showChangedRows({.first = change.first, .count = change.count});
        // Measured again by the view once the rows are laid out.
        m_distanceToOldest.reset();
        return;
    case ConversationChange::Kind::PendingChanged:
        // A negative first names no row, so nothing shown changes.
        if (change.first >= 0)
            showChangedRows({.first = change.first, .count = 1, .replaced = true});
        return;
    }
}

ChatComposerState::Conversation ChatTimeline::composerConversation()
{
    // Each closure reads the store when it is called, so the composer sees later user and member
    // changes. The store is a child of this timeline.
    ConversationStore *store = m_store;
    return {.chatId = store->chatId(),
            .myUserId = [store] { return store->myUserId(); },
            .myDisplayName = [store] { return store->myDisplayName(); },
            .members = [store] { return store->members(); },
            .send = [store](ChatMessage text) { store->send(std::move(text)); },
            .replaceShown = [store](ChatMessage message) { store->replaceShown(std::move(message)); },
            .storeEdited = [store](QString id, QString body,
                                   QString editedAt) { store->storeEdited(id, body, editedAt); }};
}

ChatAttachmentsState::Conversation ChatTimeline::attachmentsConversation()
{
    ConversationStore *store = m_store;
    return {.chatId = store->chatId(),
            .isOpen = [store] { return !store->isClosed(); },
            .newOwnMessage = [store](const QString &type,
                                     const QString &body) { return store->newOwnMessage(type, body); },
            .showSent = [store](ChatMessage message) { store->showOptimistic(std::move(message)); },
            .withdraw = [store](const QString &id) { store->withdrawOptimistic(id); },
            .shownMessage = [store](const QString &id) { return store->shownMessage(id); },
            .replaceShown = [store](ChatMessage message) { store->replaceShown(std::move(message)); }};
}

void ChatTimeline::markRevealed()
{
    // Acts once per timeline; repeat calls, and calls after close, do nothing. The first call also
    // clears revealPending and may page back at once if the view has already reported a near
    // oldest end.
    if (isClosed() || m_listRevealed)
        return;
    m_listRevealed = true;
    m_revealPending = false;
    emit revealPendingChanged();
    emit listRevealedChanged();
    maybeLoadMore();
}

void ChatTimeline::setDistanceToOldest(qreal pixels)
{
    // Every report from the view can start an older page.
    m_distanceToOldest = pixels;
    maybeLoadMore();
}

void ChatTimeline::maybeLoadMore()
{
    // All conditions must hold: the chat is open and revealed, a distance has been measured and is
    // at most pagingDistance (600 px loads, 1000 px does not; 0 counts as near), more remains, and
    // no load is running. The returned task is not awaited.
    if (!isClosed() && m_listRevealed && m_distanceToOldest && *m_distanceToOldest <= pagingDistance &&
        hasMore() && !loadingMore())
        loadMore();
}

QCoro::Task<QList<MediaItem>> ChatTimeline::loadMoreGalleryItems(QPointer<ChatTimeline> timeline)
{
    // The timeline can be destroyed while the load is awaited, so the pointer is checked again
    // after co_await before messages are read.
    if (!timeline)
        co_return {};
    if (timeline->hasMore() && !timeline->loadingMore() && !timeline->isClosed()) {
        QCoro::Task<> loading = timeline->loadMore();
        co_await loading;
    }
    if (!timeline)
        co_return {};
    co_return ChatScreenRows::galleryItems(timeline->messages());
}

void ChatTimeline::revealList()
{
    // A repeat request while one is pending emits revealRequested again without re-announcing
    // revealPending. After markRevealed, requests still go out but pending stays false.
    if (!m_listRevealed && !m_revealPending) {
        m_revealPending = true;
        emit revealPendingChanged();
    }
    emit revealRequested();
}

MessageBubbleState *ChatTimeline::makeBubble(int row)
{
    // Returns null for rows outside the model and for rows that are no bubble.
    if (row < 0 || row >= m_rows->rowCount())
        return nullptr;
    const ChatScreenRow &shown = m_rows->row(row);
    if (shown.kind != ChatScreenRow::Kind::Bubble)
        return nullptr;
    const QString myUserId = this->myUserId().value_or(QString());
    // isMe stays false while the user id is unknown or empty, so an empty senderId never counts as
    // one's own.
    const bool isMe = !myUserId.isEmpty() && shown.message.senderId == myUserId;
    const QString type = m_store->chatType();
    // The title and callActive are read once here, so a bubble keeps the values it was made with.
    // The gallery loader holds a QPointer, so a bubble that outlives the timeline gets an empty
    // list.
    auto *bubble = new MessageBubbleState(
        {.message = shown.message,
         .isMe = isMe,
         .myUserId = myUserId,
         .chatTitle = m_page.title ? m_page.title() : QString(),
         .chatType = type,
         .callActive = m_page.callActive && m_page.callActive(),
         .showDate = shown.showDate,
         .groupedWithOlder = shown.groupedWithOlder,
         .groupedWithNewer = shown.groupedWithNewer,
         .isPending = shown.isPending,
         .senderTappable = ChatRoom::isGroupLike(type),
         .mentionsTappable = ChatRoom::isGroupLike(type),
         .imageGroup = shown.imageGroup,
         .galleryItems = m_rows->galleryItems(),
         .galleryIndex = shown.galleryIndex,
         .loadMoreGallery = [self = QPointer<ChatTimeline>(this)] { return loadMoreGalleryItems(self); },
         .voicePlayer = m_voicePlayers->player(shown.message, isMe)},
        m_bubbles);
    // Items of a row the list let go still read it until the event loop deletes them, level by
    // level; only the engine knows when the last one went.
    QJSEngine::setObjectOwnership(bubble, QJSEngine::JavaScriptOwnership);
    // The page's requests are joined only after ownership has passed to the engine.
    if (m_page.joinBubble)
        m_page.joinBubble(*bubble, shown.message);
    return bubble;
}

QSet<QString> ChatTimeline::pendingRowIds() const
{
    // A row shows as pending if its id is a pending local id or an optimistic id; the union is
    // made on a copy of the first set.
    QSet<QString> pending = pendingLocalIds();
    return pending.unite(optimisticIds());
}

void ChatTimeline::showAllRows()
{
    // Until the list is shown nothing is laid out, so a whole new list costs nothing.
    m_rows->showAll(messages(), pendingRowIds(), !m_listRevealed);
    // Pinned cards are chosen again from all messages, with an empty user id while it is unknown.
    m_pinnedCards->setCards(PinnedCards::select(messages()), myUserId().value_or(QString()));
    emit rowsRefreshed();
}

void ChatTimeline::showChangedRows(const ChatScreenRowChange &change)
{
    // Before the reveal, a partial update is not worth its cost, so everything is rebuilt.
    if (!m_listRevealed) {
        showAllRows();
        return;
    }
    m_rows->showChange(messages(), pendingRowIds(), change);
    // Pinned cards are redone only when the change touches a message of a card type.
    if (change.touches(messages(),
                       [](const ChatMessage &message) { return ChatScreenRows::isCardType(message.type); }))
        m_pinnedCards->setCards(PinnedCards::select(messages()), myUserId().value_or(QString()));
    emit rowsRefreshed();
}

std::optional<BubbleCard> ChatTimeline::pinnedCard(const QString &messageId) const
{
    // Searches only the cards the strip shows now, so a message that is no longer pinned yields
    // none.
    for (const ChatMessage &message : m_pinnedCards->cards()) {
        if (message.id == messageId)
            return BubbleCard::fromMessage(message, myUserId().value_or(QString()));
    }
    return std::nullopt;
}

QCoro::Task<bool> ChatTimeline::pinnedCardAction(QString messageId, QString value)
{
    // The card is a copy taken before the await, so the strip changing meanwhile does not alter
    // what is sent.
    const std::optional<BubbleCard> card = pinnedCard(messageId);
    const bool answerable = card && card->face.answerable &&
                            (value == card->face.primaryAction || value == card->face.secondaryAction);
    // Gives false for a card that is gone or not answerable, for a value that is neither of its
    // two actions, or when there is no card service. Otherwise it returns the service's ok.
    if (!answerable || !m_cards)
        co_return false;
    const CardActionOutcome outcome = co_await sendCardAnswer(m_cards, *card, value);
    co_return outcome.ok;
}
