#include "screens/chat/chat_timeline.h"

#include "models/message_deleted_event.h"
#include "models/message_edited_event.h"
#include "models/newest_server_time.h"
#include "models/pending_queued_message.h"
#include "models/queued_text_messages.h"
#include "models/reaction_event.h"
#include "platform/audio_player.h"
#include "platform/preferences.h"
#include "screens/chat/chat_screen_rows.h"
#include "screens/chat/pinned_cards.h"
#include "services/chat/chat_prefetch_service.h"
#include "services/chat/chat_service.h"
#include "services/chat/chat_sound_service.h"
#include "services/media/media_file_cache_service.h"
#include "services/session/signed_in_account.h"
#include "services/store/message_cache_service.h"
#include "services/store/offline_queue_service.h"
#include "widgets/bubble/voice_message_players.h"

#include <QDebug>
#include <QJSEngine>
#include <QUuid>

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace {

QList<ChatMessage> sortedNewestFirst(QList<ChatMessage> messages)
{
    std::stable_sort(messages.begin(), messages.end(),
                     [](const ChatMessage &a, const ChatMessage &b) { return a.createdAt > b.createdAt; });
    return messages;
}

QSet<QString> idsOf(const QList<ChatMessage> &messages)
{
    QSet<QString> ids;
    for (const ChatMessage &message : messages)
        ids.insert(message.id);
    return ids;
}

bool isBlank(const std::optional<QString> &text)
{
    return !text || text->trimmed().isEmpty();
}

bool isGroupLike(const QString &chatType)
{
    return chatType == QLatin1StringView("group") || chatType == QLatin1StringView("event");
}

} // namespace

ChatTimeline::ChatTimeline(Inputs inputs, Dependencies deps, QObject *parent)
    : QObject(parent), m_inputs(std::move(inputs)), m_deps(std::move(deps)),
      m_sessionEpoch(m_deps.chat.sessionEpoch())
{
    ChatDates::Clock dayClock;
    if (m_deps.clock)
        dayClock = [clock = m_deps.clock] { return clock().toLocalTime(); };
    m_rows = new ChatScreenRowModel(ChatDates(std::move(dayClock)), this);
    m_voicePlayers = new VoiceMessagePlayers(m_deps.audio, this);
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
    connect(this, &ChatTimeline::messagesReset, this, &ChatTimeline::refreshRows);
    for (const auto changed :
         {&ChatTimeline::messageInserted, &ChatTimeline::messageChanged, &ChatTimeline::messageRemoved})
        connect(this, changed, this, &ChatTimeline::refreshRows);
    connect(this, &ChatTimeline::messagesAppended, this, &ChatTimeline::refreshRows);
}

ChatTimeline::~ChatTimeline()
{
    close();
}

void ChatTimeline::open(Page page)
{
    if (m_opened || m_closed)
        return;
    m_opened = true;
    m_page = std::move(page);
    m_deps.chat.setActiveChatId(m_inputs.chatId);
    runLoad();
}

void ChatTimeline::close()
{
    if (m_closed)
        return;
    m_closed = true;
    if (m_opened && m_deps.chat.activeChatId() == m_inputs.chatId)
        m_deps.chat.setActiveChatId(std::nullopt);
    for (const QMetaObject::Connection &subscription : std::as_const(m_subscriptions))
        disconnect(subscription);
    m_subscriptions.clear();
    if (m_deps.media)
        m_deps.media->cancelPrimes(this);
    m_openMedia.closeAll();
}

QString ChatTimeline::chatType() const
{
    return m_page.chatType ? m_page.chatType() : m_inputs.chatType;
}

std::optional<QString> ChatTimeline::chatAvatarUrl() const
{
    return m_page.chatAvatarUrl ? m_page.chatAvatarUrl() : m_inputs.avatarUrl;
}

bool ChatTimeline::sameSession() const
{
    return m_deps.chat.sessionEpoch() == m_sessionEpoch;
}

void ChatTimeline::setMyUserId(QString id)
{
    m_myUserId = std::move(id);
    emit messagesReset();
}

void ChatTimeline::markQueued(QString localId)
{
    m_pendingLocalIds.insert(std::move(localId));
    refreshRows();
}

