#pragma once

#include "models/chat_message.h"
#include "models/chat_room.h"

#include <QString>

class SqliteStatement;

// How messages and rooms are written to and read from the cache's rows.
namespace MessageCacheRows {

// The 21 columns of `cached_messages` in table order, for INSERT and SELECT lists.
QString messageColumns();
// "?1, ?2, ..., ?21", matching `messageColumns()`.
QString messagePlaceholders();
// Binds a message to ?1..?21: times as UTC time text, reactions as a JSON object, the rest as is.
void bindMessage(SqliteStatement &statement, const ChatMessage &message);
// Reads a row selected with `messageColumns()`.
ChatMessage messageFromRow(const SqliteStatement &row);

// A stored reactions text: anything but a JSON object of numbers reads as no reactions.
ReactionCounts parseStoredReactions(const QString &text);

// The 9 columns of `cached_rooms` in table order.
QString roomColumns();
void bindRoom(SqliteStatement &statement, const ChatRoom &room);
// A room row read with `roomColumns()`; the last message is not part of it.
ChatRoom roomFromRow(const SqliteStatement &row);

} // namespace MessageCacheRows
