#pragma once

#include "models/mutual_chat.h"
#include "models/mutual_friend.h"

#include <QList>
#include <QVariantList>

// What two users share, as rows of the mutual sections ("id", "name", "avatarUrl").
namespace MutualRows {

QVariantList ofChats(const QList<MutualChat> &chats);
QVariantList ofFriends(const QList<MutualFriend> &friends);

} // namespace MutualRows
