#pragma once

#include "models/chat_prefetch_snapshot.h"

#include <QCoroTask>
#include <QFuture>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>
#include <optional>

class ChatService;
class MessageCacheService;
class OfflineQueueService;
class Preferences;
template <typename T> class QPromise;

// Prepares the first chats of the room list in memory (cached messages, messages newer than the
// sync cursor, texts still queued), so a conversation can show its chat at once when it opens.
//
// Snapshots and runs belong to the session in which they started: after `ChatService::clearSession`
// an older snapshot is not handed out and a run still going stores nothing.
class ChatPrefetchService : public QObject
{
    Q_OBJECT
public:
    struct Dependencies
    {
        MessageCacheService &cache;
        QPointer<OfflineQueueService> queue;
        QPointer<ChatService> chat;
        // "beer_display_name" names the user's own queued texts.
        QPointer<Preferences> preferences;
    };

    // Chats prefetched per room list.
    static constexpr int chatsPerList = 6;

    explicit ChatPrefetchService(Dependencies deps, QObject *parent = nullptr);
    ~ChatPrefetchService() override;

    // The one wired to the real platform; defined in app/app/app_wiring.cpp.
    static ChatPrefetchService &instance();

    // Prefetches the first six non-empty ids one after another; a chat whose run failed counts too.
    QCoro::Task<> prefetchChats(QStringList chatIds);
    // Starts the chat's run, or hands out the one already going in this session.
    QFuture<void> prefetchChat(const QString &chatId);
    // Removes the chat's snapshot and hands it out; none when there is none of this session.
    std::optional<ChatPrefetchSnapshot> take(const QString &chatId);

private:
    struct Run
    {
        quint64 id = 0;
        quint64 epoch = 0;
        QFuture<void> finished;
    };
    struct Stored
    {
        ChatPrefetchSnapshot snapshot;
        quint64 epoch = 0;
    };

    QCoro::Task<> runChat(QString chatId, quint64 epoch, quint64 runId,
                          std::shared_ptr<QPromise<void>> promise);
    QCoro::Task<std::optional<ChatPrefetchSnapshot>> buildSnapshot(QString chatId, quint64 epoch);
    quint64 currentEpoch() const;

    MessageCacheService &m_cache;
    QPointer<OfflineQueueService> m_queue;
    QPointer<ChatService> m_chat;
    QPointer<Preferences> m_preferences;
    QHash<QString, Run> m_runs;
    QHash<QString, Stored> m_snapshots;
    quint64 m_nextRunId = 0;
};
