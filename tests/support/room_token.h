#pragma once

#include <QString>

// The room token the app-server double issues to a member for a chat's call: a JSON web token
// signed with the doubles' shared test key (tests/server/call_token.js).
QString doubleRoomToken(const QString &identity, const QString &name, const QString &room);
