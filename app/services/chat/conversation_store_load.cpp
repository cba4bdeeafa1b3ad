/*
 * Loads and pages the list of a ConversationStore. `runLoad` fills it in stages: a prefetched
 * snapshot, then the cache merged with queued texts, then the server's first page or the changes
 * since the stored sync cursor, then the chat's details; `loadMore` appends older pages and
 * `fetchMembers` fills the members and re-derives sender avatars. Each coroutine keeps a QPointer
 * to the store and to the chat service and checks them after every wait, so a store that closed or
 * was destroyed meanwhile is left unchanged. Cache writes happen only while the chat service's
 * session epoch still equals the one the store began in.
 */
#include "services/chat/conversation_store.h"

#include "models/newest_server_time.h"
#include "models/pending_queued_message.h"
#include "models/queued_text_messages.h"
#include "services/chat/chat_prefetch_service.h"
#include "services/chat/chat_service.h"
#include "services/chat/chat_sound_service.h"
#include "services/session/signed_in_account.h"
#include "services/store/message_cache_service.h"
#include "services/store/offline_queue_service.h"

#include <QDebug>

#include <algorithm>
#include <utility>

namespace {

// Stable, so messages with equal times keep their incoming order.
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

} // namespace

QCoro::Task<> ConversationStore::loadMore()
{
    // Nothing to page from: the request starts at the oldest shown row's time.
    if (m_messages.isEmpty())
        co_return;
    m_loadingMore = true;
    emit pagingChanged();
    const QPointer<ConversationStore> self(this);
    const Dependencies deps = m_deps;
    const quint64 epoch = m_sessionEpoch;
    const QPointer<ChatService> chat(&deps.chat);
    const QCoro::Task<QList<ChatMessage>> fetching =
        deps.chat.fetchMessages(m_inputs.chatId, m_messages.last().createdAt.toIsoString(), pageSize);
    const QList<ChatMessage> page = sortedNewestFirst(co_await fetching);
    if (!chat)
        co_return;
    // The page is cached even when the store closed meanwhile, as long as the session lasts.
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
    const qsizetype first = self->m_messages.size();
    self->m_messages.append(older);
    if (!older.isEmpty())
        self->emitChange(ConversationChange::Kind::Appended, first, int(older.size()));
    // Measured on the fetched page before duplicates were dropped: 37 of 100 ends paging, while a
    // full page of only known rows keeps it on.
    self->m_hasMore = page.size() >= pageSize;
    self->m_loadingMore = false;
    emit self->pagingChanged();
}

QCoro::Task<> ConversationStore::fetchMembers()
{
    const QPointer<ConversationStore> self(this);
    const QCoro::Task<QList<ChatMember>> fetching = m_deps.chat.fetchMembers(m_inputs.chatId);
    QList<ChatMember> members = co_await fetching;
    if (!self || self->m_closed)
        co_return;
    self->m_members = std::move(members);
    // The page takes a direct chat's avatar from its partner before the bubbles read it.
    emit self->membersChanged();
    // A Reset with every row's avatar derived again now that the members are known.
    self->setMessages(self->withSenderAvatars(self->m_messages));
    if (self->m_deps.chat.sessionEpoch() == self->m_sessionEpoch)
        self->m_deps.cache.upsertMessages(self->storableMessages());
}

QList<ChatMessage> ConversationStore::storableMessages() const
{
    QList<ChatMessage> storable;
    for (const ChatMessage &message : m_messages) {
        if (!m_optimisticIds.contains(message.id) && !m_pendingLocalIds.contains(message.id))
            storable.append(message);
    }
    return storable;
}

