#pragma once

#include <QString>

class SqliteDatabase;

// The layout of "message_cache.db" and the way an older file reaches it.
namespace MessageCacheSchema {

inline constexpr int version = 6;

enum class Outcome {
    Opened,
    // Another process holds the file past the busy time-out, the disk is full or the file is out
    // of reach: it is kept, and the program runs without the cache.
    Unavailable,
    // No data folder, or not even a fresh file could be made.
    Failed,
};

// Opens the cache at `path`, creating or upgrading it (one transaction, safe to repeat), and drops
// rows whose id is empty. A file that is no database, is damaged or comes from a newer version
// is moved aside (one such copy is kept) and a fresh cache takes its place: it holds nothing that
// the server cannot send again.
Outcome open(SqliteDatabase &db, const QString &path);

} // namespace MessageCacheSchema
