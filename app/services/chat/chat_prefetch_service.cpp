/*
 * Builds per-chat snapshots in memory from the message cache, the offline queue and, when
 * connected, the server, and hands each one out once through take. prefetchChat starts at most one
 * run per chat and session, records it in m_runs with a promise whose future every caller shares,
 * and runChat drives buildSnapshot and stores its result in m_snapshots. Every stage compares the
 * session epoch from ChatService, so work begun before clearSession stores nothing and stale
 * snapshots are dropped on take. prefetchChats walks a list of ids through prefetchChat one chat
 * at a time.
 */
#include "services/chat/chat_prefetch_service.h"

#include "models/newest_server_time.h"
#include "models/queued_text_messages.h"
#include "platform/preferences.h"
#include "platform/session_keys.h"
#include "services/chat/chat_service.h"
#include "services/store/message_cache_service.h"
#include "services/store/offline_queue_service.h"

#include <QCoroFuture>
#include <QDebug>
#include <QPromise>

#include <algorithm>

namespace {

// Stable, so messages with equal createdAt keep their incoming order, which for mergeMessages is
// first-seen order.
void sortOldestFirst(QList<ChatMessage> &messages)
{
    std::stable_sort(messages.begin(), messages.end(),
                     [](const ChatMessage &a, const ChatMessage &b) { return a.createdAt < b.createdAt; });
}

// A later message of an id replaces the earlier one in its place.
QList<ChatMessage> mergeMessages(const QList<ChatMessage> &first, const QList<ChatMessage> &second)
{
    QList<ChatMessage> merged;
    // Maps each id to its slot in merged; for example first [a@1, b@2] and second [b'@2, c@3] give
    // [a, b', c].
    QHash<QString, qsizetype> positions;
    for (const QList<ChatMessage> *list : {&first, &second}) {
        for (const ChatMessage &message : *list) {
            const auto known = positions.constFind(message.id);
            if (known != positions.cend()) {
                merged[*known] = message;
            } else {
                positions.insert(message.id, merged.size());
                merged.append(message);
            }
        }
    }
    // Sorted after merging because replacements keep their old slot and appended messages are not
    // placed by time.
    sortOldestFirst(merged);
    return merged;
}

} // namespace

ChatPrefetchService::ChatPrefetchService(Dependencies deps, QObject *parent)
    : QObject(parent), m_cache(deps.cache), m_queue(std::move(deps.queue)), m_chat(std::move(deps.chat)),
      m_preferences(std::move(deps.preferences))
{}

ChatPrefetchService::~ChatPrefetchService() = default;

QCoro::Task<> ChatPrefetchService::prefetchChats(QStringList chatIds)
{
    // Lets the loop notice that the service was destroyed during an await; self is checked before
    // any member is touched.
    QPointer<ChatPrefetchService> self(this);
    // A list of an ended session is not worked through in the next one.
    const quint64 epoch = currentEpoch();
    int prefetched = 0;
    // Iterates the coroutine's own copy of the ids, so the caller's list can change without
    // affecting this loop.
    for (const QString &chatId : std::as_const(chatIds)) {
        if (chatId.isEmpty())
            continue;
        const QFuture<void> run = prefetchChat(chatId);
        co_await run;
        // Counted after each await whether or not a snapshot was stored, so the loop ends after
        // chatsPerList runs; empty ids are skipped and not counted.
        if (!self || currentEpoch() != epoch || ++prefetched == chatsPerList)
            co_return;
    }
}

QFuture<void> ChatPrefetchService::prefetchChat(const QString &chatId)
{
    const quint64 epoch = currentEpoch();
    const auto running = m_runs.constFind(chatId);
    // A run from an earlier epoch is not reused: a new run replaces its entry, and the old run's
    // cleanup then leaves that entry alone because the ids differ.
    if (running != m_runs.cend() && running->epoch == epoch)
        return running->finished;
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    // Run ids only grow, so runChat can tell its own m_runs entry from a later run's for the same
    // chat.
    const quint64 runId = ++m_nextRunId;
    // Registered before runChat starts, because runChat may reach its end before returning (an
    // empty id skips the build) and must find this entry to erase it.
    m_runs.insert(chatId, {.id = runId, .epoch = epoch, .finished = promise->future()});
    // Not awaited here: the run finishes the promise, which every caller of this chat awaits.
    runChat(chatId, epoch, runId, promise);
    return promise->future();
}

std::optional<ChatPrefetchSnapshot> ChatPrefetchService::take(const QString &chatId)
{
    const auto stored = m_snapshots.constFind(chatId);
    if (stored == m_snapshots.cend())
        return std::nullopt;
    const Stored taken = *stored;
    // Erased even when it belongs to an ended session, so a stale snapshot is dropped on first
    // access instead of being kept.
    m_snapshots.erase(stored);
    if (taken.epoch != currentEpoch())
        return std::nullopt;
    return taken.snapshot;
}

