#include "services/store/offline_queue_service.h"

#include "platform/connectivity.h"
#include "services/chat/chat_service.h"
#include "services/store/database/database_worker.h"
#include "services/store/database/sqlite_database.h"

#include <QDateTime>
#include <QDebug>
#include <QTimer>

namespace {

constexpr int schemaVersion = 1;

// What a write job reports: whether it worked and how many rows the table holds afterwards.
struct WriteOutcome
{
    bool ok = false;
    qsizetype rowsLeft = 0;
};

std::optional<qsizetype> countRows(SqliteDatabase &db)
{
    SqliteStatement count = db.prepare(QStringLiteral("SELECT COUNT(*) FROM pending_messages"));
    if (!count.next())
        return std::nullopt;
    return qsizetype(count.integer(0));
}

// Runs one write and counts the rows left, so the hold on new texts follows the table.
WriteOutcome runWrite(SqliteDatabase &db, SqliteStatement &statement, const char *what)
{
    const bool ok = statement.exec();
    if (!ok)
        qDebug().noquote() << "[OfflineQueue]" << what << "failed:" << statement.errorText();
    return {.ok = ok, .rowsLeft = countRows(db).value_or(0)};
}

// The queued rows, oldest first (rows of one millisecond in the order written); only those of
// `chatId` when one is given.
ApiResult<QList<PendingQueuedMessage>> readRows(SqliteDatabase &db, const std::optional<QString> &chatId)
{
    SqliteStatement select = db.prepare(
        QStringLiteral("SELECT local_id, chat_id, body, reply_to_id, created_at FROM pending_messages %1 "
                       "ORDER BY created_at, rowid")
            .arg(chatId ? QStringLiteral("WHERE chat_id = ?1") : QString()));
    if (chatId)
        select.bindText(1, *chatId);
    QList<PendingQueuedMessage> rows;
    while (select.next()) {
        rows.append({.localId = select.text(0),
                     .chatId = select.text(1),
                     .body = select.text(2),
                     .replyToId = select.isNull(3) ? std::nullopt : std::optional(select.text(3)),
                     .createdAt = QDateTime::fromMSecsSinceEpoch(select.integer(4))});
    }
    if (!select.isValid() || select.failed())
        return ApiResult<QList<PendingQueuedMessage>>::failure(select.errorText());
    return ApiResult<QList<PendingQueuedMessage>>::success(std::move(rows));
}

// Opens the queue; never moves, truncates or recreates an existing file, since it holds unsent text.
std::optional<qsizetype> openQueue(SqliteDatabase &db, const QString &path)
{
    if (path.isEmpty() || !db.open(path))
        return std::nullopt;
    const int version = db.userVersion();
    if (version < 0 || version > schemaVersion) {
        qDebug().noquote() << "[OfflineQueue] unexpected database version" << version;
        db.close();
        return std::nullopt;
    }
    if (version == 0) {
        const bool created = db.transaction([&db] {
            return db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS pending_messages ("
                                          "local_id TEXT PRIMARY KEY, "
                                          "chat_id TEXT NOT NULL, "
                                          "body TEXT NOT NULL, "
                                          "reply_to_id TEXT, "
                                          "created_at INTEGER NOT NULL)")) &&
                   db.setUserVersion(schemaVersion);
        });
        if (!created) {
            db.close();
            return std::nullopt;
        }
    }
    std::optional<qsizetype> rows = countRows(db);
    if (!rows)
        db.close();
    return rows;
}

} // namespace

OfflineQueueService::OfflineQueueService(ChatService &chat, QPointer<Connectivity> connectivity,
                                         QString databasePath, DatabaseWorker &worker, QObject *parent)
    : QObject(parent), m_chat(&chat), m_connectivity(std::move(connectivity)),
      m_databasePath(std::move(databasePath)), m_worker(worker),
      m_database(std::make_shared<SqliteDatabase>())
{
    // Installed at once: a row found by `init` must already hold back new texts.
    chat.setTextSendHold([this] { return holdsTexts(); });
}

OfflineQueueService::~OfflineQueueService()
{
    if (m_chat)
        m_chat->setTextSendHold({});
}

QCoro::Task<bool> OfflineQueueService::init()
{
    QPointer<OfflineQueueService> self(this);
    auto job = [db = m_database, path = m_databasePath]() -> std::optional<qsizetype> {
        if (db->isOpen())
            return countRows(*db);
        std::optional<qsizetype> rows = openQueue(*db, path);
        if (!rows)
            qDebug().noquote() << "[OfflineQueue] cannot open" << path << ":" << db->errorText();
        return rows;
    };
    const std::optional<qsizetype> rows = co_await m_worker.run(std::move(job));
    if (!self || !rows)
        co_return false;
    m_open = true;
    m_rowCount = *rows;
    if (!m_subscribed) {
        m_subscribed = true;
        if (m_chat)
            connect(m_chat, &ChatService::onSocketConnect, this, &OfflineQueueService::scheduleDrain);
        if (m_connectivity) {
            connect(m_connectivity, &Connectivity::onlineChanged, this, [this](bool online) {
                if (online)
                    scheduleDrain();
            });
        }
    }
    qDebug() << "[OfflineQueue] opened," << m_rowCount << "texts waiting";
    scheduleDrain();
    co_return true;
}