ChatComposerState::Conversation ChatTimeline::composerConversation()
{
    return {.chatId = m_inputs.chatId,
            .myUserId = [this] { return m_myUserId; },
            .myDisplayName = [this] { return m_myDisplayName; },
            .members = [this] { return m_members; },
            .showSent = [this](ChatMessage message) { showOptimistic(std::move(message)); },
            .markQueued = [this](QString localId) { markQueued(std::move(localId)); },
            .replaceShown = [this](ChatMessage message) { replaceShown(std::move(message)); },
            .storeEdited = [this](QString id, QString body,
                                  QString editedAt) { storeEdited(id, body, editedAt); }};
}

ChatAttachmentsState::Conversation ChatTimeline::attachmentsConversation()
{
    return {.chatId = m_inputs.chatId,
            .isOpen = [this] { return !m_closed; },
            .newOwnMessage = [this](const QString &type,
                                    const QString &body) { return newOwnMessage(type, body); },
            .showSent = [this](ChatMessage message) { showOptimistic(std::move(message)); },
            .withdraw = [this](const QString &id) { withdrawOptimistic(id); },
            .shownMessage = [this](const QString &id) { return shownMessage(id); },
            .replaceShown = [this](ChatMessage message) { replaceShown(std::move(message)); }};
}

void ChatTimeline::storeEdited(const QString &id, const QString &body, const QString &editedAt)
{
    m_deps.cache.updateEdited(id, body, editedAt);
}

void ChatTimeline::markDeleted(const QString &id, const QString &state)
{
    m_deps.cache.updateDeleted(id, state);
    if (const qsizetype row = indexOfId(id); row >= 0)
        replaceAt(row, m_messages.at(row).withDeletedState(state));
}

void ChatTimeline::subscribe()
{
    ChatService &chat = m_deps.chat;
    m_subscriptions = {
        connect(&chat, &ChatService::onMessage, this, &ChatTimeline::onMessage),
        connect(&chat, &ChatService::onReaction, this, &ChatTimeline::onReaction),
        connect(&chat, &ChatService::onMessageDeleted, this, &ChatTimeline::onMessageDeleted),
        connect(&chat, &ChatService::onMessageEdited, this, &ChatTimeline::onMessageEdited),
    };
    if (m_deps.queue)
        m_subscriptions.append(
            connect(m_deps.queue.data(), &OfflineQueueService::onSent, this, &ChatTimeline::onSent));
}

void ChatTimeline::onMessage(const ChatMessage &message)
{
    if (m_closed || message.chatId != m_inputs.chatId)
        return;
    const ChatMessage enriched = withSenderAvatar(message);
    const QString localId = message.localId.value_or(QString()).trimmed();
    const auto sameSend = [&localId](const ChatMessage &shown) {
        return !localId.isEmpty() && (shown.id == localId || shown.localId == localId);
    };
    const auto contentMatch = [this, &message] {
        for (qsizetype i = 0; i < m_messages.size(); ++i) {
            if (matchesByContent(m_messages.at(i), message))
                return i;
        }
        return qsizetype(-1);
    };

    if (isOwn(message)) {
        qsizetype found = -1;
        if (!localId.isEmpty()) {
            const auto hit = std::find_if(m_messages.cbegin(), m_messages.cend(), sameSend);
            found = hit == m_messages.cend() ? -1 : hit - m_messages.cbegin();
        } else {
            found = contentMatch();
        }
        if (found >= 0) {
            const ChatMessage optimistic = m_messages.at(found);
            forgetLocalId(optimistic.id);
            if (optimistic.localId && !optimistic.localId->isEmpty())
                forgetLocalId(*optimistic.localId);
            replaceAt(found, enriched);
            for (qsizetype i = m_messages.size() - 1; i >= 0; --i) {
                const ChatMessage &other = m_messages.at(i);
                if (i != found && (other.id == enriched.id || sameSend(other))) {
                    removeAt(i);
                    if (i < found)
                        --found;
                }
            }
            m_deps.cache.upsertMessages({enriched});
            return;
        }
        found = contentMatch();
        if (found >= 0) {
            forgetLocalId(m_messages.at(found).id);
            replaceAt(found, enriched);
            m_deps.cache.upsertMessages({enriched});
            return;
        }
    }

    const bool shown = std::any_of(m_messages.cbegin(), m_messages.cend(), [&](const ChatMessage &other) {
        return other.id == enriched.id || sameSend(other);
    });
    m_deps.cache.upsertMessages({enriched});
    if (shown)
        return;
    m_messages.prepend(enriched);
    emit messageInserted(0);
    primeMedia({enriched});
    emit scrollToNewestRequested();
    if (m_deps.sounds)
        m_deps.sounds->playForMessage(enriched.body.trimmed());
    markRead();
}

