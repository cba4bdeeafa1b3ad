/*
 * Keeps the newest-first message list of one open chat and reports every edit of it through
 * `changed`, one ConversationChange per step, so views can follow row by row. `open` makes the
 * chat active and starts `runLoad`, which later calls `subscribe` to connect the chat service's
 * live signals and the queue's `onSent` and to claim the chat; `close` undoes all of this once.
 * Own messages enter as optimistic rows whose ids sit in `m_optimisticIds` (and, while queued, in
 * `m_pendingLocalIds`) until `onMessage` swaps in the server's echo, found by local id or by type,
 * body and time. Row edits go through `replaceAt`, `removeAt` and `setMessages`, and media of new
 * rows is fetched ahead through `primeMedia`.
 */
#include "services/chat/conversation_store.h"

#include "models/message_deleted_event.h"
#include "models/message_edited_event.h"
#include "models/reaction_event.h"
#include "services/chat/chat_service.h"
#include "services/chat/chat_sound_service.h"
#include "services/media/media_file_cache_service.h"
#include "services/store/message_cache_service.h"
#include "services/store/offline_queue_service.h"

#include <QUuid>

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace {

// An absent text and one of only whitespace both count as blank, so an avatar URL of "  " is never
// taken.
bool isBlank(const std::optional<QString> &text)
{
    return !text || text->trimmed().isEmpty();
}

} // namespace

// `m_sessionEpoch` is read from `m_deps` after it was moved in; that works because `m_deps` is
// declared before it.
ConversationStore::ConversationStore(Inputs inputs, Dependencies deps, QObject *parent)
    : QObject(parent), m_inputs(std::move(inputs)), m_deps(std::move(deps)),
      m_sessionEpoch(m_deps.chat.sessionEpoch())
{}

// `close` returns at once when it already ran, so an earlier explicit close makes this a no-op.
ConversationStore::~ConversationStore()
{
    close();
}

// One-shot: a second call, or a call after `close`, does nothing. `runLoad` is started without
// being awaited.
void ConversationStore::open(Page page)
{
    if (m_opened || m_closed)
        return;
    m_opened = true;
    m_page = std::move(page);
    m_deps.chat.setActiveChatId(m_inputs.chatId);
    runLoad();
}

void ConversationStore::close()
{
    if (m_closed)
        return;
    m_closed = true;
    // The active chat is cleared only when it is still this one, so a store that opened another
    // chat meanwhile keeps its setting; a store never opened never set it.
    if (m_opened && m_deps.chat.activeChatId() == m_inputs.chatId)
        m_deps.chat.setActiveChatId(std::nullopt);
    // Disconnecting comes before the release, so no live handler runs on a store that no longer
    // holds the chat.
    for (const QMetaObject::Connection &subscription : std::as_const(m_subscriptions))
        disconnect(subscription);
    m_subscriptions.clear();
    // `std::exchange` makes the release happen at most once, and only after `subscribe` claimed
    // the chat.
    if (std::exchange(m_claimed, false))
        m_deps.chat.openConversations().release(m_inputs.chatId);
    // Prime requests owned by this store are cancelled; a `primeMediaUrl` that still resumes sees
    // `m_closed` and changes nothing.
    if (m_deps.media)
        m_deps.media->cancelPrimes(this);
    m_openMedia.closeAll();
}

// The page's callback is asked on every call, so it can answer with what the page learned after
// opening; without one the route's value stands.
QString ConversationStore::chatType() const
{
    return m_page.chatType ? m_page.chatType() : m_inputs.chatType;
}

std::optional<QString> ConversationStore::chatAvatarUrl() const
{
    return m_page.chatAvatarUrl ? m_page.chatAvatarUrl() : m_inputs.avatarUrl;
}

// Rows are narrowed to int; -1 passes through unchanged for a pending mark of a text that is not
// shown.
void ConversationStore::emitChange(ConversationChange::Kind kind, qsizetype first, int count,
                                   QString formerId)
{
    emit changed({.kind = kind, .first = int(first), .count = count, .formerId = std::move(formerId)});
}

