#pragma once

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <optional>

class AppServer;

inline constexpr std::chrono::milliseconds drinkClientLookupTimeout{6000};

// The chat user id of the member behind a drink check-in's client id, asked of the server
// without any header; none when the id is blank, the member has no account or anything fails.
QCoro::Task<std::optional<QString>> resolveChatUserIdFromClientId(const AppServer *server, QString clientId);