bool ChatTimeline::matchesByContent(const ChatMessage &shown, const ChatMessage &echo) const
{
    if (!m_optimisticIds.contains(shown.id) || shown.type != echo.type || shown.body != echo.body)
        return false;
    // Whole seconds, truncated toward zero: 180.9 s still match.
    const qint64 seconds =
        (shown.createdAt.microsecondsSinceEpoch() - echo.createdAt.microsecondsSinceEpoch()) / 1'000'000;
    return std::abs(seconds) <= echoMatchSeconds;
}

void ChatTimeline::onReaction(const ReactionEvent &reaction)
{
    if (m_closed || !reaction.messageId)
        return;
    const qsizetype row = indexOfId(*reaction.messageId);
    if (row < 0)
        return;
    const ChatMessage &shown = m_messages.at(row);
    const bool byMe = m_myUserId && reaction.changedByUserId == m_myUserId;
    const ChatMessage changed =
        shown.withReactions(reaction.reactions, byMe ? reaction.changedToEmoji : shown.myReaction);
    replaceAt(row, changed);
    m_deps.cache.upsertMessages({changed});
}

void ChatTimeline::onMessageDeleted(const MessageDeletedEvent &deleted)
{
    if (m_closed)
        return;
    // Also for a message not shown: moderated text would otherwise return at the next open.
    m_deps.cache.updateDeleted(deleted.messageId, deleted.deletedState);
    const qsizetype row = indexOfId(deleted.messageId);
    if (row >= 0)
        replaceAt(row, m_messages.at(row).withDeletedState(deleted.deletedState));
}

void ChatTimeline::onMessageEdited(const MessageEditedEvent &edit)
{
    if (m_closed || edit.messageId.isEmpty())
        return;
    m_deps.cache.updateEdited(edit.messageId, edit.body,
                              edit.editedAt ? edit.editedAt->toIsoString() : QString());
    const qsizetype row = indexOfId(edit.messageId);
    if (row < 0)
        return;
    const UtcTime editedAt = edit.editedAt.value_or(m_deps.clock ? m_deps.clock() : UtcTime::now());
    replaceAt(row, m_messages.at(row).withEdit(edit.body, editedAt));
}

void ChatTimeline::onSent(const QString &localId)
{
    if (!m_closed && m_pendingLocalIds.remove(localId))
        refreshRows();
}

void ChatTimeline::markRevealed()
{
    if (m_closed || m_listRevealed)
        return;
    m_listRevealed = true;
    m_revealPending = false;
    emit revealPendingChanged();
    emit listRevealedChanged();
    maybeLoadMore();
}

void ChatTimeline::setDistanceToOldest(qreal pixels)
{
    m_distanceToOldest = pixels;
    maybeLoadMore();
}

void ChatTimeline::maybeLoadMore()
{
    if (!m_closed && m_listRevealed && m_distanceToOldest && *m_distanceToOldest <= pagingDistance &&
        m_hasMore && !m_loadingMore)
        loadMore();
}

QCoro::Task<> ChatTimeline::loadMore()
{
    if (m_messages.isEmpty())
        co_return;
    m_loadingMore = true;
    emit pagingChanged();
    const QPointer<ChatTimeline> self(this);
    const Dependencies deps = m_deps;
    const quint64 epoch = m_sessionEpoch;
    const QPointer<ChatService> chat(&deps.chat);
    const QCoro::Task<QList<ChatMessage>> fetching =
        deps.chat.fetchMessages(m_inputs.chatId, m_messages.last().createdAt.toIsoString(), pageSize);
    const QList<ChatMessage> page = sortedNewestFirst(co_await fetching);
    if (!chat)
        co_return;
    if (!page.isEmpty() && chat->sessionEpoch() == epoch)
        deps.cache.upsertMessages(page);
    if (!self || self->m_closed)
        co_return;
    self->primeMedia(page);
    // A server that includes the boundary would show it twice.
    const QSet<QString> shown = idsOf(self->m_messages);
    QList<ChatMessage> older;
    for (const ChatMessage &message : page) {
        if (!shown.contains(message.id))
            older.append(message);
    }
    const int first = int(self->m_messages.size());
    self->m_messages.append(older);
    if (!older.isEmpty()) {
        emit self->messagesAppended(first, int(older.size()));
        // Measured again by the view once the rows are laid out.
        self->m_distanceToOldest.reset();
    }
    self->m_hasMore = page.size() >= pageSize;
    self->m_loadingMore = false;
    emit self->pagingChanged();
}