QCoro::Task<> ConversationStore::runLoad()
{
    // The load outlives the store: after each wait only `self` reaches it.
    const QPointer<ConversationStore> self(this);
    // The copy keeps referring to the same chat and cache services, so they stay reachable after
    // each wait.
    const Dependencies deps = m_deps;
    const QString chatId = m_inputs.chatId;
    const QString inputType = m_inputs.chatType;
    const bool inputAvatarBlank = !m_inputs.avatarUrl || m_inputs.avatarUrl->trimmed().isEmpty();
    const quint64 epoch = m_sessionEpoch;
    // The services outlive pages, but a test may end them while a call waits.
    const QPointer<ChatService> chat(&deps.chat);
    // `open` checks that the store lives and is not closed; `sameSession` gates cache writes on
    // the chat service living and its epoch being unchanged.
    const auto open = [&self] { return self && !self->m_closed; };
    const auto sameSession = [&chat, epoch] { return chat && chat->sessionEpoch() == epoch; };

    // The own id comes from the signed-in account, else from the chat service; the own name only
    // from the account.
    const SignedInAccount account(deps.preferences);
    m_myUserId = account.userId();
    if (!m_myUserId)
        m_myUserId = deps.chat.currentUserId();
    m_myDisplayName = account.displayName();
    const QString ownId = m_myUserId.value_or(QString());
    const QString ownName = m_myDisplayName;
    if (deps.sounds)
        deps.sounds->preloadErasing();

    // A snapshot is shown at once, with its pending marks, and ends the loading state before any
    // wait.
    if (const std::optional<ChatPrefetchSnapshot> snapshot =
            deps.prefetch ? deps.prefetch->take(chatId) : std::nullopt) {
        m_pendingLocalIds = snapshot->pendingLocalIds;
        setMessages(sortedNewestFirst(snapshot->messages));
        setLoading(false);
        primeMedia(m_messages);
        emit shown();
    }

    co_await deps.cache.init();
    if (!chat)
        co_return;
    const ApiResult<QList<ChatMessage>> cachedRead = co_await deps.cache.getMessages(chatId);
    if (!chat)
        co_return;
    // A failed read is only logged; the load goes on with what else it gets.
    if (!cachedRead.ok())
        qDebug().noquote() << "[ConversationStore] reading the cache of" << chatId
                           << "failed:" << cachedRead.error();
    QList<PendingQueuedMessage> queued;
    if (deps.queue) {
        const ApiResult<QList<PendingQueuedMessage>> queuedRead =
            co_await deps.queue->getPendingMessagesForChat(chatId);
        if (queuedRead.ok())
            queued = queuedRead.value();
        else
            qDebug().noquote() << "[ConversationStore] reading the queue of" << chatId
                               << "failed:" << queuedRead.error();
        if (!chat)
            co_return;
    }
    // The cache is the base only when nothing is shown yet. Example: a snapshot of 20 rows plus
    // one text queued after it merges to 21 rows, so the list is replaced; an equal count leaves
    // it as it is.
    if (open()) {
        const bool empty = self->m_messages.isEmpty();
        // A snapshot stays; texts queued after it join by their local ids.
        const QList<ChatMessage> base = empty && cachedRead.ok() ? cachedRead.value() : self->m_messages;
        const QList<ChatMessage> merged = sortedNewestFirst(mergeQueuedTexts(base, queued, ownName, ownId));
        for (const PendingQueuedMessage &text : std::as_const(queued))
            self->m_pendingLocalIds.insert(text.localId);
        // An empty result keeps the loading state until the server answers.
        if (empty && !merged.isEmpty()) {
            self->setMessages(merged);
            self->setLoading(false);
            self->primeMedia(merged);
            emit self->shown();
        } else if (!empty && merged.size() != self->m_messages.size()) {
            self->setMessages(merged);
        }
    }

    if (open()) {
        // Members are fetched for group-like chats and for direct chats whose route brought no
        // avatar; the fetch is not awaited.
        if (ChatRoom::isGroupLike(inputType) ||
            (inputType == QLatin1StringView("direct") && inputAvatarBlank))
            self->fetchMembers();
        self->subscribe();
        emit self->started();
    }

    const ApiResult<std::optional<QString>> cursorRead = co_await deps.cache.getSyncCursor(chatId);
    if (!chat)
        co_return;
    if (!cursorRead.ok())
        qDebug().noquote() << "[ConversationStore] reading the cursor of" << chatId
                           << "failed:" << cursorRead.error();
    // A failed read counts as no cursor, so the full first page is asked for.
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
    // Both the cache write and the cursor move need the session to last; the cursor moves to the
    // newest server time only after the messages were stored.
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
    // With a cursor, each fetched message replaces the row with its id or is added, then the list
    // is sorted again.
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

    // The server is told even when the store closed meanwhile; only the cache write depends on the
    // session.
    deps.chat.markRead(chatId);
    if (sameSession())
        deps.cache.clearUnreadCount(chatId);

    const QCoro::Task<std::optional<ChatRoom>> detailing = deps.chat.fetchChatDetail(chatId);
    const std::optional<ChatRoom> detail = co_await detailing;
    if (!chat)
        co_return;
    if (detail && open()) {
        emit self->detailLoaded(*detail);
        // The page may report a group-like type only after the detail, so members are fetched here
        // when none arrived yet.
        if (ChatRoom::isGroupLike(self->chatType()) && self->m_members.isEmpty())
            self->fetchMembers();
    }

    if (!open())
        co_return;
    // Without a cursor the fetched page replaces the list; an empty page leaves it as it is.
    // Example: rows A, B shown when asked, C arrived live, page gives B, D: the list becomes B, C,
    // D.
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
        // With a cursor the changes were merged above; this only sorts again with a Reset.
        self->setMessages(sortedNewestFirst(self->m_messages));
    }
    // Loading ends and `shown` fires here even when an earlier stage already fired it, so it can
    // come more than once.
    self->setLoading(false);
    emit self->shown();
}
