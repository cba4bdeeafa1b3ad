#pragma once

#include "api/api_result.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

class AppServer;

// The REST calls behind the home page's QR codes: joining a gathering and asking a drinker to be
// friends. A failure's error is the text to show the user.
class GatheringsApi
{
public:
    explicit GatheringsApi(const AppServer &server);

    // Joins with the items the member brings along.
    QCoro::Task<ApiResult<bool>> join(QString gatheringId, QStringList inventory) const;
    // True when the other drinker had asked already and the two are friends now; false when the
    // request waits for an answer.
    QCoro::Task<ApiResult<bool>> sendFriendRequest(QString fromClientId, QString toClientId) const;

private:
    const AppServer &m_server;
};