QCoro::Task<> ChatPrefetchService::runChat(QString chatId, quint64 epoch, quint64 runId,
                                           std::shared_ptr<QPromise<void>> promise)
{
    QPointer<ChatPrefetchService> self(this);
    if (!chatId.isEmpty()) {
        const QCoro::Task<std::optional<ChatPrefetchSnapshot>> building = buildSnapshot(chatId, epoch);
        std::optional<ChatPrefetchSnapshot> snapshot = co_await building;
        // Stored only when the service still exists and the session has not changed since the run
        // started; otherwise the built snapshot is discarded.
        if (self && snapshot && currentEpoch() == epoch)
            m_snapshots.insert(chatId, {.snapshot = std::move(*snapshot), .epoch = epoch});
    }
    if (self) {
        // Erases only its own entry; if a later run replaced it, that run stays registered.
        const auto registered = m_runs.constFind(chatId);
        if (registered != m_runs.cend() && registered->id == runId)
            m_runs.erase(registered);
    }
    // Finished on every path, even after the service is gone, so every awaiting caller resumes;
    // the shared pointer keeps the promise alive for this.
    promise->finish();
}

QCoro::Task<std::optional<ChatPrefetchSnapshot>> ChatPrefetchService::buildSnapshot(QString chatId,
                                                                                    quint64 epoch)
{
    QPointer<ChatPrefetchService> self(this);
    // Checked after every await, since the service may be destroyed, the queue service gone or the
    // session ended while suspended; it also guards the m_queue dereference below.
    const auto ended = [&] { return !self || !m_queue || currentEpoch() != epoch; };

    co_await m_cache.init(); // a cache that did not open reads as empty
    if (ended())
        co_return std::nullopt;
    const ApiResult<QList<ChatMessage>> cachedRead = co_await m_cache.getMessages(chatId);
    if (ended())
        co_return std::nullopt;
    const ApiResult<QList<PendingQueuedMessage>> queued = co_await m_queue->getPendingMessagesForChat(chatId);
    if (ended())
        co_return std::nullopt;
    const ApiResult<std::optional<QString>> cursor = co_await m_cache.getSyncCursor(chatId);
    if (ended())
        co_return std::nullopt;
    // All three reads finish before failures are checked; any failure gives no snapshot rather
    // than a partial one.
    if (!cachedRead.ok() || !queued.ok() || !cursor.ok()) {
        qDebug().noquote() << "[ChatPrefetch] reading chat" << chatId << "failed:" << cachedRead.error()
                           << queued.error() << cursor.error();
        co_return std::nullopt;
    }
    QList<ChatMessage> cached = cachedRead.value();
    // Trimmed; empty without preferences or a stored name.
    const QString ownName =
        m_preferences ? m_preferences->getString(SessionKeys::beerDisplayName).value_or(QString()).trimmed()
                      : QString();

    // A failed fetch gives no messages; the snapshot is then built from cache and queue alone.
    if (m_chat && m_chat->isConnected() && (cursor.value() || cached.isEmpty())) {
        // With a cursor only newer messages are fetched; without one the latest page is fetched
        // only when the cache is empty, and a non-empty cache without a cursor is used as it is.
        const QCoro::Task<QList<ChatMessage>> fetching =
            cursor.value() ? m_chat->fetchMessagesSince(chatId, *cursor.value())
                           : m_chat->fetchMessages(chatId);
        const QList<ChatMessage> fetched = co_await fetching;
        if (ended())
            co_return std::nullopt;
        if (!fetched.isEmpty()) {
            // Stored before the cursor moves, so the cursor never passes messages that are not yet
            // in the cache.
            const QCoro::Task<bool> storing = m_cache.upsertMessages(fetched);
            co_await storing;
            if (ended())
                co_return std::nullopt;
            // The cursor moves only when the fetched messages carry a server time.
            if (const std::optional<UtcTime> newest = newestServerTime(fetched)) {
                const QCoro::Task<bool> moving = m_cache.setSyncCursor(chatId, newest->toIsoString());
                co_await moving;
                if (ended())
                    co_return std::nullopt;
            }
            // Fetched messages replace cached ones with the same id.
            cached = mergeMessages(cached, fetched);
        }
    }

    ChatPrefetchSnapshot snapshot;
    // Empty without a chat service or a known user.
    const QString ownId = m_chat ? m_chat->currentUserId().value_or(QString()) : QString();
    snapshot.messages = mergeQueuedTexts(std::move(cached), queued.value(), ownName, ownId);
    // Sorted once more after the queued texts are merged in.
    sortOldestFirst(snapshot.messages);
    // Each queued text's local id is noted, so the snapshot can mark which messages are still
    // pending.
    for (const PendingQueuedMessage &text : queued.value())
        snapshot.pendingLocalIds.insert(text.localId);
    co_return snapshot;
}

quint64 ChatPrefetchService::currentEpoch() const
{
    // Without a chat service the epoch stays 0, so runs and snapshots never go stale.
    return m_chat ? m_chat->sessionEpoch() : 0;
}