// A Reset over the whole list, since which rows count as own can change for every row.
void ConversationStore::setMyUserId(QString id)
{
    m_myUserId = std::move(id);
    emitChange(ConversationChange::Kind::Reset, 0, int(m_messages.size()));
}

// The row is shown before any send attempt, so it appears even when the socket does not take it; a
// false return from `sendMessage` marks it pending and hands it to the queue under the same id,
// which `onSent` later clears.
void ConversationStore::send(ChatMessage text)
{
    showOptimistic(text);
    if (m_deps.chat.sendMessage(text.chatId, text.body, text.id, text.replyToId))
        return;
    // Behind the texts already waiting, never ahead of them.
    markQueued(text.id);
    if (m_deps.queue)
        m_deps.queue->enqueue(text.id, text.chatId, text.body, text.replyToId);
}

// `indexOfId` gives -1 when the row is absent (for instance when `showOptimistic` skipped a closed
// store), which is the PendingChanged value for a text that is not shown.
void ConversationStore::markQueued(const QString &localId)
{
    m_pendingLocalIds.insert(localId);
    emitChange(ConversationChange::Kind::PendingChanged, indexOfId(localId));
}

// Touches only the cache, not the shown row.
void ConversationStore::storeEdited(const QString &id, const QString &body, const QString &editedAt)
{
    m_deps.cache.updateEdited(id, body, editedAt);
}

// The cache is written even when the message is not shown; the row is only replaced when found.
void ConversationStore::markDeleted(const QString &id, const QString &state)
{
    m_deps.cache.updateDeleted(id, state);
    if (const qsizetype row = indexOfId(id); row >= 0)
        replaceAt(row, m_messages.at(row).withDeletedState(state));
}

// Replaces `m_subscriptions` as a whole. The handlers are connected before the chat is claimed, so
// once the live writer leaves the chat alone this store's `onMessage` already writes its messages.
void ConversationStore::subscribe()
{
    ChatService &chat = m_deps.chat;
    m_subscriptions = {
        connect(&chat, &ChatService::onMessage, this, &ConversationStore::onMessage),
        connect(&chat, &ChatService::onReaction, this, &ConversationStore::onReaction),
        connect(&chat, &ChatService::onMessageDeleted, this, &ConversationStore::onMessageDeleted),
        connect(&chat, &ChatService::onMessageEdited, this, &ConversationStore::onMessageEdited),
    };
    // Without a queue there is no `onSent`; pending marks then only go through `forgetLocalId`
    // when an echo arrives.
    if (m_deps.queue)
        m_subscriptions.append(
            connect(m_deps.queue.data(), &OfflineQueueService::onSent, this, &ConversationStore::onSent));
    chat.openConversations().claim(m_inputs.chatId);
    m_claimed = true;
}

void ConversationStore::onMessage(const ChatMessage &message)
{
    if (m_closed || message.chatId != m_inputs.chatId)
        return;
    const ChatMessage enriched = withSenderAvatar(message);
    // Trimmed, so a local id of only whitespace counts as none and `sameSend` never matches.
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
    // The chat's one cache write of this message; the live writer leaves claimed chats alone.
    m_deps.cache.upsertMessages({enriched});

    // Own echoes first try to replace an optimistic row; anything unmatched, and every message of
    // others, falls through to the insert below.
    if (isOwn(message)) {
        qsizetype found = -1;
        // Rows of own sends carry the local id as their id (see `newOwnMessage`), so both the row
        // id and its `localId` field are compared.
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
            // Walks backwards so removals never shift rows still to visit. Example: rows [X, E, O]
            // with O (row 2) replaced by echo E and row 1 also E: row 1 is removed and `found`
            // drops to 1, still pointing at the replaced row.
            for (qsizetype i = m_messages.size() - 1; i >= 0; --i) {
                const ChatMessage &other = m_messages.at(i);
                if (i != found && (other.id == enriched.id || sameSend(other))) {
                    removeAt(i);
                    if (i < found)
                        --found;
                }
            }
            return;
        }
        // An echo whose local id matched no row may still match an optimistic row by type, body
        // and time.
        found = contentMatch();
        if (found >= 0) {
            forgetLocalId(m_messages.at(found).id);
            replaceAt(found, enriched);
            return;
        }
    }

    // An echo already shown under its server id, or as the same send, is dropped so it never
    // appears twice.
    const bool shown = std::any_of(m_messages.cbegin(), m_messages.cend(), [&](const ChatMessage &other) {
        return other.id == enriched.id || sameSend(other);
    });
    if (shown)
        return;
    m_messages.prepend(enriched);
    emitChange(ConversationChange::Kind::Inserted, 0);
    primeMedia({enriched});
    emit newestAdded();
    if (m_deps.sounds)
        m_deps.sounds->playForMessage(enriched.body.trimmed());
    // Each inserted live message marks the chat read, since the chat is open on screen.
    markRead();
}

