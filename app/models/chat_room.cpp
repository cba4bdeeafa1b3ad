#include "models/chat_room.h"

#include "utils/json_fields.h"
#include "utils/remote_image_url.h"
#include "utils/utf16_repair.h"

namespace {

// The server sends the count as a number or as its text; anything that is no whole number is 0.
qint64 unreadCountOf(const JsonFields &fields)
{
    bool ok = false;
    const qint64 count = fields.textForm({"unread_count"}).trimmed().toLongLong(&ok);
    return ok ? count : 0;
}

} // namespace

std::optional<ChatRoom> ChatRoom::fromJson(const QJsonObject &json, QString *error)
{
    JsonFields fields(json);
    ChatRoom room;
    room.id = fields.string({"id"});
    room.type = fields.string({"type"}, room.type);
    room.name = sanitizeUtf16(fields.optionalTextForm({"name"}));
    room.partnerId = fields.optionalString({"partner_id"});
    room.avatarUrl = normalizeRemoteImageUrl(fields.optionalTextForm({"avatar_url"}));
    if (std::optional<QJsonObject> last = fields.optionalObject({"last_message"})) {
        // The embedded message often lacks its chat id; it belongs to this room.
        last->insert(QStringLiteral("chatId"), json.value(QStringLiteral("id")));
        QString messageError;
        room.lastMessage = ChatMessage::fromJson(*last, &messageError);
        if (!room.lastMessage)
            fields.fail(QStringLiteral("\"last_message\": ") + messageError);
    }
    room.unreadCount = unreadCountOf(fields);
    room.myRole = fields.textForm({"my_role"}, room.myRole);
    room.isSuperadmin = fields.exactlyTrue({"is_superadmin"});
    room.eventId = fields.optionalString({"event_id"});
    room.isPublic = fields.exactlyTrue({"is_public"});
    room.isGlobal = fields.exactlyTrue({"is_global"});
    return fields.result(std::move(room), error);
}

bool ChatRoom::isGroupLike(const QString &type)
{
    return type == QLatin1StringView("group") || type == QLatin1StringView("event");
}
