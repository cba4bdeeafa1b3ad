#pragma once

#include <QString>

class SqliteDatabase;

// The layout of "message_cache.db" and the way an older file reaches it.
namespace MessageCacheSchema {

inline constexpr int version = 6;

// Opens the cache at `path`, creating or upgrading it (one transaction, safe to repeat), and drops
// rows whose id is empty. A file that cannot be opened or upgraded, or that comes from a newer
// version, is moved aside (one such copy is kept) and a fresh cache takes its place: it holds
// nothing that the server cannot send again. False only when not even a fresh file can be made.
bool open(SqliteDatabase &db, const QString &path);

} // namespace MessageCacheSchema