QCoro::Task<QList<MediaItem>> ChatTimeline::loadMoreGalleryItems(QPointer<ChatTimeline> timeline)
{
    if (!timeline)
        co_return {};
    if (timeline->m_hasMore && !timeline->m_loadingMore && !timeline->m_closed) {
        QCoro::Task<> loading = timeline->loadMore();
        co_await loading;
    }
    if (!timeline)
        co_return {};
    co_return ChatScreenRows::galleryItems(timeline->m_messages);
}

void ChatTimeline::setMessages(QList<ChatMessage> messages)
{
    m_messages = std::move(messages);
    emit messagesReset();
}

void ChatTimeline::replaceAt(qsizetype row, ChatMessage message)
{
    const QString before = std::exchange(m_messages[row], std::move(message)).id;
    const ChatMessage &after = m_messages.at(row);
    if (after.id != before)
        m_voicePlayers->rename(before, after.id);
    if (after.deletedState)
        m_voicePlayers->silence(after.id);
    emit messageChanged(int(row));
}

void ChatTimeline::removeAt(qsizetype row)
{
    const QString id = m_messages.takeAt(row).id;
    if (indexOfId(id) < 0)
        m_voicePlayers->silence(id);
    emit messageRemoved(int(row));
}

void ChatTimeline::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    emit loadingChanged();
}

void ChatTimeline::revealList()
{
    if (!m_listRevealed && !m_revealPending) {
        m_revealPending = true;
        emit revealPendingChanged();
    }
    emit revealRequested();
}

void ChatTimeline::markRead()
{
    m_deps.chat.markRead(m_inputs.chatId);
    if (m_deps.chat.sessionEpoch() == m_sessionEpoch)
        m_deps.cache.clearUnreadCount(m_inputs.chatId);
}

QCoro::Task<> ChatTimeline::fetchMembers()
{
    const QPointer<ChatTimeline> self(this);
    const QCoro::Task<QList<ChatMember>> fetching = m_deps.chat.fetchMembers(m_inputs.chatId);
    QList<ChatMember> members = co_await fetching;
    if (!self || self->m_closed)
        co_return;
    self->m_members = std::move(members);
    // The page takes a direct chat's avatar from its partner before the bubbles read it.
    emit self->membersChanged();
    self->setMessages(self->withSenderAvatars(self->m_messages));
    if (self->m_deps.chat.sessionEpoch() == self->m_sessionEpoch)
        self->m_deps.cache.upsertMessages(self->storableMessages());
}

QList<ChatMessage> ChatTimeline::storableMessages() const
{
    QList<ChatMessage> storable;
    for (const ChatMessage &message : m_messages) {
        if (!m_optimisticIds.contains(message.id) && !m_pendingLocalIds.contains(message.id))
            storable.append(message);
    }
    return storable;
}

ChatMessage ChatTimeline::withSenderAvatar(const ChatMessage &message) const
{
    const QString senderId = message.senderId.trimmed();
    if (!isBlank(message.senderAvatarUrl) || senderId.isEmpty())
        return message;
    std::optional<QString> found;
    for (const ChatMessage &shown : m_messages) {
        if (shown.senderId.trimmed() == senderId && !isBlank(shown.senderAvatarUrl)) {
            found = shown.senderAvatarUrl;
            break;
        }
    }
    if (!found) {
        for (const ChatMember &member : m_members) {
            if (member.id.trimmed() == senderId && !isBlank(member.avatarUrl)) {
                found = member.avatarUrl;
                break;
            }
        }
    }
    if (!found && chatType() == QLatin1StringView("direct") &&
        senderId != m_myUserId.value_or(QString()).trimmed()) {
        if (const std::optional<QString> avatar = chatAvatarUrl(); !isBlank(avatar))
            found = avatar;
    }
    if (!found)
        return message;
    ChatMessage copy = message;
    copy.senderAvatarUrl = found->trimmed();
    return copy;
}

