#pragma once

#include <QString>

#include <optional>

// Where a sign-in continues: `next` when it is a location of this program (a path starting with
// "/"), else "/chats". Anything else (a web address, "//host") is never followed.
QString inAppLocation(const std::optional<QString> &next);
