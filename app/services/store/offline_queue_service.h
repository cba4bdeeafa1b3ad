#pragma once

#include "api/api_result.h"
#include "models/pending_queued_message.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

class ChatService;
class Connectivity;
class DatabaseWorker;
class SqliteDatabase;

// Texts written while the chat connection is down, kept in "offline_message_queue.db" and sent
// oldest first once the connection is back. A row is deleted as soon as its "message:send" has
// been handed to the connected socket.
//
// While rows wait or a drain runs, `ChatService::sendMessage` refuses new texts (the composer then
// queues them), so a text typed after a reconnect never overtakes an older queued one.
class OfflineQueueService : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *fileName = "offline_message_queue.db";

    OfflineQueueService(ChatService &chat, QPointer<Connectivity> connectivity, QString databasePath,
                        DatabaseWorker &worker, QObject *parent = nullptr);
    ~OfflineQueueService() override;

    // The one wired to the real platform; defined in app/app/app_wiring.cpp.
    static OfflineQueueService &instance();

    // Opens (or creates) the database, starts the drain triggers and schedules one drain. False when
    // the file cannot be opened; it is then left exactly as it was, since it holds unsent text.
    QCoro::Task<bool> init();
    // Stores the text (replacing a row of the same local id) and schedules a drain. Does nothing
    // before `init`; false when the write failed.
    QCoro::Task<bool> enqueue(QString localId, QString chatId, QString body,
                              std::optional<QString> replyToId = std::nullopt);
    // The chat's rows, oldest first; empty before `init`.
    QCoro::Task<ApiResult<QList<PendingQueuedMessage>>> getPendingMessagesForChat(QString chatId);
    // Sends the rows while connected; a call during a running drain makes one more drain follow it.
    QCoro::Task<> tryDrain();
    // Deletes every row (sign-in, sign-out). Does nothing before `init`.
    QCoro::Task<bool> purgeAll();

    // True while rows wait or a drain runs.
    bool holdsTexts() const;
    // The texts waiting to be sent.
    qsizetype queuedCount() const { return m_rowCount - m_sentNotRemoved.size(); }

signals:
    // The local id of every row that a drain has sent and removed, in sending order.
    void onSent(const QString &localId);

private:
    void scheduleDrain();
    QCoro::Task<> drainOnce();

    QPointer<ChatService> m_chat;
    QPointer<Connectivity> m_connectivity;
    QString m_databasePath;
    DatabaseWorker &m_worker;
    // Lives on the worker; jobs keep it alive while they run.
    std::shared_ptr<SqliteDatabase> m_database;
    bool m_open = false;
    bool m_subscribed = false;
    // Rows in the table as the last write reported, plus writes still on their way.
    qsizetype m_rowCount = 0;
    int m_enqueuesInFlight = 0;
    bool m_draining = false;
    quint64 m_purgeGeneration = 0;
    bool m_drainAgain = false;
    // Rows sent whose removal failed: never sent again in this run.
    QSet<QString> m_sentNotRemoved;
};