QList<ChatMessage> ChatTimeline::withSenderAvatars(const QList<ChatMessage> &messages) const
{
    QList<ChatMessage> filled;
    filled.reserve(messages.size());
    for (const ChatMessage &message : messages)
        filled.append(withSenderAvatar(message));
    return filled;
}

void ChatTimeline::primeMedia(const QList<ChatMessage> &messages)
{
    if (!m_deps.media)
        return;
    for (const ChatMessage &message : messages) {
        if (!message.isMedia() || !message.mediaUrl || message.mediaUrl->isEmpty() || message.localPath ||
            m_primingMediaUrls.contains(*message.mediaUrl) ||
            !MediaFileCacheService::primesAhead(message.type, message.fileSize))
            continue;
        m_primingMediaUrls.insert(*message.mediaUrl);
        primeMediaUrl(*message.mediaUrl);
    }
}

QCoro::Task<> ChatTimeline::primeMediaUrl(QString url)
{
    const QPointer<ChatTimeline> self(this);
    const QCoro::Task<std::optional<QString>> downloading = m_deps.media->prime(url, this);
    const std::optional<QString> path = co_await downloading;
    if (!self)
        co_return;
    self->m_primingMediaUrls.remove(url);
    if (!path || self->m_closed)
        co_return;
    // The page shows or plays the file from now until it closes.
    self->m_openMedia.open(*path);
    for (qsizetype row = 0; row < self->m_messages.size(); ++row) {
        const ChatMessage &message = self->m_messages.at(row);
        if (message.mediaUrl == url && !message.localPath) {
            ChatMessage copy = message;
            copy.localPath = path;
            self->replaceAt(row, std::move(copy));
        }
    }
}

ChatMessage ChatTimeline::newOwnMessage(const QString &type, const QString &body) const
{
    ChatMessage message;
    message.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    message.chatId = m_inputs.chatId;
    message.senderId = m_myUserId.value_or(QString());
    message.senderName = m_myDisplayName;
    message.body = body;
    message.type = type;
    message.createdAt = m_deps.clock ? m_deps.clock() : UtcTime::now();
    return message;
}

void ChatTimeline::showOptimistic(ChatMessage message)
{
    if (m_closed)
        return;
    m_optimisticIds.insert(message.id);
    m_messages.prepend(std::move(message));
    emit messageInserted(0);
    emit scrollToNewestRequested();
}

std::optional<ChatMessage> ChatTimeline::shownMessage(const QString &id) const
{
    const qsizetype row = indexOfId(id);
    return row < 0 ? std::nullopt : std::optional<ChatMessage>(m_messages.at(row));
}

void ChatTimeline::replaceShown(ChatMessage message)
{
    const qsizetype row = indexOfId(message.id);
    if (!m_closed && row >= 0)
        replaceAt(row, std::move(message));
}

void ChatTimeline::withdrawOptimistic(const QString &id)
{
    if (m_closed)
        return;
    forgetLocalId(id);
    const qsizetype row = indexOfId(id);
    if (row >= 0)
        removeAt(row);
}

qsizetype ChatTimeline::indexOfId(const QString &id) const
{
    for (qsizetype row = 0; row < m_messages.size(); ++row) {
        if (m_messages.at(row).id == id)
            return row;
    }
    return -1;
}

bool ChatTimeline::isOwn(const ChatMessage &message) const
{
    return m_myUserId && message.senderId == *m_myUserId;
}

void ChatTimeline::forgetLocalId(const QString &id)
{
    m_pendingLocalIds.remove(id);
    m_optimisticIds.remove(id);
}

