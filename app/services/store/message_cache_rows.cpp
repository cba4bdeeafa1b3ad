/*
 * Maps ChatMessage and ChatRoom values to and from rows of the cache tables. The column lists,
 * bind functions and row readers must share one order. bindMessage fills ?1 to ?21 in the order of
 * messageColumns, and messageFromRow reads columns 0 to 20 in that same order, so a SELECT must
 * list messageColumns unchanged; rooms follow the same rule with nine columns. Absent optional
 * fields are stored as NULL, reactions as compact JSON, and times as ISO text; names and bodies
 * read back pass through sanitizeUtf16.
 */
#include "services/store/message_cache_rows.h"

#include "services/store/database/sqlite_statement.h"
#include "utils/json_fields.h"
#include "utils/utf16_repair.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

// NULL for an empty text: what the server leaves out is stored as missing.
QVariant textOrNull(const QString &text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

template <typename T> QVariant optionalValue(const std::optional<T> &value)
{
    // An empty optional binds NULL; a set one binds with its own type, so a qint64 goes through
    // bindInt and a QString as text.
    return value ? QVariant::fromValue(*value) : QVariant();
}

std::optional<QString> optionalText(const SqliteStatement &row, int column)
{
    // Only NULL gives an empty optional; an empty stored string comes back as a present empty
    // text.
    return row.isNull(column) ? std::nullopt : std::optional(row.text(column));
}

std::optional<qint64> optionalInteger(const SqliteStatement &row, int column)
{
    return row.isNull(column) ? std::nullopt : std::optional(row.integer(column));
}

QString reactionsJson(const ReactionCounts &reactions)
{
    QJsonObject object;
    // Each emoji becomes a key with its count, e.g. counts a=2 and b=1 store as {"a":2,"b":1}.
    for (const ReactionCounts::Entry &entry : reactions.entries())
        object.insert(entry.emoji, entry.count);
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace

QString MessageCacheRows::messageColumns()
{
    return QStringLiteral(
        "id, chat_id, sender_id, sender_name, sender_avatar_url, body, type, created_at, "
        "reply_to_id, reply_body, reply_sender_name, reactions, my_reaction, deleted_state, "
        "edited_at, media_url, file_name, file_size, media_width, media_height, "
        "media_preview_base64");
}

QString MessageCacheRows::messagePlaceholders()
{
    // Twenty-one numbered placeholders, one for each column of messageColumns in order.
    return QStringLiteral("?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, "
                          "?19, ?20, ?21");
}

void MessageCacheRows::bindMessage(SqliteStatement &statement, const ChatMessage &message)
{
    // Position n here matches column n-1 in messageFromRow. A new column needs messageColumns,
    // messagePlaceholders, this chain and the reader changed together.
    statement.bindText(1, message.id)
        .bindText(2, message.chatId)
        .bindText(3, message.senderId)
        .bindText(4, message.senderName)
        .bind(5, optionalValue(message.senderAvatarUrl))
        .bindText(6, message.body)
        .bindText(7, message.type)
        .bindText(8, message.createdAt.toIsoString())
        .bind(9, optionalValue(message.replyToId))
        .bind(10, textOrNull(message.replyBody))
        .bind(11, textOrNull(message.replySenderName))
        .bindText(12, reactionsJson(message.reactions))
        .bind(13, optionalValue(message.myReaction))
        .bind(14, optionalValue(message.deletedState))
        .bind(15, message.editedAt ? QVariant(message.editedAt->toIsoString()) : QVariant())
        .bind(16, optionalValue(message.mediaUrl))
        .bind(17, textOrNull(message.fileName))
        .bind(18, optionalValue(message.fileSize))
        .bind(19, optionalValue(message.mediaWidth))
        .bind(20, optionalValue(message.mediaHeight))
        .bind(21, optionalValue(message.mediaPreviewBase64));
}

ChatMessage MessageCacheRows::messageFromRow(const SqliteStatement &row)
{
    ChatMessage message;
    message.id = row.text(0);
    message.chatId = row.text(1);
    message.senderId = row.text(2);
    message.senderName = sanitizeUtf16(row.text(3));
    message.senderAvatarUrl = optionalText(row, 4);
    message.body = sanitizeUtf16(row.text(5));
    message.type = sanitizeUtf16(row.text(6));
    // Only the writers' own UTC text is expected; anything else reads like a message without a
    // server time.
    const std::optional<UtcTime> createdAt = UtcTime::parse(row.text(7));
    message.createdAt = createdAt.value_or(UtcTime::now());
    // This flag is what lets the fallback time be told apart from a stored one.
    message.createdAtFromServer = createdAt.has_value();
    message.replyToId = optionalText(row, 8);
    // NULL reply and file-name columns read as empty strings, the same state textOrNull stored
    // them from.
    message.replyBody = sanitizeUtf16(row.text(9));
    message.replySenderName = sanitizeUtf16(row.text(10));
    message.reactions = parseStoredReactions(row.text(11));
    message.myReaction = optionalText(row, 12);
    message.deletedState = optionalText(row, 13);
    if (!row.isNull(14))
        message.editedAt = UtcTime::parse(row.text(14));
    message.mediaUrl = optionalText(row, 15);
    message.fileName = sanitizeUtf16(row.text(16));
    message.fileSize = optionalInteger(row, 17);
    message.mediaWidth = optionalInteger(row, 18);
    message.mediaHeight = optionalInteger(row, 19);
    message.mediaPreviewBase64 = optionalText(row, 20);
    return message;
}

ReactionCounts MessageCacheRows::parseStoredReactions(const QString &text)
{
    // Empty or non-object text gives no reactions.
    if (text.isEmpty())
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (!document.isObject())
        return {};
    ReactionCounts counts;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        // One count that is not a whole number drops every reaction, not just that one, e.g.
        // {"a":2,"b":1.5} reads as empty.
        const std::optional<qint64> count = jsonWholeNumber(it.value());
        if (!count)
            return {};
        counts.set(it.key(), *count);
    }
    return counts;
}

QString MessageCacheRows::roomColumns()
{
    return QStringLiteral(
        "id, type, name, partner_id, avatar_url, unread_count, my_role, is_superadmin, event_id");
}

void MessageCacheRows::bindRoom(SqliteStatement &statement, const ChatRoom &room)
{
    // Positions 1 to 9 follow roomColumns, and the superadmin flag is stored as 1 or 0.
    statement.bindText(1, room.id)
        .bindText(2, room.type)
        .bindText(3, room.name)
        .bind(4, optionalValue(room.partnerId))
        .bind(5, optionalValue(room.avatarUrl))
        .bindInt(6, room.unreadCount)
        .bindText(7, room.myRole)
        .bindInt(8, room.isSuperadmin ? 1 : 0)
        .bind(9, optionalValue(room.eventId));
}

ChatRoom MessageCacheRows::roomFromRow(const SqliteStatement &row)
{
    ChatRoom room;
    room.id = row.text(0);
    room.type = row.text(1);
    room.name = sanitizeUtf16(row.text(2));
    room.partnerId = optionalText(row, 3);
    room.avatarUrl = optionalText(row, 4);
    room.unreadCount = row.integer(5); // NULL reads as 0
    // A missing role reads as "member".
    room.myRole = row.isNull(6) ? QStringLiteral("member") : row.text(6);
    // Only a stored 1 counts as superadmin; NULL or any other number is false.
    room.isSuperadmin = !row.isNull(7) && row.integer(7) == 1;
    room.eventId = optionalText(row, 8);
    return room;
}