// Only rows still in `m_optimisticIds` qualify, so a confirmed message never takes a later echo.
bool ConversationStore::matchesByContent(const ChatMessage &shown, const ChatMessage &echo) const
{
    if (!m_optimisticIds.contains(shown.id) || shown.type != echo.type || shown.body != echo.body)
        return false;
    // Whole seconds, truncated toward zero: 180.9 s still match.
    const qint64 seconds =
        (shown.createdAt.microsecondsSinceEpoch() - echo.createdAt.microsecondsSinceEpoch()) / 1'000'000;
    // The sign is dropped, so an echo earlier or later than the row both match; 181.0 s apart
    // gives 181 and fails.
    return std::abs(seconds) <= echoMatchSeconds;
}

// Reactions for a message not shown are dropped, cache included. The reaction list is replaced
// whole; the own reaction changes only when this account made the change, else the row keeps its
// own.
void ConversationStore::onReaction(const ReactionEvent &reaction)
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

void ConversationStore::onMessageDeleted(const MessageDeletedEvent &deleted)
{
    if (m_closed)
        return;
    // Also for a message not shown: moderated text would otherwise return at the next open.
    m_deps.cache.updateDeleted(deleted.messageId, deleted.deletedState);
    const qsizetype row = indexOfId(deleted.messageId);
    if (row >= 0)
        replaceAt(row, m_messages.at(row).withDeletedState(deleted.deletedState));
}

// The cache gets an empty time when the event carries none, while the shown row falls back to the
// injected clock or the system's.
void ConversationStore::onMessageEdited(const MessageEditedEvent &edit)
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

// `remove` is true only for an id still pending here, so ids of other chats or a repeated `onSent`
// emit nothing.
void ConversationStore::onSent(const QString &localId)
{
    if (!m_closed && m_pendingLocalIds.remove(localId))
        emitChange(ConversationChange::Kind::PendingChanged, indexOfId(localId));
}

void ConversationStore::setMessages(QList<ChatMessage> messages)
{
    m_messages = std::move(messages);
    emitChange(ConversationChange::Kind::Reset, 0, int(m_messages.size()));
}

// The replaced row's id goes out as `formerId`, so views can follow a row whose id changed, such
// as an optimistic local id becoming the server's id.
void ConversationStore::replaceAt(qsizetype row, ChatMessage message)
{
    QString before = std::exchange(m_messages[row], std::move(message)).id;
    emitChange(ConversationChange::Kind::Changed, row, 1, std::move(before));
}

void ConversationStore::removeAt(qsizetype row)
{
    // The row is taken out before the signal, so receivers already see the shorter list.
    emitChange(ConversationChange::Kind::Removed, row, 1, m_messages.takeAt(row).id);
}

// Emits only on a real change.
void ConversationStore::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    emit loadingChanged();
}

// The server is always told; the cached unread count is cleared only while the session the chat
// opened in lasts.
void ConversationStore::markRead()
{
    m_deps.chat.markRead(m_inputs.chatId);
    if (m_deps.chat.sessionEpoch() == m_sessionEpoch)
        m_deps.cache.clearUnreadCount(m_inputs.chatId);
}

