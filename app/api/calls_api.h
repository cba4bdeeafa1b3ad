#pragma once

#include "api/api_result.h"

#include <QCoroTask>
#include <QString>

#include <chrono>

class AppServer;

// The app server's call of the calls area: the token that lets the member into a chat's room.
class CallsApi
{
public:
    explicit CallsApi(const AppServer &server);

    // Asked with `jwt` rather than the token stored at the moment of the call. The error is the
    // text the call page shows.
    QCoro::Task<ApiResult<QString>> roomToken(QString chatId, QString jwt,
                                              std::chrono::milliseconds deadline) const;

private:
    const AppServer &m_server;
};
