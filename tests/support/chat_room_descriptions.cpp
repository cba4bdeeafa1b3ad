/*
 * Parses the colon-separated room descriptions of test tables into `ChatRoom` values. It also
 * builds a participant object for call lists.
 */
#include "chat_room_descriptions.h"

ChatRoom roomFromDescription(const QString &description)
{
    const QStringList parts = description.split(QLatin1Char(':'));
    ChatRoom room;
    room.id = parts.value(0);
    room.type = parts.value(1);
    // A missing or non-numeric part gives 0 through `toLongLong`.
    room.unreadCount = parts.value(2).toLongLong();
    // Everything after the third colon is joined again, so "r1:group:2:a:b" gives the last message
    // "a:b". An empty rest leaves `lastMessage` unset.
    const QString body = parts.mid(3).join(QLatin1Char(':'));
    if (!body.isEmpty()) {
        ChatMessage last;
        last.body = body;
        room.lastMessage = last;
    }
    return room;
}

QList<ChatRoom> roomsFromDescriptions(const QStringList &descriptions)
{
    QList<ChatRoom> rooms;
    for (const QString &description : descriptions)
        rooms.append(roomFromDescription(description));
    return rooms;
}

QJsonObject callParticipant(const QString &identity, const QString &name)
{
    return {{QStringLiteral("identity"), identity}, {QStringLiteral("name"), name}};
}