QCoro::Task<> ChatTimeline::runLoad()
{
    // The load outlives the timeline: after each wait only `self` reaches it.
    const QPointer<ChatTimeline> self(this);
    const Dependencies deps = m_deps;
    const QString chatId = m_inputs.chatId;
    const QString inputType = m_inputs.chatType;
    const bool inputAvatarBlank = isBlank(m_inputs.avatarUrl);
    const quint64 epoch = m_sessionEpoch;
    // The services outlive pages, but a test may end them while a call waits.
    const QPointer<ChatService> chat(&deps.chat);
    const auto open = [&self] { return self && !self->m_closed; };
    const auto sameSession = [&chat, epoch] { return chat && chat->sessionEpoch() == epoch; };

    const SignedInAccount account(deps.preferences);
    m_myUserId = account.userId();
    if (!m_myUserId)
        m_myUserId = deps.chat.currentUserId();
    m_myDisplayName = account.displayName();
    const QString ownId = m_myUserId.value_or(QString());
    const QString ownName = m_myDisplayName;
    if (deps.sounds)
        deps.sounds->preloadErasing();

    if (const std::optional<ChatPrefetchSnapshot> snapshot =
            deps.prefetch ? deps.prefetch->take(chatId) : std::nullopt) {
        m_pendingLocalIds = snapshot->pendingLocalIds;
        setMessages(sortedNewestFirst(snapshot->messages));
        setLoading(false);
        primeMedia(m_messages);
        revealList();
    }

    co_await deps.cache.init();
    if (!chat)
        co_return;
    const ApiResult<QList<ChatMessage>> cachedRead = co_await deps.cache.getMessages(chatId);
    if (!chat)
        co_return;
    if (!cachedRead.ok())
        qDebug().noquote() << "[ChatTimeline] reading the cache of" << chatId
                           << "failed:" << cachedRead.error();
    QList<PendingQueuedMessage> queued;
    if (deps.queue) {
        const ApiResult<QList<PendingQueuedMessage>> queuedRead =
            co_await deps.queue->getPendingMessagesForChat(chatId);
        if (queuedRead.ok())
            queued = queuedRead.value();
        else
            qDebug().noquote() << "[ChatTimeline] reading the queue of" << chatId
                               << "failed:" << queuedRead.error();
        if (!chat)
            co_return;
    }
    if (open()) {
        const bool empty = self->m_messages.isEmpty();
        // A snapshot stays; texts queued after it join by their local ids.
        const QList<ChatMessage> base = empty && cachedRead.ok() ? cachedRead.value() : self->m_messages;
        const QList<ChatMessage> merged = sortedNewestFirst(mergeQueuedTexts(base, queued, ownName, ownId));
        for (const PendingQueuedMessage &text : std::as_const(queued))
            self->m_pendingLocalIds.insert(text.localId);
        if (empty && !merged.isEmpty()) {
            self->setMessages(merged);
            self->setLoading(false);
            self->primeMedia(merged);
            self->revealList();
        } else if (!empty && merged.size() != self->m_messages.size()) {
            self->setMessages(merged);
        }
    }

    if (open()) {
        if (isGroupLike(inputType) || (inputType == QLatin1StringView("direct") && inputAvatarBlank))
            self->fetchMembers();
        self->subscribe();
        emit self->started();
    }

    const ApiResult<std::optional<QString>> cursorRead = co_await deps.cache.getSyncCursor(chatId);
    if (!chat)
        co_return;
    if (!cursorRead.ok())
        qDebug().noquote() << "[ChatTimeline] reading the cursor of" << chatId
                           << "failed:" << cursorRead.error();
    const std::optional<QString> cursor = cursorRead.ok() ? cursorRead.value() : std::nullopt;
    // Without a cursor the first page replaces what was shown when it was asked for.
    const QSet<QString> shownBeforeFirstPage = open() && !cursor ? idsOf(self->m_messages) : QSet<QString>();
    const QCoro::Task<QList<ChatMessage>> fetching =
        cursor ? deps.chat.fetchMessagesSince(chatId, *cursor)
               : deps.chat.fetchMessages(chatId, std::nullopt, pageSize);
    QList<ChatMessage> fetched = co_await fetching;
    if (!chat)
        co_return;
    fetched = sortedNewestFirst(open() ? self->withSenderAvatars(fetched) : fetched);
    if (!fetched.isEmpty() && sameSession()) {
        const QCoro::Task<bool> storing = deps.cache.upsertMessages(fetched);
        co_await storing;
        const std::optional<UtcTime> newest = newestServerTime(fetched);
        if (newest && sameSession()) {
            const QCoro::Task<bool> moving = deps.cache.setSyncCursor(chatId, newest->toIsoString());
            co_await moving;
        }
        if (!chat)
            co_return;
    }
    if (cursor && open()) {
        QList<ChatMessage> merged = self->m_messages;
        for (const ChatMessage &message : std::as_const(fetched)) {
            const auto known =
                std::find_if(merged.begin(), merged.end(),
                             [&message](const ChatMessage &shown) { return shown.id == message.id; });
            if (known != merged.end())
                *known = message;
            else
                merged.prepend(message);
        }
        self->setMessages(sortedNewestFirst(merged));
    }
    if (open())
        self->primeMedia(fetched);

    deps.chat.markRead(chatId);
    if (sameSession())
        deps.cache.clearUnreadCount(chatId);

    const QCoro::Task<std::optional<ChatRoom>> detailing = deps.chat.fetchChatDetail(chatId);
    const std::optional<ChatRoom> detail = co_await detailing;
    if (!chat)
        co_return;
    if (detail && open()) {
        emit self->detailLoaded(*detail);
        if (isGroupLike(self->chatType()) && self->m_members.isEmpty())
            self->fetchMembers();
    }

    if (!open())
        co_return;
    if (!cursor) {
        if (!fetched.isEmpty()) {
            // Entries that reached the list after the request went out (live messages, sends) stay.
            const QSet<QString> fetchedIds = idsOf(fetched);
            QList<ChatMessage> kept = fetched;
            for (const ChatMessage &message : std::as_const(self->m_messages)) {
                if (!shownBeforeFirstPage.contains(message.id) && !fetchedIds.contains(message.id))
                    kept.append(message);
            }
            self->setMessages(sortedNewestFirst(kept));
        }
        self->m_hasMore = fetched.size() >= pageSize;
        emit self->pagingChanged();
    } else {
        self->setMessages(sortedNewestFirst(self->m_messages));
    }
    self->setLoading(false);
    self->revealList();
}