QCoro::Task<bool> OfflineQueueService::enqueue(QString localId, QString chatId, QString body,
                                               std::optional<QString> replyToId)
{
    if (!m_open)
        co_return false;
    QPointer<OfflineQueueService> self(this);
    ++m_enqueuesInFlight;
    auto job = [db = m_database, localId, chatId, body, replyToId,
                createdAt = QDateTime::currentMSecsSinceEpoch()] {
        SqliteStatement insert =
            db->prepare(QStringLiteral("INSERT OR REPLACE INTO pending_messages "
                                       "(local_id, chat_id, body, reply_to_id, created_at) "
                                       "VALUES (?1, ?2, ?3, ?4, ?5)"));
        insert.bindText(1, localId).bindText(2, chatId).bindText(3, body).bindInt(5, createdAt);
        if (replyToId)
            insert.bindText(4, *replyToId);
        return runWrite(*db, insert, "enqueue");
    };
    const WriteOutcome outcome = co_await m_worker.run(std::move(job));
    if (!self)
        co_return false;
    --m_enqueuesInFlight;
    m_rowCount = outcome.rowsLeft;
    // A text stored again under its local id is a new one to send.
    if (outcome.ok)
        m_sentNotRemoved.remove(localId);
    scheduleDrain();
    co_return outcome.ok;
}

QCoro::Task<ApiResult<QList<PendingQueuedMessage>>>
OfflineQueueService::getPendingMessagesForChat(QString chatId)
{
    if (!m_open)
        co_return ApiResult<QList<PendingQueuedMessage>>::success({});
    auto job = [db = m_database, chatId] { return readRows(*db, chatId); };
    co_return co_await m_worker.run(std::move(job));
}

QCoro::Task<> OfflineQueueService::tryDrain()
{
    // Overlapping triggers (a connect and a network report often come together) make one more
    // pass after the running one, never a second pass over the same rows.
    if (m_draining) {
        m_drainAgain = true;
        co_return;
    }
    QPointer<OfflineQueueService> self(this);
    m_draining = true;
    do {
        m_drainAgain = false;
        co_await drainOnce();
        if (!self)
            co_return;
    } while (m_drainAgain);
    m_draining = false;
}

QCoro::Task<> OfflineQueueService::drainOnce()
{
    if (!m_open || !m_chat || !m_chat->isConnected())
        co_return;
    QPointer<OfflineQueueService> self(this);
    // Rows read before a purge or under an ended session are not sent any more.
    const quint64 generation = m_purgeGeneration;
    const quint64 epoch = m_chat->sessionEpoch();
    const auto stillValid = [&] {
        return m_chat && m_chat->isConnected() && m_chat->sessionEpoch() == epoch &&
               m_purgeGeneration == generation;
    };
    auto read = [db = m_database] { return readRows(*db, std::nullopt); };
    const ApiResult<QList<PendingQueuedMessage>> rows = co_await m_worker.run(std::move(read));
    if (!self)
        co_return;
    if (!rows.ok()) {
        qDebug().noquote() << "[OfflineQueue] reading the queue failed:" << rows.error();
        co_return;
    }
    for (const PendingQueuedMessage &row : rows.value()) {
        if (!stillValid())
            co_return;
        // Sent already; only its removal failed.
        if (m_sentNotRemoved.contains(row.localId))
            continue;
        m_chat->emitMessageDirect(row.chatId, row.body, row.localId, row.replyToId);
        auto remove = [db = m_database, localId = row.localId] {
            SqliteStatement del =
                db->prepare(QStringLiteral("DELETE FROM pending_messages WHERE local_id = ?1"));
            del.bindText(1, localId);
            return runWrite(*db, del, "delete");
        };
        const WriteOutcome outcome = co_await m_worker.run(std::move(remove));
        if (!self)
            co_return;
        m_rowCount = outcome.rowsLeft;
        if (!outcome.ok) {
            // Sent, but still stored: it must not go out again with the next drain, nor hold the
            // texts behind it. The drain stops here; the next one goes on after it.
            m_sentNotRemoved.insert(row.localId);
            qDebug().noquote() << "[OfflineQueue] a sent text could not be removed; it is not sent again:"
                               << row.localId;
            co_return;
        }
        emit onSent(row.localId);
    }
}

QCoro::Task<bool> OfflineQueueService::purgeAll()
{
    if (!m_open)
        co_return true;
    QPointer<OfflineQueueService> self(this);
    ++m_purgeGeneration;
    auto job = [db = m_database] {
        SqliteStatement purge = db->prepare(QStringLiteral("DELETE FROM pending_messages"));
        return runWrite(*db, purge, "purge");
    };
    const WriteOutcome outcome = co_await m_worker.run(std::move(job));
    if (!self)
        co_return false;
    m_rowCount = outcome.rowsLeft;
    if (outcome.ok)
        m_sentNotRemoved.clear();
    co_return outcome.ok;
}

bool OfflineQueueService::holdsTexts() const
{
    return m_draining || m_rowCount - m_sentNotRemoved.size() + m_enqueuesInFlight > 0;
}

void OfflineQueueService::scheduleDrain()
{
    // Right after the current step of the event loop, not awaited.
    QTimer::singleShot(0, this, [this] { tryDrain(); });
}
