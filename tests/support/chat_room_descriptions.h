#pragma once

#include "models/chat_room.h"

#include <QJsonObject>
#include <QStringList>

// Rooms written as "id:type:unread:last message" (the message may hold colons; an empty one
// means none), so a test table names each room in one column.
ChatRoom roomFromDescription(const QString &description);
QList<ChatRoom> roomsFromDescriptions(const QStringList &descriptions);

// One entry of a running call's participant list, as the server reports it.
QJsonObject callParticipant(const QString &identity, const QString &name);
