#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QString>

#include <chrono>
#include <optional>

class AppServer;

inline constexpr std::chrono::milliseconds drinkClientLookupTimeout{6000};

// The server's record of the drink client `clientId` (its chat user id and display name), asked
// without any header; none when the id is blank, for a status other than 200, an answer that is
// no JSON object, or any failure.
QCoro::Task<std::optional<QJsonObject>> fetchDrinkClient(const AppServer *server, QString clientId,
                                                         std::chrono::milliseconds timeout);

// The chat user id of the member behind a drink check-in's client id, asked of the server
// without any header; none when the id is blank, the member has no account or anything fails.
QCoro::Task<std::optional<QString>> resolveChatUserIdFromClientId(const AppServer *server, QString clientId);