// Looks for an avatar in order: a shown row of the same sender, then the members, then, in a
// direct chat, the chat's avatar; a message that has one or has no sender id is returned
// unchanged.
ChatMessage ConversationStore::withSenderAvatar(const ChatMessage &message) const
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
    // In a direct chat the chat's avatar is used for any sender other than the own account.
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

QList<ChatMessage> ConversationStore::withSenderAvatars(const QList<ChatMessage> &messages) const
{
    QList<ChatMessage> filled;
    filled.reserve(messages.size());
    for (const ChatMessage &message : messages)
        filled.append(withSenderAvatar(message));
    return filled;
}

// Skips non-media rows, rows without a URL, rows already with a local file, URLs already being
// fetched and those `primesAhead` turns down; the set keeps a URL from being fetched twice at
// once.
void ConversationStore::primeMedia(const QList<ChatMessage> &messages)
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

// The store may be gone after the wait, so only `self` is used after it; a failed prime (no path)
// leaves every row as it was.
QCoro::Task<> ConversationStore::primeMediaUrl(QString url)
{
    const QPointer<ConversationStore> self(this);
    const QCoro::Task<std::optional<QString>> downloading = m_deps.media->prime(url, this);
    const std::optional<QString> path = co_await downloading;
    if (!self)
        co_return;
    // Removed even on failure, so a later page can try the same URL again.
    self->m_primingMediaUrls.remove(url);
    if (!path || self->m_closed)
        co_return;
    // The page shows or plays the file from now until it closes.
    self->m_openMedia.open(*path);
    // Every row with this URL and no local file gets the path, so repeated copies of one media all
    // switch together.
    for (qsizetype row = 0; row < self->m_messages.size(); ++row) {
        const ChatMessage &message = self->m_messages.at(row);
        if (message.mediaUrl == url && !message.localPath) {
            ChatMessage copy = message;
            copy.localPath = path;
            self->replaceAt(row, std::move(copy));
        }
    }
}

// Without a known own id the sender id is empty.
ChatMessage ConversationStore::newOwnMessage(const QString &type, const QString &body) const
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

// Recording the id lets `matchesByContent` accept its echo and keeps it out of `storableMessages`;
// a closed store neither shows nor records it.
void ConversationStore::showOptimistic(ChatMessage message)
{
    if (m_closed)
        return;
    m_optimisticIds.insert(message.id);
    m_messages.prepend(std::move(message));
    emitChange(ConversationChange::Kind::Inserted, 0);
    emit newestAdded();
}

std::optional<ChatMessage> ConversationStore::shownMessage(const QString &id) const
{
    const qsizetype row = indexOfId(id);
    return row < 0 ? std::nullopt : std::optional<ChatMessage>(m_messages.at(row));
}

void ConversationStore::replaceShown(ChatMessage message)
{
    const qsizetype row = indexOfId(message.id);
    if (!m_closed && row >= 0)
        replaceAt(row, std::move(message));
}

// The id leaves both sets even when its row has already gone.
void ConversationStore::withdrawOptimistic(const QString &id)
{
    if (m_closed)
        return;
    forgetLocalId(id);
    const qsizetype row = indexOfId(id);
    if (row >= 0)
        removeAt(row);
}

// First matching row from the newest end, or -1.
qsizetype ConversationStore::indexOfId(const QString &id) const
{
    for (qsizetype row = 0; row < m_messages.size(); ++row) {
        if (m_messages.at(row).id == id)
            return row;
    }
    return -1;
}

// False while the own id is unknown, so echoes then take the path of others' messages and are only
// kept out when already shown.
bool ConversationStore::isOwn(const ChatMessage &message) const
{
    return m_myUserId && message.senderId == *m_myUserId;
}

void ConversationStore::forgetLocalId(const QString &id)
{
    m_pendingLocalIds.remove(id);
    m_optimisticIds.remove(id);
}
