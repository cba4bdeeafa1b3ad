/*
 * Turns a server JSON object into a ChatMessage and makes changed copies of one. fromJson reads
 * every field through one JsonFields reader, often under both camel-case and snake-case keys, and
 * repairs shown texts with sanitizeUtf16. When no creation time arrives it uses the moment of
 * reading and clears createdAtFromServer. Reactions come in a list form and a map form that
 * parseReactions both reads; a count of the wrong kind fails the whole message.
 */
#include "models/chat_message.h"

#include "utils/json_fields.h"
#include "utils/remote_image_url.h"
#include "utils/utf16_repair.h"

#include <QJsonArray>

namespace {

// Chat times travel as UTC text; one without a zone is UTC too. Reads nothing from non-strings.
std::optional<UtcTime> readChatTime(JsonFields &fields, JsonFields::Keys keys)
{
    // An empty text is treated like a missing one, so "" gives no time.
    const std::optional<QString> text = fields.optionalString(keys);
    if (!text || text->isEmpty())
        return std::nullopt;
    return UtcTime::parse(*text);
}

} // namespace

std::optional<ChatMessage> ChatMessage::fromJson(const QJsonObject &json, QString *error)
{
    JsonFields fields(json);
    ChatMessage message;
    message.id = fields.string({"id"});
    message.chatId = fields.string({"chatId", "chat_id"});
    message.senderId = fields.string({"senderId", "sender_id"});
    message.senderName = sanitizeUtf16(fields.optionalTextForm({"senderName", "sender_name"}));
    message.senderAvatarUrl = normalizeRemoteImageUrl(fields.optionalTextForm({"senderAvatarUrl"}));
    message.body = sanitizeUtf16(fields.optionalTextForm({"body"}));
    message.type = sanitizeUtf16(fields.textForm({"type"}, MessageType::text));
    const std::optional<UtcTime> createdAt = readChatTime(fields, {"createdAt", "created_at"});
    // Without a server time the message is stamped now, and the flag below records that the stamp
    // is local.
    message.createdAt = createdAt.value_or(UtcTime::now());
    message.createdAtFromServer = createdAt.has_value();
    message.replyToId = fields.optionalTextForm({"replyToId"});
    message.replyBody = sanitizeUtf16(fields.optionalTextForm({"replyBody"}));
    message.replySenderName = sanitizeUtf16(fields.optionalTextForm({"replySenderName"}));
    // The value reaches parseReactions as it stands, and that function handles every shape. Only
    // its none result, for a bad count, marks the message as failed.
    const std::optional<ReactionCounts> reactions = parseReactions(fields.first({"reactions"}));
    if (!reactions)
        fields.fail(QStringLiteral("\"reactions\" holds a count that is not a number"));
    // After a failure an empty count set is stored. The failure recorded on the reader decides the
    // result.
    message.reactions = reactions.value_or(ReactionCounts());
    message.myReaction = fields.optionalTextForm({"myReaction"});
    message.deletedState = fields.optionalTextForm({"deletedState"});
    message.editedAt = readChatTime(fields, {"editedAt"});
    message.localId = fields.optionalTextForm({"localId"});
    message.mediaUrl = fields.optionalTextForm({"mediaUrl"});
    message.fileName = sanitizeUtf16(fields.optionalTextForm({"fileName"}));
    message.fileSize = fields.optionalWholeNumber({"fileSize"});
    message.mediaWidth = fields.optionalWholeNumber({"mediaWidth", "media_width"});
    message.mediaHeight = fields.optionalWholeNumber({"mediaHeight", "media_height"});
    message.mediaPreviewBase64 = fields.optionalTextForm({"mediaPreviewBase64", "media_preview_base64"});
    return fields.result(std::move(message), error);
}

std::optional<ReactionCounts> ChatMessage::parseReactions(const QJsonValue &value)
{
    ReactionCounts counts;
    if (value.isArray()) {
        const QJsonArray list = value.toArray();
        for (const QJsonValue &element : list) {
            // List entries that are not objects are skipped rather than failing.
            if (!element.isObject())
                continue;
            JsonFields fields(element.toObject());
            const std::optional<QString> emoji = fields.optionalTextForm({"emoji"});
            // An entry without an emoji is skipped.
            if (!emoji)
                continue;
            // A missing count means 1: an entry with only an emoji counts once.
            const qint64 count = fields.wholeNumber({"count"}, 1);
            // This checks the entry's own reader, so a count of the wrong kind ends parsing with
            // none.
            if (fields.failed())
                return std::nullopt;
            counts.set(*emoji, count);
        }
    } else if (value.isObject()) {
        const QJsonObject map = value.toObject();
        for (auto it = map.begin(); it != map.end(); ++it) {
            // Map form, emoji to count, for example {"x": 3}. Any value that is not a whole number
            // makes the whole result none.
            const std::optional<qint64> count = jsonWholeNumber(it.value());
            if (!count)
                return std::nullopt;
            counts.set(it.key(), *count);
        }
    }
    return counts;
}

bool ChatMessage::isMedia() const
{
    // Five types count as media. Text, cards and any unknown type do not.
    return type == MessageType::image || type == MessageType::video || type == MessageType::audio ||
           type == MessageType::voice || type == MessageType::file;
}

ChatMessage ChatMessage::withEdit(const QString &newBody, const std::optional<UtcTime> &newEditedAt) const
{
    ChatMessage copy = *this;
    copy.body = newBody;
    copy.editedAt = newEditedAt;
    copy.localId.reset();
    return copy;
}

ChatMessage ChatMessage::withReactions(const ReactionCounts &newReactions,
                                       const std::optional<QString> &newMyReaction) const
{
    ChatMessage copy = *this;
    copy.reactions = newReactions;
    copy.myReaction = newMyReaction;
    copy.localId.reset();
    return copy;
}

ChatMessage ChatMessage::withDeletedState(const QString &state) const
{
    ChatMessage copy = *this;
    copy.deletedState = state;
    // Only "user_gone" keeps the text. Every other state blanks it.
    if (state != DeletedState::userGone)
        copy.body.clear();
    copy.reactions = ReactionCounts();
    copy.myReaction.reset();
    copy.localId.reset();
    return copy;
}
