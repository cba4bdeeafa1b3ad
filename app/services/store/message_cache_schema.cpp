/*
 * Opens the message cache database and brings it to the current layout. `MessageCacheSchema::open`
 * calls `openCurrent`, which opens the file and reads its user version. A newer version is
 * refused; an older one runs `upgrade` inside one transaction, and rows with an empty id are then
 * deleted. `upgrade` creates missing tables and runs each step whose version is above the starting
 * one, then writes the new version number. When a refusal is not due to passing circumstances,
 * `open` moves the file and its journal files aside with `moveAside` and tries once more on a
 * fresh file.
 */
#include "services/store/message_cache_schema.h"

#include "services/store/database/sqlite_database.h"

#include <QDebug>
#include <QFile>
#include <QStringList>

#include <optional>

namespace {

// Table and column names below are fixed texts of this file, never outside input.

bool createMessagesTable(SqliteDatabase &db)
{
    // The table and its (chat_id, created_at) index are created together. The index matches the
    // per-chat queries that filter on chat_id and order by created_at.
    return db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS cached_messages ("
                                  "id TEXT PRIMARY KEY, "
                                  "chat_id TEXT NOT NULL, "
                                  "sender_id TEXT NOT NULL, "
                                  "sender_name TEXT NOT NULL, "
                                  "sender_avatar_url TEXT, "
                                  "body TEXT NOT NULL, "
                                  "type TEXT NOT NULL, "
                                  "created_at TEXT NOT NULL, "
                                  "reply_to_id TEXT, "
                                  "reply_body TEXT, "
                                  "reply_sender_name TEXT, "
                                  "reactions TEXT DEFAULT '{}', "
                                  "my_reaction TEXT, "
                                  "deleted_state TEXT, "
                                  "edited_at TEXT, "
                                  "media_url TEXT, "
                                  "file_name TEXT, "
                                  "file_size INTEGER, "
                                  "media_width INTEGER, "
                                  "media_height INTEGER, "
                                  "media_preview_base64 TEXT)")) &&
           db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_cache_chat_created "
                                  "ON cached_messages (chat_id, created_at)"));
}

bool createCursorTable(SqliteDatabase &db)
{
    // One row per chat, keyed by chat_id; last_synced_at holds the cursor text exactly as it was
    // written.
    return db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS chat_cursor ("
                                  "chat_id TEXT PRIMARY KEY, last_synced_at TEXT NOT NULL)"));
}

// One text with the table name filled in, so `createRoomsTable` and the copy made in
// `rebuildRoomsTable` get the same nine columns.
QString roomsTableSql(const QString &name)
{
    return QStringLiteral("CREATE TABLE IF NOT EXISTS %1 ("
                          "id TEXT PRIMARY KEY, "
                          "type TEXT NOT NULL, "
                          "name TEXT, "
                          "partner_id TEXT, "
                          "avatar_url TEXT, "
                          "unread_count INTEGER DEFAULT 0, "
                          "my_role TEXT DEFAULT 'member', "
                          "is_superadmin INTEGER DEFAULT 0, "
                          "event_id TEXT)")
        .arg(name);
}

bool createRoomsTable(SqliteDatabase &db)
{
    // IF NOT EXISTS leaves an existing table of an older layout as it is; `rebuildRoomsTable` is
    // what brings such a table to this layout.
    return db.exec(roomsTableSql(QStringLiteral("cached_rooms")));
}

