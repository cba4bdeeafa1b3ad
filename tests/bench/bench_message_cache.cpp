// Measures the message cache against the same work done with bare SQLite calls in this process:
// writing 10,000 messages in one batch, and reading the newest 50 messages of one chat from a
// cache of 100,000. Each figure is the median of several runs.
// Usage: bench_message_cache [folder for the database files]

#include "models/chat_message.h"
#include "services/store/database/database_worker.h"
#include "services/store/database/sqlite_database.h"
#include "services/store/message_cache_schema.h"
#include "services/store/message_cache_service.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// Used twice: as the size of the timed write batch, and as the step for filling the read cache,
// which takes 100,000 / 10,000 = 10 batches.
constexpr int writeCount = 10'000;
constexpr int cacheSize = 100'000;
// Messages go to chats round-robin by index % 100, so each chat holds 1,000 of the 100,000 cached
// messages; chat-42 gets indexes 42, 142, 242 and so on.
constexpr int chatCount = 100;
// Both counts feed median(); with 5 runs the median is the third-fastest write.
constexpr int writeRuns = 5;
constexpr int readRuns = 200;

// Builds a message that depends only on its index, so both sides write identical rows. The id is
// zero-padded to eight digits (index 42 gives "msg-00000042"), so ids sort as text in numeric
// order.
ChatMessage benchMessage(int index)
{
    ChatMessage m;
    m.id = QStringLiteral("msg-%1").arg(index, 8, 10, QLatin1Char('0'));
    m.chatId = QStringLiteral("chat-%1").arg(index % chatCount);
    m.senderId = QStringLiteral("3b8e5f0a-7c21-4d9e-8f36-1a2b3c4d5e6f");
    m.senderName = QStringLiteral("Alice");
    m.body = QStringLiteral("Moin! Heute Abend Konzert im Keller, wer kommt mit? 🤘 #%1").arg(index);
    // One message a second, with microseconds on every third.
    m.createdAt = UtcTime::fromMicrosecondsSinceEpoch(1'714'564'800'000'000 + qint64(index) * 1'000'000 +
                                                      (index % 3 == 0 ? 123'456 : 0));
    m.createdAtFromServer = true;
    // Every fifth message carries two reactions, so the reactions JSON column is not always an
    // empty object.
    if (index % 5 == 0) {
        m.reactions.set(QStringLiteral("🍺"), 2);
        m.reactions.set(QStringLiteral("🤘"), 1);
    }
    // Every seventh message replies to the message with the index just before it.
    if (index % 7 == 0)
        m.replyToId = QStringLiteral("msg-%1").arg(index - 1, 8, 10, QLatin1Char('0'));
    return m;
}

// Returns the messages with indexes first through first + count - 1; reserving up front keeps the
// list from regrowing while appending.
QList<ChatMessage> benchMessages(int first, int count)
{
    QList<ChatMessage> messages;
    messages.reserve(count);
    for (int i = first; i < first + count; ++i)
        messages.append(benchMessage(i));
    return messages;
}

// Takes the list by value so sorting leaves the caller's figures alone. It needs at least one
// value. For an odd count it picks the middle one; for an even count it picks the upper of the two
// middle ones, for example index 100 of 200 reads.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

// Only the time inside work() is counted, in nanoseconds converted to milliseconds; for example,
// 1,500,000 ns becomes 1.5.
double elapsedMs(const std::function<void()> &work)
{
    QElapsedTimer clock;
    clock.start();
    work();
    return double(clock.nsecsElapsed()) / 1e6;
}

// --- the bare side: the sqlite3 C API, the same statements and conversions ---------------------

sqlite3 *openBare(const QString &path)
{
    // Opens the file, or creates it, and switches it to write-ahead logging before it returns the
    // connection.
    sqlite3 *db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    return db;
}

// SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because the UTF-8 buffer is
// destroyed when this function returns.
void bindText(sqlite3_stmt *statement, int position, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    sqlite3_bind_text(statement, position, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

void bindOptional(sqlite3_stmt *statement, int position, const std::optional<QString> &text)
{
    if (text)
        bindText(statement, position, *text);
    else
        sqlite3_bind_null(statement, position);
}

// Writes the whole batch in one transaction. BEGIN IMMEDIATE takes the write lock before the first
// row. The statement is prepared once and reused for every row, and INSERT OR REPLACE lets a
// repeated id overwrite the earlier row.
void bareWrite(sqlite3 *db, const QList<ChatMessage> &messages)
{
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_stmt *insert = nullptr;
    sqlite3_prepare_v2(
        db,
        "INSERT OR REPLACE INTO cached_messages (id, chat_id, sender_id, sender_name, "
        "sender_avatar_url, body, type, created_at, reply_to_id, reply_body, reply_sender_name, "
        "reactions, my_reaction, deleted_state, edited_at, media_url, file_name, file_size, "
        "media_width, media_height, media_preview_base64) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, "
        "?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20, ?21)",
        -1, &insert, nullptr);
    for (const ChatMessage &m : messages) {
        bindText(insert, 1, m.id);
        bindText(insert, 2, m.chatId);
        bindText(insert, 3, m.senderId);
        bindText(insert, 4, m.senderName);
        bindOptional(insert, 5, m.senderAvatarUrl);
        bindText(insert, 6, m.body);
        bindText(insert, 7, m.type);
        bindText(insert, 8, m.createdAt.toIsoString());
        bindOptional(insert, 9, m.replyToId);
        // No shown message sets a reply body or reply sender, so columns 10 and 11, like 13 to 21,
        // are bound as NULL.
        sqlite3_bind_null(insert, 10);
        sqlite3_bind_null(insert, 11);
        // Reactions are stored as a compact JSON object of emoji to count; a message without
        // reactions stores "{}".
        QJsonObject reactions;
        for (const ReactionCounts::Entry &entry : m.reactions.entries())
            reactions.insert(entry.emoji, entry.count);
        bindText(insert, 12, QString::fromUtf8(QJsonDocument(reactions).toJson(QJsonDocument::Compact)));
        for (int column = 13; column <= 21; ++column)
            sqlite3_bind_null(insert, column);
        sqlite3_step(insert);
        // Resetting and clearing the bindings ensures that the next row starts with no values left
        // over from this one.
        sqlite3_reset(insert);
        sqlite3_clear_bindings(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

// Reads by byte count instead of up to a terminator. A NULL column gives a null QString.
QString columnText(sqlite3_stmt *statement, int column)
{
    const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
    return data ? QString::fromUtf8(data, sqlite3_column_bytes(statement, column)) : QString();
}

// Keeps NULL apart from empty text, which columnText would merge.
std::optional<QString> columnOptional(sqlite3_stmt *statement, int column)
{
    if (sqlite3_column_type(statement, column) == SQLITE_NULL)
        return std::nullopt;
    return columnText(statement, column);
}

// Fetches the 50 newest rows of one chat by created_at in descending order, then reverses them so
// the caller gets them oldest first. created_at is compared as the stored ISO text.
QList<ChatMessage> bareRead(sqlite3 *db, const QString &chatId)
{
    sqlite3_stmt *select = nullptr;
    sqlite3_prepare_v2(
        db,
        "SELECT id, chat_id, sender_id, sender_name, sender_avatar_url, body, type, created_at, "
        "reply_to_id, reply_body, reply_sender_name, reactions, my_reaction, deleted_state, "
        "edited_at, media_url, file_name, file_size, media_width, media_height, "
        "media_preview_base64 FROM cached_messages WHERE chat_id = ?1 AND id <> '' "
        "ORDER BY created_at DESC LIMIT 50",
        -1, &select, nullptr);
    bindText(select, 1, chatId);
    QList<ChatMessage> messages;
    while (sqlite3_step(select) == SQLITE_ROW) {
        ChatMessage m;
        m.id = columnText(select, 0);
        m.chatId = columnText(select, 1);
        m.senderId = columnText(select, 2);
        m.senderName = columnText(select, 3);
        m.senderAvatarUrl = columnOptional(select, 4);
        m.body = columnText(select, 5);
        m.type = columnText(select, 6);
        const std::optional<UtcTime> createdAt = UtcTime::parse(columnText(select, 7));
        // An unparsable time falls back to now, and createdAtFromServer then records that the
        // stored time was not used.
        m.createdAt = createdAt.value_or(UtcTime::now());
        m.createdAtFromServer = createdAt.has_value();
        m.replyToId = columnOptional(select, 8);
        m.replyBody = columnText(select, 9);
        m.replySenderName = columnText(select, 10);
        const QJsonObject reactions = QJsonDocument::fromJson(columnText(select, 11).toUtf8()).object();
        for (auto it = reactions.begin(); it != reactions.end(); ++it)
            m.reactions.set(it.key(), it.value().toInteger());
        m.myReaction = columnOptional(select, 12);
        m.deletedState = columnOptional(select, 13);
        if (const std::optional<QString> edited = columnOptional(select, 14))
            m.editedAt = UtcTime::parse(*edited);
        m.mediaUrl = columnOptional(select, 15);
        m.fileName = columnText(select, 16);
        messages.append(std::move(m));
    }
    sqlite3_finalize(select);
    // For example, with 1,000 rows in chat-42 the query yields indexes 99,942 down to 95,042, and
    // after the reverse the list runs upward from 95,042.
    std::reverse(messages.begin(), messages.end());
    return messages;
}

// A cache file at the current version, empty.
QString freshCache(const QDir &folder, const QString &name)
{
    // The database and its WAL and SHM side files are removed so that nothing from an earlier run
    // carries over. The schema then creates the tables, and any outcome other than Opened aborts
    // the benchmark.
    const QString path = folder.filePath(name);
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(path + suffix);
    SqliteDatabase db;
    if (MessageCacheSchema::open(db, path) != MessageCacheSchema::Outcome::Opened)
        qFatal("cannot create %s", qPrintable(path));
    return path;
}

void report(const char *what, double service, double bare)
{
    // A ratio above 1 means the service was slower; for example, 12 ms against 8 ms prints 1.50.
    std::printf("%-48s service %9.3f ms   bare SQLite %9.3f ms   ratio %.2f\n", what, service, bare,
                service / bare);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir temporary;
    // The first argument chooses the folder; without one the files go into the temporary
    // directory, which exists either way.
    const QDir folder(app.arguments().size() > 1 ? app.arguments().at(1) : temporary.path());
    DatabaseWorker &worker = DatabaseWorker::instance();

    // Writing: each run starts from an empty file; the two sides take turns going first.
    const QList<ChatMessage> batch = benchMessages(0, writeCount);
    QList<double> serviceWrites;
    QList<double> bareWrites;
    // Only upsertMessages is timed; creating the file and calling init() are not. The inner scope
    // destroys the service first, and then waitForIdle lets the database thread finish before the
    // bare side runs.
    const auto serviceWrite = [&] {
        {
            MessageCacheService cache(freshCache(folder, QStringLiteral("service-write.db")), worker);
            QCoro::waitFor(cache.init());
            serviceWrites.append(elapsedMs([&] {
                if (!QCoro::waitFor(cache.upsertMessages(batch)))
                    qFatal("service write failed");
            }));
        }
        worker.waitForIdle();
    };
    // Opening and closing the connection stay outside the timed part, matching the service side.
    const auto plainWrite = [&] {
        sqlite3 *db = openBare(freshCache(folder, QStringLiteral("bare-write.db")));
        bareWrites.append(elapsedMs([&] { bareWrite(db, batch); }));
        sqlite3_close_v2(db);
    };
    // The two sides alternate which one runs first, so neither always follows the other.
    for (int run = 0; run < writeRuns; ++run) {
        if (run % 2 == 0) {
            serviceWrite();
            plainWrite();
        } else {
            plainWrite();
            serviceWrite();
        }
    }

    // Reading: one cache of 100,000 messages in 100 chats; every side reads the same file. The bare
    // reads run on this thread and, like the service's, on the database thread.
    const QString readPath = freshCache(folder, QStringLiteral("read.db"));
    {
        // Fills the shared read file with bare batches of indexes 0 to 99,999 before any reader
        // opens it.
        sqlite3 *db = openBare(readPath);
        for (int first = 0; first < cacheSize; first += writeCount)
            bareWrite(db, benchMessages(first, writeCount));
        sqlite3_close_v2(db);
    }
    const QString chatId = QStringLiteral("chat-42");
    // The service and the bare connection open the same file, so both read identical rows.
    MessageCacheService cache(readPath, worker);
    QCoro::waitFor(cache.init());
    sqlite3 *bare = openBare(readPath);
    QList<double> reads[3];
    // Reader 0 is the service, reader 1 is a bare read on this thread, and reader 2 is the same
    // bare read sent through worker.run to the database thread.
    const std::function<qsizetype()> readers[3] = {
        [&] { return QCoro::waitFor(cache.getMessages(chatId)).value().size(); },
        [&] { return bareRead(bare, chatId).size(); },
        [&] {
            // The job captures the connection pointer and the chat id by value, so it does not
            // depend on this lambda's frame.
            auto job = [bare, chatId] { return bareRead(bare, chatId); };
            return QCoro::waitFor(worker.run(job)).size();
        },
    };
    for (int run = 0; run < readRuns; ++run) {
        for (int turn = 0; turn < 3; ++turn) {
            // The starting reader rotates: run 0 goes 0, 1, 2; run 1 goes 1, 2, 0; run 2 goes 2,
            // 0, 1.
            const int reader = (run + turn) % 3;
            qsizetype rows = 0;
            reads[reader].append(elapsedMs([&] { rows = readers[reader](); }));
            // Chat-42 holds 1,000 rows, so every reader must return exactly the limit of 50.
            if (rows != 50)
                qFatal("expected 50 rows, got %lld", qint64(rows));
        }
    }
    sqlite3_close_v2(bare);

    std::printf("message cache benchmark (median of %d writes, %d reads)\n", writeRuns, readRuns);
    report("upsertMessages, 10,000 messages", median(serviceWrites), median(bareWrites));
    // Both reading lines divide the service figure, reads[0], by a bare figure: first the figure
    // from this thread, then the figure from the database thread.
    report("getMessages, newest 50 of 100,000", median(reads[0]), median(reads[1]));
    report("  the same, bare SQLite on the database thread", median(reads[0]), median(reads[2]));
    return 0;
}
