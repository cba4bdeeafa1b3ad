#pragma once

#include "models/chat_member.h"

#include <QList>
#include <QString>

// Marks the member `userId` of `members` online or offline; false when no member has that id.
bool setMemberOnline(QList<ChatMember> &members, const QString &userId, bool online);