MessageBubbleState *ChatTimeline::makeBubble(int row)
{
    if (row < 0 || row >= m_rows->rowCount())
        return nullptr;
    const ChatScreenRow &shown = m_rows->row(row);
    if (shown.kind != ChatScreenRow::Kind::Bubble)
        return nullptr;
    const QString myUserId = m_myUserId.value_or(QString());
    const bool isMe = !myUserId.isEmpty() && shown.message.senderId == myUserId;
    const QString type = chatType();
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
         .senderTappable = isGroupLike(type),
         .mentionsTappable = isGroupLike(type),
         .imageGroup = shown.imageGroup,
         .galleryItems = m_galleryItems,
         .galleryIndex = shown.galleryIndex,
         .loadMoreGallery = [self = QPointer<ChatTimeline>(this)] { return loadMoreGalleryItems(self); },
         .voicePlayer = m_voicePlayers->player(shown.message, isMe)},
        m_deps.bubbles);
    // Items of a row the list let go still read it until the event loop deletes them, level by
    // level; only the engine knows when the last one went.
    QJSEngine::setObjectOwnership(bubble, QJSEngine::JavaScriptOwnership);
    if (m_page.joinBubble)
        m_page.joinBubble(*bubble, shown.message);
    return bubble;
}

void ChatTimeline::refreshRows()
{
    QSet<QString> pending = m_pendingLocalIds;
    pending.unite(m_optimisticIds);
    // Until the list is shown nothing is laid out, so a whole new list costs nothing.
    m_galleryItems = ChatScreenRows::galleryItems(m_messages);
    m_rows->setRows(ChatScreenRows::build(m_messages, pending, m_galleryItems), !m_listRevealed);
    m_pinnedCards->setCards(PinnedCards::select(m_messages), m_myUserId.value_or(QString()));
    emit rowsRefreshed();
}

std::optional<BubbleCard> ChatTimeline::pinnedCard(const QString &messageId) const
{
    for (const ChatMessage &message : m_pinnedCards->cards()) {
        if (message.id == messageId)
            return BubbleCard::fromMessage(message, m_myUserId.value_or(QString()));
    }
    return std::nullopt;
}

QCoro::Task<bool> ChatTimeline::pinnedCardAction(QString messageId, QString value)
{
    const std::optional<BubbleCard> card = pinnedCard(messageId);
    const bool answerable = card && card->face.answerable &&
                            (value == card->face.primaryAction || value == card->face.secondaryAction);
    if (!answerable || !m_deps.cards)
        co_return false;
    const CardActionOutcome outcome = co_await sendCardAnswer(m_deps.cards, *card, value);
    co_return outcome.ok;
}