// Copies every room into a table of the current layout; a column the old table lacks gets its
// default, and the one NOT NULL column its fallback.
bool rebuildRoomsTable(SqliteDatabase &db)
{
    const QString rooms = QStringLiteral("cached_rooms");
    const QString rebuilt = QStringLiteral("cached_rooms_v3");
    // An earlier run that stopped between dropping the old table and renaming the copy.
    if (!db.hasTable(rooms) && db.hasTable(rebuilt) &&
        !db.exec(QStringLiteral("ALTER TABLE cached_rooms_v3 RENAME TO cached_rooms")))
        return false;
    // A leftover copy from an earlier run is dropped before a copy of the current layout is
    // created, so the copy below always starts empty.
    if (!db.exec(QStringLiteral("DROP TABLE IF EXISTS cached_rooms_v3")) || !db.exec(roomsTableSql(rebuilt)))
        return false;
    // Without an old table, the empty copy simply becomes `cached_rooms` by the rename at the end.
    if (db.hasTable(rooms)) {
        struct Column
        {
            const char *name;
            const char *fallback;
        };
        // Each column has a SQL literal that is used when the old table lacks that column; `type`
        // is the NOT NULL column, so it falls back to 'direct'.
        static constexpr Column columns[] = {
            {"id", "NULL"},          {"type", "'direct'"},   {"name", "NULL"},
            {"partner_id", "NULL"},  {"avatar_url", "NULL"}, {"unread_count", "0"},
            {"my_role", "'member'"}, {"is_superadmin", "0"}, {"event_id", "NULL"},
        };
        QStringList names;
        QStringList values;
        for (const Column &column : columns) {
            const QString name = QString::fromLatin1(column.name);
            names.append(name);
            // Example: for an old table that has `type` but no `event_id`, `names` ends with
            // "type, ..., event_id" and `values` holds "COALESCE(type, 'direct')" and "NULL" at
            // those two positions.
            if (!db.hasColumn(rooms, name))
                values.append(QString::fromLatin1(column.fallback));
            else if (name == QLatin1StringView("type"))
                values.append(QStringLiteral("COALESCE(type, 'direct')"));
            else
                values.append(name);
        }
        // Rows with a NULL id are skipped, and INSERT OR REPLACE keeps one row per id. The old
        // table is dropped only after the copy succeeded.
        if (!db.exec(QStringLiteral("INSERT OR REPLACE INTO cached_rooms_v3 (%1) SELECT %2 FROM cached_rooms "
                                    "WHERE id IS NOT NULL")
                         .arg(names.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")))) ||
            !db.exec(QStringLiteral("DROP TABLE cached_rooms")))
            return false;
    }
    return db.exec(QStringLiteral("ALTER TABLE cached_rooms_v3 RENAME TO cached_rooms"));
}

// Adds each listed column to `cached_messages` only when it is missing, so a step that already ran
// does not fail on a column that exists. Stops at the first ALTER that fails.
bool addMissingColumns(SqliteDatabase &db,
                       std::initializer_list<std::pair<const char *, const char *>> columns)
{
    const QString table = QStringLiteral("cached_messages");
    for (const auto &[name, type] : columns) {
        const QString column = QString::fromLatin1(name);
        if (!db.hasColumn(table, column) &&
            !db.exec(QStringLiteral("ALTER TABLE cached_messages ADD COLUMN %1 %2")
                         .arg(column, QString::fromLatin1(type))))
            return false;
    }
    return true;
}

// Every step checks before it changes, so a file that an interrupted run left half done (or a
// new, empty one) comes out the same.
bool upgrade(SqliteDatabase &db, int from)
{
    // These two tables are created on every upgrade; IF NOT EXISTS makes this harmless for files
    // that already have them.
    if (!createMessagesTable(db) || !createCursorTable(db))
        return false;
    if (from < 2 && !createRoomsTable(db))
        return false;
    // A new file (from 0) first gets the rooms table at the step above; the rebuild then just
    // renames an empty copy into place.
    if (from < 3 && !rebuildRoomsTable(db))
        return false;
    // Example: from 4, only the cursor deletion and the media size columns run after the table
    // creators; from 6, `upgrade` is not called at all.
    if (from < 4 &&
        !addMissingColumns(db, {{"media_url", "TEXT"}, {"file_name", "TEXT"}, {"file_size", "INTEGER"}}))
        return false;
    // Cursors of older versions may point past messages that were never stored: sync afresh.
    if (from < 5 && !db.exec(QStringLiteral("DELETE FROM chat_cursor")))
        return false;
    if (from < 6 &&
        !addMissingColumns(
            db, {{"media_width", "INTEGER"}, {"media_height", "INTEGER"}, {"media_preview_base64", "TEXT"}}))
        return false;
    // The last `createRoomsTable` restores a rooms table missing from a file at version 3 or
    // later. The version is written as the final step of the same transaction as the changes.
    return createRoomsTable(db) && db.setUserVersion(MessageCacheSchema::version);
}

struct Refusal
{
    QString problem;
    // Said by the circumstances, not by the file: keep it.
    bool forNow = false;
};

// Returns no value when the database is open and current, otherwise the reason. Every refusal
// after a successful open closes the database, through `fail` or directly.
std::optional<Refusal> openCurrent(SqliteDatabase &db, const QString &path)
{
    const auto fail = [&db](const QString &text) {
        const Refusal refusal{text, db.failedForNow()};
        db.close();
        return std::optional<Refusal>(refusal);
    };
    // The file did not open, so there is nothing to close.
    if (!db.open(path))
        return Refusal{db.errorText(), db.failedForNow()};
    const int version = db.userVersion();
    // A negative version means the version could not be read.
    if (version < 0)
        return fail(db.errorText());
    if (version > MessageCacheSchema::version) {
        db.close();
        // `forNow` stays false, so `open` moves a newer file aside rather than keeping it.
        return Refusal{QStringLiteral("written by a newer version (%1)").arg(version)};
    }
    if (version < MessageCacheSchema::version) {
        if (!db.transaction([&db, version] { return upgrade(db, version); }))
            return fail(
                QStringLiteral("upgrade from version %1 failed: %2").arg(version).arg(db.errorText()));
        // Version 0 is a new file, so only a real upgrade is logged.
        if (version > 0)
            qDebug() << "[MessageCache] upgraded from version" << version;
    }
    // Runs on every open, not only after an upgrade.
    if (!db.exec(QStringLiteral("DELETE FROM cached_messages WHERE id = ''")))
        return fail(db.errorText());
    return std::nullopt;
}

// Keeps one copy of a cache that could not be used, with its journal files, next to it.
void moveAside(const QString &path)
{
    // Only one aside copy is kept: the previous ".broken" file of each suffix is removed before
    // the new one takes its name.
    const QString aside = path + QStringLiteral(".broken");
    for (const QString &suffix :
         {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")}) {
        QFile::remove(aside + suffix);
        // A file that cannot be renamed is removed, so the second try in `open` still starts from
        // no file.
        if (QFile::exists(path + suffix) && !QFile::rename(path + suffix, aside + suffix))
            QFile::remove(path + suffix);
    }
}

} // namespace

MessageCacheSchema::Outcome MessageCacheSchema::open(SqliteDatabase &db, const QString &path)
{
    if (path.isEmpty()) {
        qDebug() << "[MessageCache] no data folder to keep the cache in";
        return Outcome::Failed;
    }
    std::optional<Refusal> refusal = openCurrent(db, path);
    if (!refusal)
        return Outcome::Opened;
    // A refusal due to the circumstances keeps the file and is not retried now; `init` marks the
    // cache unavailable.
    if (refusal->forNow) {
        qDebug().noquote() << "[MessageCache] cannot use" << path
                           << "now (" + refusal->problem +
                                  "); running without the cache until the next start, the file is kept";
        return Outcome::Unavailable;
    }
    qDebug().noquote() << "[MessageCache] cannot use" << path
                       << "(" + refusal->problem + "), moving it aside";
    moveAside(path);
    // The path now holds no file, so this try creates and sets up a fresh cache. If it fails too,
    // `forNow` decides between Unavailable and Failed.
    refusal = openCurrent(db, path);
    if (!refusal)
        return Outcome::Opened;
    qDebug().noquote() << "[MessageCache] cannot create" << path << ":" << refusal->problem;
    return refusal->forNow ? Outcome::Unavailable : Outcome::Failed;
}
